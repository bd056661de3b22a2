/*
 * Exposes one CFakeTonePinyin per handle as the KVHPinFake COM methods. Each method looks up the
 * handle's engine, forwards the call, and writes the result into the caller's out-parameter. The
 * two helpers share the rules: a null out-pointer gives E_POINTER, an unknown handle gives S_FALSE
 * with an empty or neutral result, and engine work runs inside Shielded. The dispatch table at the
 * end maps dispatch ids and names to these methods.
 */
#include "convlib/hpinfake/kv_hpin_fake.h"

#include "platform/win32/message_box.h"

using namespace convlib;

namespace {

// A text method: the engine's text for a valid handle, else the empty text
// with S_FALSE.
template <class Op>
HRESULT textMethod(CFakeTonePinyin* engine, BSTR* out, Op&& op) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The output was already set to null above, so this path never leaves a stale string for the
  // caller.
  if (!engine) return InvalidText(out);
  return Shielded([&] { return PutText(out, op(*engine)); });
}

// A value method: the engine's value for a valid handle, else `neutral` with
// S_FALSE.
template <class T, class Op>
HRESULT valueMethod(CFakeTonePinyin* engine, T* out, T neutral, Op&& op) {
  if (!out) return E_POINTER;
  if (!engine) return InvalidValue<T>(out, neutral);
  *out = neutral;
  return Shielded([&] {
    *out = op(*engine);
    return S_OK;
  });
}

const char16_t* errorText(SHORT code) {
  switch (code) {
    // Matches CFakeTonePinyin::kToneFileMissing. Any code not listed gets the generic text.
    case -1:
      return u"Tone.txt Not Exist";
    case -2:
      return u"ToHPin Load Table Failure";
    default:
      return u"Unknown ErrCode";
  }
}

}  // namespace

HRESULT KVHPinFake::GetLastErrCode(LONG Handle, SHORT* ErrCode) {
  return valueMethod<SHORT>(Lookup(Handle), ErrCode, 0, [](CFakeTonePinyin& e) { return e.GetLastErrCode(); });
}

// Shows the text for the code passed in, not the engine's stored code. The handle only has to be
// valid. MessageBoxW with MB_OK blocks until the user closes the box.
HRESULT KVHPinFake::ShowLastErrCode(LONG Handle, SHORT ErrCode) {
  if (!Lookup(Handle)) return S_FALSE;
  MessageBoxW(nullptr, errorText(ErrCode), u"KVConvLib", MB_OK);
  return S_OK;
}

// Answers S_OK even when the tone file cannot be read; callers learn of that through
// GetLastErrCode.
HRESULT KVHPinFake::LoadUserDefined(LONG Handle, BSTR BstrFName) {
  CFakeTonePinyin* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  return Shielded([&] {
    engine->LoadUserDefined(ArgCText(BstrFName));
    return S_OK;
  });
}

// Only exactly VARIANT_TRUE selects the tone-pinyin form; any other value, even another nonzero
// one, gives the Hanyu form.
HRESULT KVHPinFake::ToFakeTone(LONG Handle, BSTR BstrOldTone, VARIANT_BOOL ToTonPin, BSTR* BstrNewTone) {
  return textMethod(Lookup(Handle), BstrNewTone,
                    [&](CFakeTonePinyin& e) { return e.ToFakeTone(ArgText(BstrOldTone), ToTonPin == VARIANT_TRUE); });
}

// The handle only gates the call, because the conversion is static.
HRESULT KVHPinFake::CharToHPinTone(LONG Handle, BSTR BstrOrgText, BSTR* BstrNewTone) {
  return textMethod(Lookup(Handle), BstrNewTone,
                    [&](CFakeTonePinyin&) { return CFakeTonePinyin::CharToHPinTone(ArgText(BstrOrgText)); });
}

// VARIANT_FALSE also reports the built-in fallback, after which the indexes are filled all the
// same.
HRESULT KVHPinFake::FakeLoadTBL(LONG Handle, BSTR BstrFName, VARIANT_BOOL* Succ) {
  return valueMethod<VARIANT_BOOL>(Lookup(Handle), Succ, VARIANT_FALSE, [&](CFakeTonePinyin& e) {
    return AsVariantBool(e.FakeLoadTBL(ArgCText(BstrFName)));
  });
}

