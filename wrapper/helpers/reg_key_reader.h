// CRegKeyReader: reads values of one registry key, named by a root path and
// a section below a predefined root (HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE).
// CSettingsKey: the reader of the suite's settings key
// "Software\Korvale\Sonaline V3", through which the speech wrapper reads its
// voices and queue settings.
//
// Values are text (REG_SZ or REG_EXPAND_SZ); numbers are decimal text. A
// value of another type reads as missing. Nothing is reported: a missing key
// or value gives the default.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/registry.h"
#include "platform/win32/types.h"

class CRegKeyReader {
 public:
  // The buffer ReadInt reads a number into, in bytes (19 characters).
  static constexpr DWORD kIntBufferBytes = 40;

  explicit CRegKeyReader(HKEY root) : m_root(root) {}
  virtual ~CRegKeyReader() = default;

  virtual std::u16string RootPath() const = 0;
  virtual std::u16string SectionPath() const = 0;

  // Reads value `name` of the key "RootPath\SectionPath" into `output`; a
  // value that needs more than `sizeBytes` bytes (terminator included) fails.
  // When nothing was read, `output` is `defaultText`. True when the key
  // opened and the value was read.
  bool ReadString(std::u16string_view name, std::u16string& output, std::u16string_view defaultText, DWORD sizeBytes);
  // The leading decimal number of the value (blanks, a sign, digits; no
  // digits give 0); `defaultValue` when the value is missing or empty.
  int ReadInt(std::u16string_view name, int defaultValue);
  // ReadInt(name, defaultValue ? 1 : 0) == 1.
  bool ReadBool(std::u16string_view name, bool defaultValue);

  // Creates `section` below `rootPath` (opening it when it exists); false
  // when either is empty or the key cannot be made.
  bool CreateKey(std::u16string_view rootPath, std::u16string_view section);
  bool CreateSectionKey() { return CreateKey(RootPath(), SectionPath()); }

  HKEY Root() const { return m_root; }

 protected:
  HKEY m_root;
};

class CSettingsKey : public CRegKeyReader {
 public:
  static constexpr char16_t kRootPath[] = u"Software\\Korvale";
  static constexpr char16_t kSection[] = u"Sonaline V3";

  // HKEY_CURRENT_USER; creates "Software\Korvale\Sonaline V3" when missing.
  CSettingsKey();
  // Another root; nothing is created.
  explicit CSettingsKey(HKEY root);
  // The sub-key `name` of the settings key under `root`; nothing created.
  CSettingsKey(HKEY root, std::u16string_view name);

  std::u16string RootPath() const override { return kRootPath; }
  std::u16string SectionPath() const override { return m_section; }

  // section := section + "\" + name.
  void AppendSection(std::u16string_view name);
  // ReadString in the settings key itself, whatever the section now is.
  bool ReadStringIn(std::u16string_view name, std::u16string& output, std::u16string_view defaultText, DWORD sizeBytes);

 private:
  std::u16string m_section = kSection;
};
