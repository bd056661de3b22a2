#include "convlib/unibig5/kv_uni_big5.h"

using namespace convlib;

HRESULT KVUniBig5::SetPath(LONG /*Handle*/, BSTR /*BstrPath*/) { return E_NOTIMPL; }

HRESULT KVUniBig5::ConvText(LONG /*Handle*/, BSTR /*BstrTextIn*/, LONG /*LParam*/,
                            VARIANT_BOOL /*Sync*/, BSTR* BstrOut) {
  return NotImplemented(BstrOut);
}

HRESULT KVUniBig5::ConvFile(LONG /*Handle*/, BSTR /*BstrFileIn*/, LONG /*LParam*/,
                            VARIANT_BOOL /*Sync*/, BSTR* BstrOut) {
  return NotImplemented(BstrOut);
}

HRESULT KVUniBig5::ConvFileEx(LONG /*Handle*/, BSTR /*BstrFileIn*/, BSTR /*BstrFileOut*/,
                              LONG /*LParam*/, VARIANT_BOOL /*Sync*/) {
  return E_NOTIMPL;
}

HRESULT KVUniBig5::ConvGetResult(LONG /*Handle*/, BSTR* BstrOut) { return NotImplemented(BstrOut); }

HRESULT KVUniBig5::Break(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVUniBig5::IsStop(LONG /*Handle*/, VARIANT_BOOL* Stop) { return NotImplemented(Stop); }

HRESULT KVUniBig5::WaitUntilDone(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVUniBig5::LoadUserDefined(LONG /*Handle*/, BSTR /*BstrFName*/) { return E_NOTIMPL; }

HRESULT KVUniBig5::ShowLastErr(LONG /*Handle*/) { return E_NOTIMPL; }

HRESULT KVUniBig5::GetErrID(LONG /*Handle*/, LONG* ErrID) { return NotImplemented(ErrID); }

HRESULT KVUniBig5::GetErrMsg(LONG /*Handle*/, LONG /*ErrID*/, BSTR* BstrOut) {
  return NotImplemented(BstrOut);
}

namespace {

using MKVUniBig5 = kv::com::DispatchMembers<KVUniBig5>;
constexpr auto kKVUniBig5Members = WithHandleMembers<KVUniBig5>(std::array{
    MKVUniBig5::method<&KVUniBig5::SetPath>(10, u"SetPath"),
    MKVUniBig5::method<&KVUniBig5::ConvText>(20, u"ConvText",
                                             {VT_I4, VT_BSTR, VT_I4, VT_BOOL, VT_BSTR}),
    MKVUniBig5::method<&KVUniBig5::ConvFile>(21, u"ConvFile",
                                             {VT_I4, VT_BSTR, VT_I4, VT_BOOL, VT_BSTR}),
    MKVUniBig5::method<&KVUniBig5::ConvFileEx>(22, u"ConvFileEx",
                                               {VT_I4, VT_BSTR, VT_BSTR, VT_I4, VT_BOOL}),
    MKVUniBig5::method<&KVUniBig5::ConvGetResult>(23, u"ConvGetResult"),
    MKVUniBig5::method<&KVUniBig5::Break>(24, u"Break"),
    MKVUniBig5::method<&KVUniBig5::IsStop>(25, u"IsStop", {VT_I4, VT_BOOL}),
    MKVUniBig5::method<&KVUniBig5::WaitUntilDone>(26, u"WaitUntilDone"),
    MKVUniBig5::method<&KVUniBig5::LoadUserDefined>(30, u"LoadUserDefined"),
    MKVUniBig5::method<&KVUniBig5::ShowLastErr>(40, u"ShowLastErr"),
    MKVUniBig5::method<&KVUniBig5::GetErrID>(41, u"GetErrID"),
    MKVUniBig5::method<&KVUniBig5::GetErrMsg>(42, u"GetErrMsg"),
});

}  // namespace

std::span<const kv::com::DispMember> KVUniBig5::dispatchMembers() { return kKVUniBig5Members; }
