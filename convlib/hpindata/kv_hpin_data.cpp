/*
 * Implements the pinyin data class's COM methods over the CPinyinDataTable engines held by handle,
 * and its late-bound member table. Each method first looks up the engine of Handle. For an unknown
 * handle the setters return S_FALSE, and the others hand the output to InvalidValue or InvalidText
 * without touching any engine. The engine work of most methods runs inside Shielded. The
 * SetCmpIDTo methods all go through Search, and the To methods all go through Convert, differing
 * only in the field or target passed. The search choice applies to whichever engine LoadTBL made
 * active, so it is made after loading.
 */
#include "convlib/hpindata/kv_hpin_data.h"

using namespace convlib;

HRESULT KVHPinData::LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) {
  // A null out-pointer is refused before the handle is looked at.
  if (!RetVal) return E_POINTER;
  CPinyinDataTable* engine = Lookup(Handle);
  if (!engine) return InvalidValue<VARIANT_BOOL>(RetVal, 0);
  *RetVal = 0;
  return Shielded([&] {
    *RetVal = static_cast<VARIANT_BOOL>(engine->LoadTBL(ArgCText(BstrTblFName)));
    return S_OK;
  });
}

// Shared body of the four SetCmpIDTo methods: the active table gets its key field and order, and
// it is sorted again.
HRESULT KVHPinData::Search(LONG Handle, CPinyinDataTable::SearchBy by) {
  CPinyinDataTable* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  return Shielded([&] {
    engine->SetSearch(by);
    return S_OK;
  });
}

HRESULT KVHPinData::SetCmpIDToHPin(LONG Handle) { return Search(Handle, CPinyinDataTable::kByHanyu); }
HRESULT KVHPinData::SetCmpIDToTPin(LONG Handle) { return Search(Handle, CPinyinDataTable::kByTongyong); }
HRESULT KVHPinData::SetCmpIDToZYin(LONG Handle) { return Search(Handle, CPinyinDataTable::kByZhuyin); }
HRESULT KVHPinData::SetCmpIDToHFak(LONG Handle) { return Search(Handle, CPinyinDataTable::kByHanyuFake); }

// The VARIANT_BOOL goes to the engine unchanged, and outside Shielded.
HRESULT KVHPinData::SetCheckSpace(LONG Handle, VARIANT_BOOL Enabled) {
  CPinyinDataTable* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  engine->SetCheckSpace(Enabled);
  return S_OK;
}

// Only hands the rule number to the engine; this method makes no SetSearch call of its own.
HRESULT KVHPinData::SetHPinRuleID(LONG Handle, LONG RuleID) {
  CPinyinDataTable* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  engine->SetRule(RuleID);
  return S_OK;
}

HRESULT KVHPinData::Convert(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, CPinyinDataTable::Target target,
                            BSTR* BstrKeyOut) {
  if (!BstrKeyOut) return E_POINTER;
  *BstrKeyOut = nullptr;
  CPinyinDataTable* engine = Lookup(Handle);
  if (!engine) return InvalidText(BstrKeyOut);
  // Any nonzero WithTone counts as true; ArgText converts the input, and PutText hands back the
  // engine's text.
  return Shielded([&] { return PutText(BstrKeyOut, engine->Convert(ArgText(BstrKeyIn), target, WithTone != 0)); });
}

HRESULT KVHPinData::ToHPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kHanyu, BstrKeyOut);
}
HRESULT KVHPinData::ToTPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kTongyong, BstrKeyOut);
}
HRESULT KVHPinData::ToTWin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kMps2, BstrKeyOut);
}
HRESULT KVHPinData::ToWJay(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kWadeGiles, BstrKeyOut);
}
HRESULT KVHPinData::ToYLun(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kYale, BstrKeyOut);
}
HRESULT KVHPinData::ToHFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kHanyuFake, BstrKeyOut);
}
HRESULT KVHPinData::ToTFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kTongyongFake, BstrKeyOut);
}
HRESULT KVHPinData::ToUFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kThirdFake, BstrKeyOut);
}
HRESULT KVHPinData::ToZYin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CPinyinDataTable::kZhuyin, BstrKeyOut);
}

// The check uses the engine's built-in pair list, not the loaded table file.
HRESULT KVHPinData::IsValidKey(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL* Succ) {
  if (!Succ) return E_POINTER;
  CPinyinDataTable* engine = Lookup(Handle);
  if (!engine) return InvalidValue<VARIANT_BOOL>(Succ, VARIANT_FALSE);
  return Shielded([&] {
    *Succ = AsVariantBool(engine->IsValidKey(ArgText(BstrKeyIn)));
    return S_OK;
  });
}

namespace {

using MKVHPinData = kv::com::DispatchMembers<KVHPinData>;
// Dispatch ids and names for late-bound callers, joined to the handle members by
// WithHandleMembers. The ids are grouped by tens: loading and search choice in the 10s, settings
// in the 20s, conversions in the 30s, and validation at 40. Clients call members by these ids and
// names, so changing one changes the interface. Where a VT list is given, it names the parameter
// types in declaration order.
constexpr auto kKVHPinDataMembers = WithHandleMembers<KVHPinData>(std::array{
    MKVHPinData::method<&KVHPinData::LoadTBL>(10, u"LoadTBL", {VT_I4, VT_BSTR, VT_BOOL}),
    MKVHPinData::method<&KVHPinData::SetCmpIDToHPin>(11, u"SetCmpIDToHPin"),
    MKVHPinData::method<&KVHPinData::SetCmpIDToTPin>(12, u"SetCmpIDToTPin"),
    MKVHPinData::method<&KVHPinData::SetCmpIDToZYin>(13, u"SetCmpIDToZYin"),
    MKVHPinData::method<&KVHPinData::SetCmpIDToHFak>(14, u"SetCmpIDToHFak"),
    MKVHPinData::method<&KVHPinData::SetCheckSpace>(20, u"SetCheckSpace", {VT_I4, VT_BOOL}),
    MKVHPinData::method<&KVHPinData::SetHPinRuleID>(21, u"SetHPinRuleID"),
    MKVHPinData::method<&KVHPinData::ToHPin>(31, u"ToHPin", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::ToTPin>(32, u"ToTPin", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::ToTWin>(33, u"ToTWin", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::ToWJay>(34, u"ToWJay", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::ToYLun>(35, u"ToYLun", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::ToHFak>(36, u"ToHFak", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::ToTFak>(37, u"ToTFak", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::ToUFak>(38, u"ToUFak", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::ToZYin>(39, u"ToZYin", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinData::method<&KVHPinData::IsValidKey>(40, u"IsValidKey", {VT_I4, VT_BSTR, VT_BOOL}),
});

}  // namespace

// The span views a static array, so it stays valid for as long as the process runs.
std::span<const kv::com::DispMember> KVHPinData::dispatchMembers() { return kKVHPinDataMembers; }
