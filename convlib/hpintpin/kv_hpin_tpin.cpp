#include "convlib/hpintpin/kv_hpin_tpin.h"

using namespace convlib;

HRESULT KVHPinTPin::LoadTBL(LONG /*Handle*/, BSTR /*BstrTblFName*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVHPinTPin::SetCmpIDToHPin(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVHPinTPin::SetCmpIDToTPin(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVHPinTPin::ToHPin(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinTPin::ToTPin(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinTPin::ToTWin(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinTPin::ToWJay(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinTPin::ToYLun(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL /*WithTone*/,
                           BSTR* BstrKeyOut) {
  return NotImplemented(BstrKeyOut);
}

HRESULT KVHPinTPin::IsValidKey(LONG /*Handle*/, BSTR /*BstrKeyIn*/, VARIANT_BOOL* Succ) {
  return NotImplemented(Succ);
}

namespace {

using MKVHPinTPin = kv::com::DispatchMembers<KVHPinTPin>;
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
