/*
 * Wraps three conversion-library objects created by ProgID. Each Create makes its object and
 * reserves one engine handle with AllocHdl(1), releasing the object when either step fails. Every
 * later call passes handle 0 as its first argument. Numeric answers are read with fallback 0, so a
 * failed call counts as false.
 */
#include "mainprog/kit/services/conv_lib.h"

#include "mainprog/kit/file_system.h"

namespace {

// The handle every call passes; it is usable only after Create's AllocHdl(1) has succeeded.
constexpr LONG kHandle = 0;

// AllocHdl(1) must report the one engine object it made.
bool reserveOne(LateBound& object, DISPID allocHdl) { return AsLong(object.Call(allocHdl, {Num(1)}), 0) == 1; }

}  // namespace

bool CKVFileClient::Create() {
  if (!file_.CreateByProgId(kProgId)) return false;
  // This client looks AllocHdl up by name rather than by DISPID, so it does not go through
  // reserveOne.
  if (AsLong(file_.CallByName(u"AllocHdl", {Num(1)}), 0) == 1) return true;
  file_.Release();
  return false;
}

bool CKVFileClient::OpenFile(std::u16string_view path) {
  // A nonzero answer means the file was read; a failed call gives the fallback 0 and so false.
  return AsLong(file_.CallByName(u"OpenFile", {Num(kHandle), Text(path)}), 0) != 0;
}

std::u16string CKVFileClient::ReadBuf() { return AsText(file_.CallByName(u"ReadBuf", {Num(kHandle)})); }

bool CHPinZYinClient::Create() {
  if (hpin_.CreateByProgId(kProgId) && reserveOne(hpin_, kAllocHdl)) return true;
  hpin_.Release();
  return false;
}

std::u16string CHPinZYinClient::ToZhuYin(std::u16string_view hanPin) {
  return AsText(hpin_.Call(kToZhuYin, {Num(kHandle), Text(hanPin)}));
}

VARIANT_BOOL CHPinZYinClient::IsValidZYinSymb(std::u16string_view zhuyin) {
  // Any nonzero answer counts as valid; no object or a failed call gives VARIANT_FALSE.
  return AsLong(hpin_.Call(kIsValidZYinSymb, {Num(kHandle), Text(zhuyin)}), 0) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
}

bool CWordZYinClient::Create() {
  if (words_.CreateByProgId(kProgId) && reserveOne(words_, kAllocHdl)) return true;
  words_.Release();
  return false;
}

bool CWordZYinClient::LoadTBL(std::u16string_view path) {
  // The library answers TRUE for a missing file (its table is then empty);
  // the editor is told that nothing could be read.
  if (!FileSystemObject().FileExists(path)) return false;
  return AsLong(words_.Call(kLoadTBL, {Num(kHandle), Text(path)}), 0) != 0;
}

std::u16string CWordZYinClient::ToZhuYin(std::u16string_view word, int32_t Pos, int32_t Count) {
  return AsText(words_.Call(kToZhuYin, {Num(kHandle), Text(word), Num(Pos), Num(Count)}));
}
