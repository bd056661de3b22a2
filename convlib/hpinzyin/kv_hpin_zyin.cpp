/*
 * Implements the pinyin-Zhuyin COM class by looking up the handle's CPinyinZhuyin engine and
 * passing each call through one of two wrappers. textMethod serves methods that return text, and
 * testMethod those that return VARIANT_BOOL. Both reject a null out pointer with E_POINTER, answer
 * an unknown handle without calling the engine, and run the engine call inside Shielded. A table
 * at the end binds each method to its fixed DISPID and name for late-bound callers.
 */
#include "convlib/hpinzyin/kv_hpin_zyin.h"

#include "convlib/hpinzyin/zhuyin_symbols.h"

using namespace convlib;

namespace {

// A text method: the engine's text for a valid handle, else the empty text
// with S_FALSE.
template <class Op>
HRESULT textMethod(CPinyinZhuyin* engine, BSTR* out, Op&& op) {
  // Checked before anything else, so a null out pointer gives E_POINTER even for an unknown
  // handle.
  if (!out) return E_POINTER;
  *out = nullptr;
  // Lookup gave null, so the engine is never called; *out was already cleared, so the caller never
  // keeps an old string.
  if (!engine) return InvalidText(out);
  return Shielded([&] { return PutText(out, op(*engine)); });
}

// A test: VARIANT_TRUE or VARIANT_FALSE for a valid handle; a handle the
// table does not hold fails the test (VARIANT_FALSE, S_FALSE).
template <class Op>
HRESULT testMethod(CPinyinZhuyin* engine, VARIANT_BOOL* out, Op&& op) {
  // Unlike textMethod, *out is written only on the two paths that set a value.
  if (!out) return E_POINTER;
  if (!engine) return InvalidValue<VARIANT_BOOL>(out, VARIANT_FALSE);
  return Shielded([&] {
    *out = AsVariantBool(op(*engine));
    return S_OK;
  });
}

}  // namespace

HRESULT KVHPinZYin::ToZhuYin(LONG Handle, BSTR BstrHanPin, BSTR* BstrZhuYin) {
  // The lambda captures the BSTR by reference and runs only after Lookup has found an engine.
  return textMethod(Lookup(Handle), BstrZhuYin, [&](CPinyinZhuyin& e) { return e.ToZhuYin(ArgText(BstrHanPin)); });
}

HRESULT KVHPinZYin::ToHanPin(LONG Handle, BSTR BstrZhuYin, BSTR* BstrHanPin) {
  return textMethod(Lookup(Handle), BstrHanPin, [&](CPinyinZhuyin& e) { return e.ToHanPin(ArgText(BstrZhuYin)); });
}

HRESULT KVHPinZYin::EncodeByZhuYin(LONG Handle, BSTR BstrZhuYin, BSTR* BstrOut) {
  return textMethod(Lookup(Handle), BstrOut, [&](CPinyinZhuyin& e) { return e.EncodeByZhuYin(ArgText(BstrZhuYin)); });
}

HRESULT KVHPinZYin::EncodeByHanPin(LONG Handle, BSTR BstrHanPin, BSTR* BstrOut) {
  return textMethod(Lookup(Handle), BstrOut, [&](CPinyinZhuyin& e) { return e.EncodeByHanPin(ArgText(BstrHanPin)); });
}

HRESULT KVHPinZYin::Decode(LONG Handle, BSTR BstrEncode, BSTR* BstrOut) {
  return textMethod(Lookup(Handle), BstrOut, [&](CPinyinZhuyin& e) { return e.Decode(ArgText(BstrEncode)); });
}

HRESULT KVHPinZYin::IsValidHPinKey(LONG Handle, BSTR BstrHPinKey, VARIANT_BOOL* Succ) {
  return testMethod(Lookup(Handle), Succ, [&](CPinyinZhuyin& e) { return e.IsValidHPinKey(ArgText(BstrHPinKey)); });
}

HRESULT KVHPinZYin::IsValidZYinKey(LONG Handle, BSTR /*BstrZYinKey*/, VARIANT_BOOL* Succ) {
  // Any open handle passes; the key argument is never read.
  return testMethod(Lookup(Handle), Succ, [](CPinyinZhuyin&) { return true; });
}

HRESULT KVHPinZYin::IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) {
  return testMethod(Lookup(Handle), Succ, [&](CPinyinZhuyin& e) { return e.IsValidZYinSymb(ArgText(BstrZYinSymb)); });
}

HRESULT KVHPinZYin::ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) {
  // The mapping is a fixed table in zhuyin_symbols, so the engine is unused, but an unknown handle
  // still gets the empty text.
  return textMethod(Lookup(Handle), BstrOut,
                    [&](CPinyinZhuyin&) { return zhuyin::SymbolsToKeys(ArgText(BstrZhuYinSymb)); });
}

HRESULT KVHPinZYin::ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) {
  return textMethod(Lookup(Handle), BstrOut,
                    [&](CPinyinZhuyin&) { return zhuyin::KeysToSymbols(ArgText(BstrZhuYinKey)); });
}

namespace {

using M = kv::com::DispatchMembers<KVHPinZYin>;
// Late-bound callers bind by these numbers, so changing a DISPID breaks them. Only the three tests
// spell out their parameter types.
constexpr auto kMembers = WithHandleMembers<KVHPinZYin>(std::array{
    M::method<&KVHPinZYin::ToZhuYin>(20, u"ToZhuYin"),
    M::method<&KVHPinZYin::ToHanPin>(21, u"ToHanPin"),
    M::method<&KVHPinZYin::EncodeByZhuYin>(25, u"EncodeByZhuYin"),
    M::method<&KVHPinZYin::EncodeByHanPin>(26, u"EncodeByHanPin"),
    M::method<&KVHPinZYin::Decode>(27, u"Decode"),
    M::method<&KVHPinZYin::IsValidHPinKey>(50, u"IsValidHPinKey", {VT_I4, VT_BSTR, VT_BOOL}),
    M::method<&KVHPinZYin::IsValidZYinKey>(51, u"IsValidZYinKey", {VT_I4, VT_BSTR, VT_BOOL}),
    M::method<&KVHPinZYin::IsValidZYinSymb>(52, u"IsValidZYinSymb", {VT_I4, VT_BSTR, VT_BOOL}),
    M::method<&KVHPinZYin::ZhuYinSymbToKey>(55, u"ZhuYinSymbToKey"),
    M::method<&KVHPinZYin::ZhuYinKeyToSymb>(56, u"ZhuYinKeyToSymb"),
});

}  // namespace

std::span<const kv::com::DispMember> KVHPinZYin::dispatchMembers() { return kMembers; }
