/*
 * Exposes one CRomanizer per handle as the KVHPinTPin COM methods. LoadTBL and the two SetCmpID
 * methods prepare the engine. All conversions go through Convert with a target field, and ToHPin
 * through ToYLun only fix that target. An unknown handle gives S_FALSE with an empty or false
 * result, and engine work runs inside Shielded.
 */
#include "convlib/hpintpin/kv_hpin_tpin.h"

using namespace convlib;

HRESULT KVHPinTPin::LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) {
  if (!RetVal) return E_POINTER;
  CRomanizer* engine = Lookup(Handle);
  if (!engine) return InvalidValue<VARIANT_BOOL>(RetVal, 0);
  *RetVal = 0;
  return Shielded([&] {
    *RetVal = static_cast<VARIANT_BOOL>(engine->LoadTBL(ArgCText(BstrTblFName)));
    return S_OK;
  });
}

HRESULT KVHPinTPin::SetCmpIDToHPin(LONG Handle) {
  CRomanizer* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  return Shielded([&] {
    // Passes 0 to SetCmpID; SetCmpIDToTPin passes 1.
    engine->SetCmpID(0);
    return S_OK;
  });
}

HRESULT KVHPinTPin::SetCmpIDToTPin(LONG Handle) {
  CRomanizer* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  return Shielded([&] {
    engine->SetCmpID(1);
    return S_OK;
  });
}

HRESULT KVHPinTPin::Convert(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, int target, BSTR* BstrKeyOut) {
  if (!BstrKeyOut) return E_POINTER;
  *BstrKeyOut = nullptr;
  CRomanizer* engine = Lookup(Handle);
  if (!engine) return InvalidText(BstrKeyOut);
  // Any nonzero WithTone counts as with tone, and target is passed to the engine unchecked.
  return Shielded([&] { return PutText(BstrKeyOut, engine->Convert(ArgText(BstrKeyIn), target, WithTone != 0)); });
}

HRESULT KVHPinTPin::ToHPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  // The five wrappers differ only in the target constant they pass.
  return Convert(Handle, BstrKeyIn, WithTone, CRomanizer::kHanyu, BstrKeyOut);
}

HRESULT KVHPinTPin::ToTPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CRomanizer::kTongyong, BstrKeyOut);
}

HRESULT KVHPinTPin::ToTWin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CRomanizer::kMps2, BstrKeyOut);
}

HRESULT KVHPinTPin::ToWJay(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CRomanizer::kWadeGiles, BstrKeyOut);
}

HRESULT KVHPinTPin::ToYLun(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) {
  return Convert(Handle, BstrKeyIn, WithTone, CRomanizer::kYale, BstrKeyOut);
}

HRESULT KVHPinTPin::IsValidKey(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL* Succ) {
  if (!Succ) return E_POINTER;
  CRomanizer* engine = Lookup(Handle);
  if (!engine) return InvalidValue<VARIANT_BOOL>(Succ, VARIANT_FALSE);
  // Succ is written only when the engine answers.
  return Shielded([&] {
    *Succ = AsVariantBool(engine->IsValidKey(ArgText(BstrKeyIn)));
    return S_OK;
  });
}

namespace {

using MKVHPinTPin = kv::com::DispatchMembers<KVHPinTPin>;
// Convert itself has no dispatch entry; late-bound callers reach it only through the five
// wrappers.
constexpr auto kKVHPinTPinMembers = WithHandleMembers<KVHPinTPin>(std::array{
    MKVHPinTPin::method<&KVHPinTPin::LoadTBL>(10, u"LoadTBL", {VT_I4, VT_BSTR, VT_BOOL}),
    MKVHPinTPin::method<&KVHPinTPin::SetCmpIDToHPin>(11, u"SetCmpIDToHPin"),
    MKVHPinTPin::method<&KVHPinTPin::SetCmpIDToTPin>(12, u"SetCmpIDToTPin"),
    MKVHPinTPin::method<&KVHPinTPin::ToHPin>(31, u"ToHPin", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinTPin::method<&KVHPinTPin::ToTPin>(32, u"ToTPin", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinTPin::method<&KVHPinTPin::ToTWin>(33, u"ToTWin", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinTPin::method<&KVHPinTPin::ToWJay>(34, u"ToWJay", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinTPin::method<&KVHPinTPin::ToYLun>(35, u"ToYLun", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinTPin::method<&KVHPinTPin::IsValidKey>(40, u"IsValidKey", {VT_I4, VT_BSTR, VT_BOOL}),
});

}  // namespace

std::span<const kv::com::DispMember> KVHPinTPin::dispatchMembers() { return kKVHPinTPinMembers; }
