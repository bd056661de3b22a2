/*
 * The COM methods of KVWordZYin and KVZYinWord, and the dispatch tables that expose them to
 * late-bound callers. Each method finds its handle's engine with Lookup and passes the engine, the
 * out pointer and a lambda to one of three helpers, by the kind of result: text, a VARIANT_BOOL or
 * a count. The helpers refuse a null out pointer, answer the invalid-handle value when Lookup
 * finds no engine, and only then run the lambda through Shielded. The engines do the work; these
 * methods only convert arguments and results.
 */
#include "convlib/wordzyin/kv_word_zyin.h"

#include "convlib/hpinzyin/zhuyin_symbols.h"

using namespace convlib;

namespace {

// Clears *out before the handle is tested, so even an unknown handle never leaves the caller's
// BSTR pointer holding an old value.
template <class Engine, class Op>
HRESULT textMethod(Engine* engine, BSTR* out, Op&& op) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A null engine means Lookup did not find the handle; InvalidText then fills the result.
  if (!engine) return InvalidText(out);
  // The lambda's std::u16string goes to PutText, which writes it into *out; its HRESULT becomes
  // the method's result.
  return Shielded([&] { return PutText(out, op(*engine)); });
}

// Tests and LoadTBL: a handle the table does not hold answers 0 (false).
template <class Engine, class Op>
HRESULT boolMethod(Engine* engine, VARIANT_BOOL* out, Op&& op) {
  // Only the out pointer is tested here; unlike textMethod, *out is left untouched until
  // InvalidValue or the lambda writes it.
  if (!out) return E_POINTER;
  if (!engine) return InvalidValue<VARIANT_BOOL>(out, VARIANT_FALSE);
  return Shielded([&] {
    *out = op(*engine);
    return S_OK;
  });
}

// Counts follow the same order as boolMethod: out pointer, then handle, then the engine call.
template <class Engine, class Op>
HRESULT countMethod(Engine* engine, LONG* out, Op&& op) {
  if (!out) return E_POINTER;
  if (!engine) return InvalidValue<LONG>(out);
  return Shielded([&] {
    *out = op(*engine);
    return S_OK;
  });
}

}  // namespace

// ---- KVWordZYin

HRESULT KVWordZYin::LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) {
  // The loader's result as a number: 1 ready, 0 failed.
  return boolMethod(Lookup(Handle), RetVal,
                    [&](CWordToZhuyin& e) { return static_cast<VARIANT_BOOL>(e.LoadTBL(ArgCText(BstrTblFName))); });
}

// Pos and Count are passed unchanged: per character, readings from Pos on, at most Count, all for
// a negative Count.
HRESULT KVWordZYin::ToZhuYin(LONG Handle, BSTR BstrVoca, LONG Pos, LONG Count, BSTR* BstrZhuYin) {
  return textMethod(Lookup(Handle), BstrZhuYin,
                    [&](CWordToZhuyin& e) { return e.ToZhuYin(ArgText(BstrVoca), Pos, Count); });
}

// Index is a record number of the loaded table, not a character; an Index outside the table gives
// empty text.
HRESULT KVWordZYin::ToZhuYinByIndex(LONG Handle, LONG Index, LONG Pos, LONG Count, BSTR* BstrZhuYin) {
  return textMethod(Lookup(Handle), BstrZhuYin, [&](CWordToZhuyin& e) { return e.ToZhuYinByIndex(Index, Pos, Count); });
}

HRESULT KVWordZYin::IsValidZYinKey(LONG Handle, BSTR /*BstrZYinKey*/, VARIANT_BOOL* Succ) {
  return boolMethod(Lookup(Handle), Succ, [](CWordToZhuyin&) { return VARIANT_TRUE; });
}

// Syllable checking needs no table, so the static test runs for any known handle; only an unknown
// handle answers false.
HRESULT KVWordZYin::IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) {
  return boolMethod(Lookup(Handle), Succ, [&](CWordToZhuyin&) {
    return AsVariantBool(CReadingEngine::IsValidZYinSymb(ArgText(BstrZYinSymb)));
  });
}

// The key and symbol mappings are table-free too; the engine argument is only there because
// textMethod requires a known handle.
HRESULT KVWordZYin::ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) {
  return textMethod(Lookup(Handle), BstrOut,
                    [&](CWordToZhuyin&) { return zhuyin::SymbolsToKeys(ArgText(BstrZhuYinSymb)); });
}

HRESULT KVWordZYin::ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) {
  return textMethod(Lookup(Handle), BstrOut,
                    [&](CWordToZhuyin&) { return zhuyin::KeysToSymbols(ArgText(BstrZhuYinKey)); });
}

// Index -1 counts the readings of BstrVoca's first character; any other Index names a record
// directly.
HRESULT KVWordZYin::GetPoYinCount(LONG Handle, BSTR BstrVoca, LONG Index, LONG* Count) {
  return countMethod(Lookup(Handle), Count,
                     [&](CWordToZhuyin& e) { return e.GetPoYinCount(ArgText(BstrVoca), Index); });
}

// ---- KVZYinWord

HRESULT KVZYinWord::LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) {
  return boolMethod(Lookup(Handle), RetVal,
                    [&](CZhuyinToWord& e) { return static_cast<VARIANT_BOOL>(e.LoadTBL(ArgCText(BstrTblFName))); });
}

