#include "convlib/hpindata/kv_hpin_data.h"

using namespace convlib;

HRESULT KVHPinData::LoadTBL(LONG /*Handle*/, BSTR /*BstrTblFName*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVHPinData::SetCmpIDToHPin(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVHPinData::SetCmpIDToTPin(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVHPinData::SetCmpIDToZYin(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVHPinData::SetCmpIDToHFak(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVHPinData::SetCheckSpace(LONG /*Handle*/, VARIANT_BOOL /*Enabled*/) { return E_NOTIMPL; }

HRESULT KVHPinData::SetHPinRuleID(LONG /*Handle*/, LONG /*RuleID*/) { return E_NOTIMPL; }

HRESULT KVHPinData::ToHPin(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::ToTPin(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::ToTWin(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::ToWJay(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::ToYLun(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::ToHFak(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::ToTFak(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::ToUFak(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::ToZYin(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinData::IsValidKey(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL* Succ) {
  return NotImplemented(Succ);
}

namespace {

using MKVHPinData = kv::com::DispatchMembers<KVHPinData>;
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

std::span<const kv::com::DispMember> KVHPinData::dispatchMembers() { return kKVHPinDataMembers; }
