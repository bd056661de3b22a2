#include "convlib/hpinfake/kv_hpin_fake.h"

using namespace convlib;

HRESULT KVHPinFake::GetLastErrCode(LONG /*Handle*/, SHORT* ErrCode) {
  return NotImplemented(ErrCode);
}

HRESULT KVHPinFake::ShowLastErrCode(LONG /*Handle*/, SHORT /*ErrCode*/) { return E_NOTIMPL; }

HRESULT KVHPinFake::LoadUserDefined(LONG /*Handle*/, BSTR /*BstrFName*/) { return E_NOTIMPL; }

HRESULT KVHPinFake::ToFakeTone(LONG /*Handle*/, BSTR /*BstrOldTone*/, VARIANT_BOOL /*ToTonPin*/,
                               BSTR* BstrNewTone) {
  return NotImplemented(BstrNewTone);
}

HRESULT KVHPinFake::CharToHPinTone(LONG /*Handle*/, BSTR /*BstrOrgText*/, BSTR* BstrNewTone) {
  return NotImplemented(BstrNewTone);
}

HRESULT KVHPinFake::FakeLoadTBL(LONG /*Handle*/, BSTR /*BstrFName*/, VARIANT_BOOL* Succ) {
  return NotImplemented(Succ);
}

HRESULT KVHPinFake::FakeHPinIndex(LONG /*Handle*/, BSTR /*BstrHPinKey*/, LONG* Index) {
  return NotImplemented(Index);
}

HRESULT KVHPinFake::FakeToHPin(LONG /*Handle*/, BSTR /*BstrFakeTone*/, BSTR* HPinKey) {
  return NotImplemented(HPinKey);
}

HRESULT KVHPinFake::FakeToHPinByWord(LONG /*Handle*/, BSTR /*BstrFakeTone*/, BSTR* HPinKey) {
  return NotImplemented(HPinKey);
}

HRESULT KVHPinFake::IsValidHPinKey(LONG /*Handle*/, BSTR /*BstrHPinKey*/, VARIANT_BOOL* Succ) {
  return NotImplemented(Succ);
}

HRESULT KVHPinFake::IsValidToneKey(LONG /*Handle*/, BSTR /*BstrToneKey*/, VARIANT_BOOL* Succ) {
  return NotImplemented(Succ);
}

namespace {

using MKVHPinFake = kv::com::DispatchMembers<KVHPinFake>;
constexpr auto kKVHPinFakeMembers = WithHandleMembers<KVHPinFake>(std::array{
    MKVHPinFake::method<&KVHPinFake::GetLastErrCode>(20, u"GetLastErrCode"),
    MKVHPinFake::method<&KVHPinFake::ShowLastErrCode>(21, u"ShowLastErrCode"),
    MKVHPinFake::method<&KVHPinFake::LoadUserDefined>(30, u"LoadUserDefined"),
    MKVHPinFake::method<&KVHPinFake::ToFakeTone>(31, u"ToFakeTone",
                                                 {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinFake::method<&KVHPinFake::CharToHPinTone>(35, u"CharToHPinTone"),
    MKVHPinFake::method<&KVHPinFake::FakeLoadTBL>(40, u"FakeLoadTBL", {VT_I4, VT_BSTR, VT_BOOL}),
    MKVHPinFake::method<&KVHPinFake::FakeHPinIndex>(41, u"FakeHPinIndex"),
    MKVHPinFake::method<&KVHPinFake::FakeToHPin>(42, u"FakeToHPin"),
    MKVHPinFake::method<&KVHPinFake::FakeToHPinByWord>(43, u"FakeToHPinByWord"),
    MKVHPinFake::method<&KVHPinFake::IsValidHPinKey>(50, u"IsValidHPinKey",
                                                     {VT_I4, VT_BSTR, VT_BOOL}),
    MKVHPinFake::method<&KVHPinFake::IsValidToneKey>(51, u"IsValidToneKey",
                                                     {VT_I4, VT_BSTR, VT_BOOL}),
});

}  // namespace

std::span<const kv::com::DispMember> KVHPinFake::dispatchMembers() { return kKVHPinFakeMembers; }
