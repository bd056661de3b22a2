#include "convlib/big5gb/kv_big5_gb.h"

using namespace convlib;

HRESULT KVBig5GB::IsFullSymbolGBK2(LONG /*Handle*/, LONG /*Unicode*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVBig5GB::IsFullSymbolBig5(LONG /*Handle*/, LONG /*Unicode*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVBig5GB::IsFullSymbolUnicode(LONG /*Handle*/, LONG /*Unicode*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVBig5GB::IsBreakSymbolGBK2(LONG /*Handle*/, LONG /*Unicode*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVBig5GB::IsBreakSymbolBig5(LONG /*Handle*/, LONG /*Unicode*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVBig5GB::IsBreakSymbolUnicode(LONG /*Handle*/, LONG /*Unicode*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVBig5GB::ToGBK2(LONG /*Handle*/, BSTR /*BstrBig5*/, BSTR* BstrOut) {
  return NotImplemented(BstrOut);
}

HRESULT KVBig5GB::ToBig5(LONG /*Handle*/, BSTR /*BstrGBK2*/, BSTR* BstrOut) {
  return NotImplemented(BstrOut);
}

HRESULT KVBig5GB::LoadUserDefined(LONG /*Handle*/, BSTR /*BstrFName*/) { return E_NOTIMPL; }

namespace {

using MKVBig5GB = kv::com::DispatchMembers<KVBig5GB>;
constexpr auto kKVBig5GBMembers = WithHandleMembers<KVBig5GB>(std::array{
    MKVBig5GB::method<&KVBig5GB::IsFullSymbolGBK2>(10, u"IsFullSymbolGBK2",
                                                   {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsFullSymbolBig5>(11, u"IsFullSymbolBig5",
                                                   {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsFullSymbolUnicode>(12, u"IsFullSymbolUnicode",
                                                      {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsBreakSymbolGBK2>(13, u"IsBreakSymbolGBK2",
                                                    {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsBreakSymbolBig5>(14, u"IsBreakSymbolBig5",
                                                    {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsBreakSymbolUnicode>(15, u"IsBreakSymbolUnicode",
                                                       {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::ToGBK2>(20, u"ToGBK2"),
    MKVBig5GB::method<&KVBig5GB::ToBig5>(21, u"ToBig5"),
    MKVBig5GB::method<&KVBig5GB::LoadUserDefined>(30, u"LoadUserDefined"),
});

}  // namespace

std::span<const kv::com::DispMember> KVBig5GB::dispatchMembers() { return kKVBig5GBMembers; }

HRESULT KVCodePg::GetVersion(BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  return PutText(BstrOut, kVersionText);
}

HRESULT KVCodePg::IsChineseCode(LONG /*ChiCode*/, LONG /*ChiBase*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

HRESULT KVCodePg::IsChineseWord(BSTR /*ChiWord*/, LONG /*ChiBase*/, VARIANT_BOOL* RetVal) {
  return NotImplemented(RetVal);
}

namespace {

using MKVCodePg = kv::com::DispatchMembers<KVCodePg>;
constexpr std::array kKVCodePgMembers = {
    MKVCodePg::method<&KVCodePg::GetVersion>(1, u"GetVersion"),
    MKVCodePg::method<&KVCodePg::IsChineseCode>(2, u"IsChineseCode", {VT_I4, VT_I4, VT_BOOL}),
    MKVCodePg::method<&KVCodePg::IsChineseWord>(3, u"IsChineseWord", {VT_BSTR, VT_I4, VT_BOOL}),
};

}  // namespace

std::span<const kv::com::DispMember> KVCodePg::dispatchMembers() { return kKVCodePgMembers; }