// Each syllable of BstrZhuYin is looked up with its tone mark; groups of candidates are joined by
// single blanks.
HRESULT KVZYinWord::ToVoca(LONG Handle, BSTR BstrZhuYin, LONG Pos, LONG Count, BSTR* BstrVoca) {
  return textMethod(Lookup(Handle), BstrVoca,
                    [&](CZhuyinToWord& e) { return e.ToVoca(ArgText(BstrZhuYin), Pos, Count); });
}

HRESULT KVZYinWord::ToVocaByIndex(LONG Handle, LONG Index, LONG Pos, LONG Count, BSTR* BstrVoca) {
  return textMethod(Lookup(Handle), BstrVoca, [&](CZhuyinToWord& e) { return e.ToVocaByIndex(Index, Pos, Count); });
}

HRESULT KVZYinWord::IsValidZYinKey(LONG Handle, BSTR /*BstrZYinKey*/, VARIANT_BOOL* Succ) {
  return boolMethod(Lookup(Handle), Succ, [](CZhuyinToWord&) { return VARIANT_TRUE; });
}

HRESULT KVZYinWord::IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) {
  return boolMethod(Lookup(Handle), Succ, [&](CZhuyinToWord&) {
    return AsVariantBool(CReadingEngine::IsValidZYinSymb(ArgText(BstrZYinSymb)));
  });
}

HRESULT KVZYinWord::ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) {
  return textMethod(Lookup(Handle), BstrOut,
                    [&](CZhuyinToWord&) { return zhuyin::SymbolsToKeys(ArgText(BstrZhuYinSymb)); });
}

HRESULT KVZYinWord::ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) {
  return textMethod(Lookup(Handle), BstrOut,
                    [&](CZhuyinToWord&) { return zhuyin::KeysToSymbols(ArgText(BstrZhuYinKey)); });
}

HRESULT KVZYinWord::GetCandidateCount(LONG Handle, BSTR /*BstrZhuYin*/, LONG /*Index*/, LONG* Count) {
  return countMethod(Lookup(Handle), Count, [](CZhuyinToWord&) { return 0; });
}

namespace {

using WM = kv::com::DispatchMembers<KVWordZYin>;
// The numbers are the DISPIDs late-bound callers use. KV_UserDefine calls LoadTBL as 10 and
// ToZhuYin as 25, so changing these numbers breaks that caller.
constexpr auto kWordMembers = WithHandleMembers<KVWordZYin>(std::array{
    WM::method<&KVWordZYin::LoadTBL>(10, u"LoadTBL", {VT_I4, VT_BSTR, VT_BOOL}),
    WM::method<&KVWordZYin::ToZhuYin>(25, u"ToZhuYin"),
    WM::method<&KVWordZYin::ToZhuYinByIndex>(26, u"ToZhuYinByIndex"),
    WM::method<&KVWordZYin::IsValidZYinKey>(30, u"IsValidZYinKey", {VT_I4, VT_BSTR, VT_BOOL}),
    WM::method<&KVWordZYin::IsValidZYinSymb>(31, u"IsValidZYinSymb", {VT_I4, VT_BSTR, VT_BOOL}),
    WM::method<&KVWordZYin::ZhuYinSymbToKey>(32, u"ZhuYinSymbToKey"),
    WM::method<&KVWordZYin::ZhuYinKeyToSymb>(33, u"ZhuYinKeyToSymb"),
    WM::method<&KVWordZYin::GetPoYinCount>(40, u"GetPoYinCount"),
});

using ZM = kv::com::DispatchMembers<KVZYinWord>;
// ToVoca and ToVocaByIndex take 20 and 21 here, where the word class has ToZhuYin and
// ToZhuYinByIndex at 25 and 26. The shared members keep the same numbers in both classes.
constexpr auto kZhuyinMembers = WithHandleMembers<KVZYinWord>(std::array{
    ZM::method<&KVZYinWord::LoadTBL>(10, u"LoadTBL", {VT_I4, VT_BSTR, VT_BOOL}),
    ZM::method<&KVZYinWord::ToVoca>(20, u"ToVoca"),
    ZM::method<&KVZYinWord::ToVocaByIndex>(21, u"ToVocaByIndex"),
    ZM::method<&KVZYinWord::IsValidZYinKey>(30, u"IsValidZYinKey", {VT_I4, VT_BSTR, VT_BOOL}),
    ZM::method<&KVZYinWord::IsValidZYinSymb>(31, u"IsValidZYinSymb", {VT_I4, VT_BSTR, VT_BOOL}),
    ZM::method<&KVZYinWord::ZhuYinSymbToKey>(32, u"ZhuYinSymbToKey"),
    ZM::method<&KVZYinWord::ZhuYinKeyToSymb>(33, u"ZhuYinKeyToSymb"),
    ZM::method<&KVZYinWord::GetCandidateCount>(40, u"GetCandidateCount"),
});

}  // namespace

// Each class returns its own constant table; the spans refer to namespace-scope storage that lives
// as long as the module.
std::span<const kv::com::DispMember> KVWordZYin::dispatchMembers() { return kWordMembers; }
std::span<const kv::com::DispMember> KVZYinWord::dispatchMembers() { return kZhuyinMembers; }
