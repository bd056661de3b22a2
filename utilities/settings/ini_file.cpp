/*
 * Reads and writes one INI file through the private-profile functions, at the path given by
 * SetPath. Each method copies its views into owned strings because those functions need terminated
 * text.
 */
#include "utilities/settings/ini_file.h"

#include "platform/win32/ini.h"

DWORD CIniFile::ReadString(std::u16string_view section, std::u16string_view key, std::u16string& output,
                           std::u16string_view defaultText) {
  const std::u16string sectionText(section), keyText(key);
  WCHAR buffer[kValueChars] = {};
  // Returns the characters copied without the terminator. A longer value is cut to kValueChars -
  // 1, that is 255.
  const DWORD count =
      GetPrivateProfileStringW(sectionText.c_str(), keyText.c_str(), u"", buffer, kValueChars, path_.c_str());
  output.assign(buffer, count);
  // A present but empty value and a missing key both count 0, so both take the default, and the
  // count returned stays 0.
  if (output.empty() && !defaultText.empty()) output = defaultText;
  return count;
}

int CIniFile::ReadInt(std::u16string_view section, std::u16string_view key, int defaultValue) {
  const std::u16string sectionText(section), keyText(key);
  return static_cast<int>(GetPrivateProfileIntW(sectionText.c_str(), keyText.c_str(), defaultValue, path_.c_str()));
}

BOOL CIniFile::WriteString(std::u16string_view section, std::u16string_view key, std::u16string_view text) {
  const std::u16string sectionText(section), keyText(key), value(text);
  return WritePrivateProfileStringW(sectionText.c_str(), keyText.c_str(), value.c_str(), path_.c_str());
}
