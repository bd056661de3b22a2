/*
 * Implements KVFile's COM methods over one CFileDocument per handle. Most methods go through one
 * of two helpers: flagMethod for 1/0 results and textMethod for BSTR results. Both check the out
 * pointer, answer an unknown handle with S_FALSE and a neutral value, and run the work inside
 * Shielded. The dispatch table puts the six handle methods before this class's DISPIDs, 0xA to
 * 0x20.
 */
#include "convlib/file/kv_file.h"

using namespace convlib;

namespace {

// This class's truth values: 1 for success, 0 for failure (also for a handle
// the table does not hold).
template <class Op>
HRESULT flagMethod(CFileDocument* document, VARIANT_BOOL* out, Op&& op) {
  if (!out) return E_POINTER;
  // The neutral value is 0, this class's false.
  if (!document) return InvalidValue<VARIANT_BOOL>(out, 0);
  return Shielded([&] {
    *out = op(*document) ? 1 : 0;
    return S_OK;
  });
}

template <class Op>
HRESULT textMethod(CFileDocument* document, BSTR* out, Op&& op) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!document) return InvalidText(out);
  return Shielded([&] { return PutText(out, op(*document)); });
}

}  // namespace

HRESULT KVFile::OpenFile(LONG Handle, BSTR BstrFName, VARIANT_BOOL* RetVal) {
  // Success means OpenFile returned 0; the error code itself is not passed back.
  return flagMethod(Lookup(Handle), RetVal, [&](CFileDocument& d) { return d.OpenFile(ArgText(BstrFName)) == 0; });
}

HRESULT KVFile::SaveFile(LONG Handle) {
  CFileDocument* document = Lookup(Handle);
  // A known handle gives S_OK unless the write throws.
  if (!document) return S_FALSE;
  return Shielded([&] {
    document->SaveFile();  // the outcome is not reported
    return S_OK;
  });
}

HRESULT KVFile::ReadLen(LONG Handle, LONG Length, BSTR* BstrOut) {
  // For example, Length 5 on a 3-unit text gives all 3 units, and Length 0 gives an empty BSTR.
  return textMethod(Lookup(Handle), BstrOut, [&](CFileDocument& d) { return d.ReadLen(Length); });
}

HRESULT KVFile::ReadBuf(LONG Handle, BSTR* BstrOut) {
  // Views the stored text, so PutText copies it straight into the new BSTR.
  return textMethod(Lookup(Handle), BstrOut, [](CFileDocument& d) { return std::u16string_view(d.ReadBuf()); });
}

HRESULT KVFile::AppendBuf(LONG Handle, BSTR BstrBuf, LONG /*Length*/, VARIANT_BOOL* RetVal) {
  // Length is ignored and the whole BSTR up to its first U+0000 is appended. Because error_ starts
  // at 0, appending to a document that was never opened answers 1.
  return flagMethod(Lookup(Handle), RetVal, [&](CFileDocument& d) { return d.AppendBuf(ArgText(BstrBuf)); });
}

HRESULT KVFile::AppendBufLn(LONG Handle, BSTR BstrBuf, LONG /*Length*/, VARIANT_BOOL* RetVal) {
  return flagMethod(Lookup(Handle), RetVal, [&](CFileDocument& d) { return d.AppendBufLn(ArgText(BstrBuf)); });
}

HRESULT KVFile::ToUTF8(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) {
  // The text goes to the new name; the document and its recorded file name stay unchanged.
  return flagMethod(Lookup(Handle), RetVal, [&](CFileDocument& d) { return d.ToUTF8(ArgText(BstrNewFName)) == 0; });
}

HRESULT KVFile::ToAscii(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) {
  return flagMethod(Lookup(Handle), RetVal, [&](CFileDocument& d) { return d.ToAscii(ArgText(BstrNewFName)) == 0; });
}

HRESULT KVFile::ToUnicode(LONG Handle, BSTR BstrNewFName, VARIANT_BOOL* RetVal) {
  return flagMethod(Lookup(Handle), RetVal, [&](CFileDocument& d) { return d.ToUnicode(ArgText(BstrNewFName)) == 0; });
}

namespace {

using M = kv::com::DispatchMembers<KVFile>;
constexpr auto kMembers = WithHandleMembers<KVFile>(std::array{
    M::method<&KVFile::OpenFile>(0xA, u"OpenFile", {VT_I4, VT_BSTR, VT_BOOL}),
    M::method<&KVFile::SaveFile>(0xB, u"SaveFile"),
    M::method<&KVFile::ReadLen>(0x14, u"ReadLen"),
    M::method<&KVFile::ReadBuf>(0x15, u"ReadBuf"),
    M::method<&KVFile::AppendBuf>(0x19, u"AppendBuf", {VT_I4, VT_BSTR, VT_I4, VT_BOOL}),
    M::method<&KVFile::AppendBufLn>(0x1A, u"AppendBufLn", {VT_I4, VT_BSTR, VT_I4, VT_BOOL}),
    M::method<&KVFile::ToUTF8>(0x1E, u"ToUTF8", {VT_I4, VT_BSTR, VT_BOOL}),
    M::method<&KVFile::ToAscii>(0x1F, u"ToAscii", {VT_I4, VT_BSTR, VT_BOOL}),
    M::method<&KVFile::ToUnicode>(0x20, u"ToUnicode", {VT_I4, VT_BSTR, VT_BOOL}),
});

}  // namespace

std::span<const kv::com::DispMember> KVFile::dispatchMembers() { return kMembers; }
