// CReg: registry values under a root key given on every call (the chosen
// voice's RoleID under HKEY_CURRENT_USER\Software\Korvale\Sonaline V3, the
// attributes of voice tokens under HKEY_LOCAL_MACHINE). Holds nothing.
// Reads and writes report nothing: a missing key or value reads as the empty
// text or the default, and a key that cannot be opened or made is not
// written.
//
// Strings are written with their terminator and read at whatever length
// they have, through the UTF-16 forms of the registry functions, so no
// character is lost to the code page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/registry.h"

class CReg {
 public:
  // The text's length in bytes of the system code page (Big5: two for a
  // double-byte character).
  int32_t LenW(std::u16string_view SzTxt);
  // The names of the key's sub-keys joined by SzSplitSz; SzOut is left as it
  // was when the key cannot be opened.
  void EnumSz(std::u16string_view SzSec, std::u16string& SzOut, HKEY hKey, std::u16string_view SzSplitSz);
  // The string value without trailing blanks (up to its first NUL); the empty
  // text when the key or value is missing or is no string.
  std::u16string GetSz(std::u16string_view SzSec, std::u16string_view SzItem, HKEY hKey);
  // The REG_DWORD value as decimal text; DefVal as decimal text when the key
  // or the value is missing or the value is no DWORD.
  std::u16string GetVal(std::u16string_view SzSec, std::u16string_view SzItem, int16_t DefVal, HKEY hKey);
  // REG_SZ with its terminator; the keys of the path are made when missing.
  void SetSz(std::u16string_view SzSec, std::u16string_view SzItem, std::u16string_view SzVal, HKEY hKey);
  // REG_DWORD of the decimal text's number (0 for text that is no number).
  void SetDWord(std::u16string_view SzSec, std::u16string_view SzItem, std::u16string_view SzVal, HKEY hKey);
  // Deletes the key (one without sub-keys).
  void DelKey(std::u16string_view SzSec, HKEY hKey);
};
