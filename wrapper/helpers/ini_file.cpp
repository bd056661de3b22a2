/*
 * Reads one value of the INI file at m_path through GetPrivateProfileStringW, passing an empty
 * default so that an empty result can fall back to defaultText.
 */
#include "wrapper/helpers/ini_file.h"

#include "platform/win32/ini.h"

DWORD CIniFile::ReadString(std::u16string_view section, std::u16string_view key, std::u16string& output,
                           std::u16string_view defaultText) {
  const std::u16string sectionText(section), keyText(key);
  WCHAR buffer[kValueChars] = {};
  const DWORD count =
      GetPrivateProfileStringW(sectionText.c_str(), keyText.c_str(), u"", buffer, kValueChars, m_path.c_str());
  output.assign(buffer, count);
  if (output.empty() && !defaultText.empty()) output = defaultText;
  return count;
}
