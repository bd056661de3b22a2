/*
 * Implements the COM methods of two classes. KVBig5GB's tests and conversions first look up the
 * CBig5GBConverter behind a handle with Lookup. For an unknown handle they answer S_FALSE with a
 * neutral out value; otherwise they forward to the engine or to a symbol test. The six symbol
 * tests share symbolTest, which passes the low 16 bits of the argument to one test function from
 * symbol_tests. Each class has a dispatch table built at compile time that maps DISPIDs and names
 * to these methods, and KVBig5GB's table is prefixed with the six handle methods. KVCodePg keeps
 * no handles and answers from its arguments alone.
 */
#include "convlib/big5gb/kv_big5_gb.h"

#include "convlib/big5gb/symbol_tests.h"

using namespace convlib;

namespace {

// A symbol test: the low 16 bits of the argument as an unsigned code.
HRESULT symbolTest(CBig5GBConverter* engine, LONG code, VARIANT_BOOL* out, bool (*test)(std::uint16_t)) {
  // The out pointer is checked before the handle, so a null RetVal gives E_POINTER even for an
  // unknown handle.
  if (!out) return E_POINTER;
  // The engine serves only as a handle check: no test reads it, so every live handle gives the
  // same answers.
  if (!engine) return InvalidValue<VARIANT_BOOL>(out, VARIANT_FALSE);
  *out = AsVariantBool(test(static_cast<std::uint16_t>(code & 0xFFFF)));
  return S_OK;
}

// Adapts the char16_t Unicode tests to the uint16_t signature that symbolTest takes.
bool fullUnicode(std::uint16_t code) { return IsFullSymbolUnicodeUnit(static_cast<char16_t>(code)); }
bool breakUnicode(std::uint16_t code) { return IsBreakSymbolUnicodeUnit(static_cast<char16_t>(code)); }

}  // namespace

// The Unicode argument is passed on as a code of the GBK space, not as a UTF-16 unit.
HRESULT KVBig5GB::IsFullSymbolGBK2(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) {
  return symbolTest(Lookup(Handle), Unicode, RetVal, &IsFullSymbolGBK2Code);
}

// Here the argument is tested as a Big5 code.
HRESULT KVBig5GB::IsFullSymbolBig5(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) {
  return symbolTest(Lookup(Handle), Unicode, RetVal, &IsFullSymbolBig5Code);
}

HRESULT KVBig5GB::IsFullSymbolUnicode(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) {
  return symbolTest(Lookup(Handle), Unicode, RetVal, &fullUnicode);
}

HRESULT KVBig5GB::IsBreakSymbolGBK2(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) {
  return symbolTest(Lookup(Handle), Unicode, RetVal, &IsBreakSymbolGBK2Code);
}

HRESULT KVBig5GB::IsBreakSymbolBig5(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) {
  return symbolTest(Lookup(Handle), Unicode, RetVal, &IsBreakSymbolBig5Code);
}

HRESULT KVBig5GB::IsBreakSymbolUnicode(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) {
  return symbolTest(Lookup(Handle), Unicode, RetVal, &breakUnicode);
}

HRESULT KVBig5GB::ToGBK2(LONG Handle, BSTR BstrBig5, BSTR* BstrOut) {
  // After this check *BstrOut is nulled, so a failure inside Shielded leaves it null rather than
  // unset.
  if (!BstrOut) return E_POINTER;
  *BstrOut = nullptr;
  CBig5GBConverter* engine = Lookup(Handle);
  // An unknown handle still gets an allocated empty BSTR, together with S_FALSE.
  if (!engine) return InvalidText(BstrOut);
  // PutText copies the converted text into a new BSTR; anything the engine throws becomes
  // E_OUTOFMEMORY or E_FAIL.
  return Shielded([&] { return PutText(BstrOut, engine->ToGBK2(ArgText(BstrBig5))); });
}

HRESULT KVBig5GB::ToBig5(LONG Handle, BSTR BstrGBK2, BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  *BstrOut = nullptr;
  CBig5GBConverter* engine = Lookup(Handle);
  if (!engine) return InvalidText(BstrOut);
  return Shielded([&] { return PutText(BstrOut, engine->ToBig5(ArgText(BstrGBK2))); });
}

