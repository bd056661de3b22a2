// The conversion library KVConvLib as the programs call it: created by
// ProgID and called late bound on the UI thread, one handle reserved with
// AllocHdl(1) and handle 0 used afterwards. CKVFileClient is the main
// program's file reader (calls by name); CHPinZYinClient and
// CWordZYinClient are the dictionary editor's converters (calls by
// DISPID). A class that is not registered makes Create fail; calls without
// an object give the empty text or false.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "mainprog/kit/services/late_bound.h"

class CKVFileClient {
 public:
  static constexpr std::u16string_view kProgId = u"KVConvLib.KVFile.1";
  CKVFileClient() = default;
  explicit CKVFileClient(IDispatch* object) : file_(object) {}
  // Creates the object and reserves handle 0; false when either fails.
  bool Create();
  bool Created() const { return file_.Created(); }
  // Reads the whole file into handle 0's buffer, decoded by its mark (Big5
  // without one); false when it cannot be read.
  bool OpenFile(std::u16string_view path);
  // Handle 0's whole text.
  std::u16string ReadBuf();

 private:
  LateBound file_;
};

class CHPinZYinClient {
 public:
  static constexpr std::u16string_view kProgId = u"KVConvLib.KVHPinZYin.1";
  enum Dispid : DISPID { kAllocHdl = 5, kToZhuYin = 20, kIsValidZYinSymb = 52 };
  bool Create();
  bool Created() const { return hpin_.Created(); }
  // Every blank-delimited pinyin syllable replaced by its Zhuyin.
  std::u16string ToZhuYin(std::u16string_view hanPin);
  // VARIANT_TRUE when the text is valid Zhuyin symbol notation.
  VARIANT_BOOL IsValidZYinSymb(std::u16string_view zhuyin);

 private:
  LateBound hpin_;
};

class CWordZYinClient {
 public:
  static constexpr std::u16string_view kProgId = u"KVConvLib.KVWordZYin.1";
  enum Dispid : DISPID { kAllocHdl = 5, kLoadTBL = 10, kToZhuYin = 25 };
  bool Create();
  bool Created() const { return words_.Created(); }
  // Loads a word-to-Zhuyin table ("KV-W2PHON 1.0"); false when the file is
  // missing or is no such table.
  bool LoadTBL(std::u16string_view path);
  // The readings Pos.. (at most Count) of every known character, joined by
  // blanks.
  std::u16string ToZhuYin(std::u16string_view word, int32_t Pos = 0, int32_t Count = 1);

 private:
  LateBound words_;
};