// An invalid handle reports -1, the same value as a key that is not found.
HRESULT KVHPinFake::FakeHPinIndex(LONG Handle, BSTR BstrHPinKey, LONG* Index) {
  return valueMethod<LONG>(Lookup(Handle), Index, -1,
                           [&](CFakeTonePinyin& e) { return e.FakeHPinIndex(ArgText(BstrHPinKey)); });
}

HRESULT KVHPinFake::FakeToHPin(LONG Handle, BSTR BstrFakeTone, BSTR* HPinKey) {
  return textMethod(Lookup(Handle), HPinKey, [&](CFakeTonePinyin& e) { return e.FakeToHPin(ArgText(BstrFakeTone)); });
}

HRESULT KVHPinFake::FakeToHPinByWord(LONG Handle, BSTR BstrFakeTone, BSTR* HPinKey) {
  return textMethod(Lookup(Handle), HPinKey,
                    [&](CFakeTonePinyin& e) { return e.FakeToHPinByWord(ArgText(BstrFakeTone)); });
}

HRESULT KVHPinFake::IsValidHPinKey(LONG Handle, BSTR BstrHPinKey, VARIANT_BOOL* Succ) {
  return valueMethod<VARIANT_BOOL>(Lookup(Handle), Succ, VARIANT_FALSE, [&](CFakeTonePinyin& e) {
    return AsVariantBool(e.IsValidHPinKey(ArgText(BstrHPinKey)));
  });
}

HRESULT KVHPinFake::IsValidToneKey(LONG Handle, BSTR BstrToneKey, VARIANT_BOOL* Succ) {
  return valueMethod<VARIANT_BOOL>(Lookup(Handle), Succ, VARIANT_FALSE, [&](CFakeTonePinyin& e) {
    return AsVariantBool(e.IsValidToneKey(ArgText(BstrToneKey)));
  });
}

namespace {

using MKVHPinFake = kv::com::DispatchMembers<KVHPinFake>;
// The dispatch ids and names callers bind to. Changing either breaks late-bound callers.
constexpr auto kKVHPinFakeMembers = WithHandleMembers<KVHPinFake>(std::array{
    MKVHPinFake::method<&KVHPinFake::GetLastErrCode>(20, u"GetLastErrCode"),
    MKVHPinFake::method<&KVHPinFake::ShowLastErrCode>(21, u"ShowLastErrCode"),
    MKVHPinFake::method<&KVHPinFake::LoadUserDefined>(30, u"LoadUserDefined"),
    MKVHPinFake::method<&KVHPinFake::ToFakeTone>(31, u"ToFakeTone", {VT_I4, VT_BSTR, VT_BOOL, VT_BSTR}),
    MKVHPinFake::method<&KVHPinFake::CharToHPinTone>(35, u"CharToHPinTone"),
    MKVHPinFake::method<&KVHPinFake::FakeLoadTBL>(40, u"FakeLoadTBL", {VT_I4, VT_BSTR, VT_BOOL}),
    MKVHPinFake::method<&KVHPinFake::FakeHPinIndex>(41, u"FakeHPinIndex"),
    MKVHPinFake::method<&KVHPinFake::FakeToHPin>(42, u"FakeToHPin"),
    MKVHPinFake::method<&KVHPinFake::FakeToHPinByWord>(43, u"FakeToHPinByWord"),
    MKVHPinFake::method<&KVHPinFake::IsValidHPinKey>(50, u"IsValidHPinKey", {VT_I4, VT_BSTR, VT_BOOL}),
    MKVHPinFake::method<&KVHPinFake::IsValidToneKey>(51, u"IsValidToneKey", {VT_I4, VT_BSTR, VT_BOOL}),
});

}  // namespace

std::span<const kv::com::DispMember> KVHPinFake::dispatchMembers() { return kKVHPinFakeMembers; }
