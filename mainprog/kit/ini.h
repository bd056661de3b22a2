// CIni: the keys of one INI file (the main window's Sonaline_Cfg.ini, the
// suite's KV_Suite_Cfg.ini) through the platform's private-profile
// functions. Numbers are stored as decimal text, booleans as "True" and
// "False". Reads never fail towards the caller: a missing, empty or
// malformed value gives the default.
//
// Texts go through the UTF-16 forms of the profile functions, so a value
// that Big5 cannot hold is kept (the file turns into UTF-16LE) rather than
// saved as '?'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/variant.h"

class CIni {
 public:
  // The INI file's path (empty until set).
  std::u16string FileName;

  // Writes the text; when the platform refuses, a warning box.
  void SetSz(std::u16string_view Key, std::u16string_view SubKey, std::u16string_view SubKeyValue);
  void SetVal(std::u16string_view Key, std::u16string_view SubKey, int16_t iValue);
  void SetLong(std::u16string_view Key, std::u16string_view SubKey, int32_t lValue);
  // "True" for any non-zero flag (both -1 and 1), else "False".
  void SetBOOL(std::u16string_view Key, std::u16string_view SubKey, VARIANT_BOOL Flag);

  // The value without trailing blanks, or DefSz when missing or empty.
  std::u16string GetSz(std::u16string_view Key, std::u16string_view SubKey, std::u16string_view DefSz);
  // The value's leading number rounded to the nearest integer (halves to
  // the even one): text that starts with no number gives 0; DefVal when
  // missing, empty or outside 16 bits.
  int16_t GetVal(std::u16string_view Key, std::u16string_view SubKey, int16_t DefVal);
  // The whole value as a number, rounded the same way; DefVal when missing,
  // empty, not a number or outside 32 bits.
  int32_t GetLong(std::u16string_view Key, std::u16string_view SubKey, int32_t DefVal);
  // VARIANT_TRUE exactly when the value is "True" (case-sensitive), else
  // VARIANT_FALSE; DefVal when missing or empty.
  VARIANT_BOOL GetBOOL(std::u16string_view Key, std::u16string_view SubKey, VARIANT_BOOL DefVal);
};
