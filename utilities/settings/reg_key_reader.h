// The companion programs' registry sections. A section is addressed by a
// root key, a root path below it ("Software\Korvale") and a section below
// that; every call opens, uses and closes its key.
//  - CRegKeyReader: the base, with string reads and writes and key creation;
//  - CProductRegistry: root path and section from [Product] `Root` and
//    `Section` of the suite settings file (the update checker's installed
//    build lives below it);
//  - CTtsProductKey: HKEY_CURRENT_USER\Software\Korvale\ + the section the
//    suite settings file names, found by the key itself (the voice setter).
// Nothing throws or reports: a missing key or value gives the default.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/registry.h"
#include "platform/win32/types.h"

class CIniFile;

class CRegKeyReader {
 public:
  CRegKeyReader() = default;
  explicit CRegKeyReader(HKEY root) : root_(root) {}
  virtual ~CRegKeyReader() = default;

  virtual std::u16string RootPath() const = 0;
  virtual std::u16string SectionPath() const = 0;

  // Reads value `name` of "RootPath\SectionPath" into `output`, at most
  // `sizeBytes` bytes of data (a longer value fails); the stored data needs
  // no terminator and its registry type is not checked. When nothing was
  // read, `output` is `defaultText` (or empty). True when the key opened and
  // the value was read.
  BOOL ReadString(std::u16string_view name, std::u16string& output, std::u16string_view defaultText, DWORD sizeBytes);
  // Stores `text` as REG_SZ without its terminator. When the section key
  // cannot be opened it is created and the value stored in it.
  BOOL WriteString(std::u16string_view name, std::u16string_view text);
  // Creates `section` below `rootPath` (opening it when it exists); FALSE
  // when either is empty, the root path cannot be opened or the key made.
  BOOL CreateKey(std::u16string_view rootPath, std::u16string_view section);
  BOOL CreateSectionKey() { return CreateKey(RootPath(), SectionPath()); }

  HKEY Root() const { return root_; }
  // "RootPath\SectionPath".
  std::u16string KeyPath() const;

 private:
  HKEY root_ = HKEY_CURRENT_USER;
};

class CProductRegistry : public CRegKeyReader {
 public:
  static constexpr char16_t kDefaultRoot[] = u"Software\\Korvale";
  static constexpr char16_t kDefaultSection[] = u"Application";

  // Loads without a sub-key.
  explicit CProductRegistry(HKEY root);
  // HKEY_CURRENT_USER, loaded with the sub-key.
  explicit CProductRegistry(std::u16string_view subKey);

  // Root path and section from the program's suite settings file
  // (SuiteSettings()), the section followed by "\" and `subKey` when given.
  void Load(std::u16string_view subKey = {});
  void Reload(std::u16string_view subKey) { Load(subKey); }

  std::u16string RootPath() const override { return rootPath_; }
  std::u16string SectionPath() const override { return section_; }

  // The suite settings file the update checker points at its start; a
  // CIniFile without a path until then.
  static CIniFile& SuiteSettings();

 private:
  std::u16string rootPath_;
  std::u16string section_;
};

class CTtsProductKey : public CRegKeyReader {
 public:
  static constexpr char16_t kRootPath[] = u"Software\\Korvale";
  static constexpr char16_t kDefaultSection[] = u"KV-TTS V4.1";
  static constexpr char16_t kSettingsName[] = u"Reg\\KV_Suite_Cfg.ini";

  // Finds the suite settings file (FindSuiteSettings), reads its section and
  // creates HKEY_CURRENT_USER\Software\Korvale\<section>.
  CTtsProductKey();

  std::u16string RootPath() const override { return kRootPath; }
  std::u16string SectionPath() const override { return section_; }

  // Where the suite settings file is: "Reg\KV_Suite_Cfg.ini" below the
  // current folder, else below the program's own folder, else below the
  // folder above it (the program folder, for a program installed in its
  // "Utils" folder). With none of them present, the one below the program's
  // own folder. Folders in Windows form.
  static std::u16string FindSuiteSettings(std::u16string_view currentFolder, std::u16string_view programFolder);

 private:
  std::u16string section_;
};
