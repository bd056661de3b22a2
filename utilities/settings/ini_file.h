// CIniFile: one INI file of the companion programs, read and written
// through the private-profile functions; every call opens and closes it.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

class CIniFile {
 public:
  // Values are read into this many characters (terminator included).
  static constexpr DWORD kValueChars = 256;

  CIniFile() = default;
  virtual ~CIniFile() = default;

  void SetPath(std::u16string_view path) { path_ = path; }
  const std::u16string& Path() const { return path_; }

  // The value (at most 255 characters); `defaultText` when it is missing or
  // empty. The number of characters read from the file (0 when the default
  // was used).
  DWORD ReadString(std::u16string_view section, std::u16string_view key, std::u16string& output,
                   std::u16string_view defaultText = {});
  int ReadInt(std::u16string_view section, std::u16string_view key, int defaultValue);
  BOOL WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view text);

 private:
  std::u16string path_;
};
