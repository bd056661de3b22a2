// CIniFile: reads values of one INI file (the wrapper's TTS_Cfg.ini).
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

class CIniFile {
 public:
  // Values are read into a buffer of this many characters (terminator
  // included); a longer value is cut to one less.
  static constexpr DWORD kValueChars = 256;

  void SetPath(std::u16string_view path) { m_path = path; }
  const std::u16string& Path() const { return m_path; }

  // The value of `key` in `section` (trimmed, as the private-profile
  // functions read it); `defaultText` when that is empty. Returns the number
  // of characters the file gave (0 when the default was used).
  DWORD ReadString(std::u16string_view section, std::u16string_view key, std::u16string& output,
                   std::u16string_view defaultText);

 private:
  std::u16string m_path;
};