// This method has no out value, so an unknown handle gives only S_FALSE.
HRESULT KVBig5GB::LoadUserDefined(LONG Handle, BSTR BstrFName) {
  CBig5GBConverter* engine = Lookup(Handle);
  if (!engine) return S_FALSE;
  return Shielded([&] {
    // ArgCText cuts the name at its first U+0000, so a name with an embedded zero reaches the
    // engine shortened.
    engine->LoadUserDefined(ArgCText(BstrFName));
    return S_OK;
  });
}

namespace {

using MKVBig5GB = kv::com::DispatchMembers<KVBig5GB>;
// DISPIDs 10–15 are the tests, 20–21 the conversions and 30 the load. WithHandleMembers puts
// DISPIDs 1–6 in front, which gives 15 entries in all.
constexpr auto kKVBig5GBMembers = WithHandleMembers<KVBig5GB>(std::array{
    MKVBig5GB::method<&KVBig5GB::IsFullSymbolGBK2>(10, u"IsFullSymbolGBK2", {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsFullSymbolBig5>(11, u"IsFullSymbolBig5", {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsFullSymbolUnicode>(12, u"IsFullSymbolUnicode", {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsBreakSymbolGBK2>(13, u"IsBreakSymbolGBK2", {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsBreakSymbolBig5>(14, u"IsBreakSymbolBig5", {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::IsBreakSymbolUnicode>(15, u"IsBreakSymbolUnicode", {VT_I4, VT_I4, VT_BOOL}),
    MKVBig5GB::method<&KVBig5GB::ToGBK2>(20, u"ToGBK2"),
    MKVBig5GB::method<&KVBig5GB::ToBig5>(21, u"ToBig5"),
    MKVBig5GB::method<&KVBig5GB::LoadUserDefined>(30, u"LoadUserDefined"),
});

}  // namespace

// The table is a namespace-scope constant, so the span returned here stays valid for the life of
// the program.
std::span<const kv::com::DispMember> KVBig5GB::dispatchMembers() { return kKVBig5GBMembers; }

// KVCodePg is not a handle class, so it writes its own GetVersion.
HRESULT KVCodePg::GetVersion(BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  return PutText(BstrOut, kVersionText);
}

// ChiBase is ignored. Only codes above 256 count as Chinese: 257 is true, while 256, 0 and any
// negative code are false.
HRESULT KVCodePg::IsChineseCode(LONG ChiCode, LONG /*ChiBase*/, VARIANT_BOOL* RetVal) {
  if (!RetVal) return E_POINTER;
  *RetVal = AsVariantBool(ChiCode > 256);
  return S_OK;
}

// Only the first UTF-16 unit is tested, with the same threshold: u"A中" gives false and u"中A" gives
// true. An empty or null BSTR gives false.
HRESULT KVCodePg::IsChineseWord(BSTR ChiWord, LONG /*ChiBase*/, VARIANT_BOOL* RetVal) {
  if (!RetVal) return E_POINTER;
  const std::u16string_view word = ArgText(ChiWord);
  *RetVal = AsVariantBool(!word.empty() && word.front() > 256);
  return S_OK;
}

namespace {

using MKVCodePg = kv::com::DispatchMembers<KVCodePg>;
// Three entries with DISPIDs 1 to 3; no handle methods are put in front.
constexpr std::array kKVCodePgMembers = {
    MKVCodePg::method<&KVCodePg::GetVersion>(1, u"GetVersion"),
    MKVCodePg::method<&KVCodePg::IsChineseCode>(2, u"IsChineseCode", {VT_I4, VT_I4, VT_BOOL}),
    MKVCodePg::method<&KVCodePg::IsChineseWord>(3, u"IsChineseWord", {VT_BSTR, VT_I4, VT_BOOL}),
};

}  // namespace

std::span<const kv::com::DispMember> KVCodePg::dispatchMembers() { return kKVCodePgMembers; }
