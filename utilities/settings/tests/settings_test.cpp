// The settings classes: registry sections read and written without a
// stored terminator, long root paths and sections, the product key from
// the suite settings file, where the voice setter finds that file, INI
// reads with their defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/error.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"
#include "platform/win32/special_folders.h"
#include "shared/cmd_line_args.h"
#include "utilities/settings/ini_file.h"
#include "utilities/settings/internet_state.h"
#include "utilities/settings/reg_key_reader.h"

namespace {

namespace fs = std::filesystem;

// A fixed root path and section, so the base class's reads, writes and key creation can be tested
// without a settings file.
class FixedKey : public CRegKeyReader {
 public:
  FixedKey(HKEY root, std::u16string rootPath, std::u16string section)
      : CRegKeyReader(root), rootPath_(std::move(rootPath)), section_(std::move(section)) {}
  std::u16string RootPath() const override { return rootPath_; }
  std::u16string SectionPath() const override { return section_; }

 private:
  std::u16string rootPath_, section_;
};

// Takes a Windows-form path, maps it onto the host file system and creates its folders. Binary
// mode keeps the "\r\n" line ends as written.
void writeFile(const std::u16string& windowsPath, const std::string& text) {
  const fs::path host = kv::win32::hostPath(windowsPath);
  fs::create_directories(host.parent_path());
  std::ofstream(host, std::ios::binary) << text;
}

// Uses the raw registry calls, so existence is checked apart from the class under test.
bool keyExists(HKEY root, const std::u16string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(RegKeyReader, ReadsWhatItWroteAndGivesTheDefaultOtherwise) {
  FixedKey key(HKEY_CURRENT_USER, u"Software\\Korvale", u"Test");
  std::u16string out = u"old";
  // Nothing exists yet, so the read fails and "old" is replaced by the default.
  EXPECT_FALSE(key.ReadString(u"Value", out, u"fallback", 255));
  EXPECT_EQ(out, u"fallback");
  // An empty default leaves the output empty rather than keeping the previous "fallback".
  EXPECT_FALSE(key.ReadString(u"Value", out, {}, 255));
  EXPECT_EQ(out, u"");

  // A write into a key that is not there yet makes it.
  ASSERT_TRUE(key.CreateKey(u"Software", u"Korvale"));
  // The section key is still missing here; WriteString creates it through CreateSectionKey and
  // then stores the value.
  EXPECT_TRUE(key.WriteString(u"Value", u"Name=KV Gilda"));
  // Stored without a terminator, read back whole.
  EXPECT_TRUE(key.ReadString(u"Value", out, u"fallback", 255));
  EXPECT_EQ(out, u"Name=KV Gilda");

  // 255 bytes hold 127 characters; a longer value is a failed read.
  EXPECT_TRUE(key.WriteString(u"Long", std::u16string(127, u'x')));
  EXPECT_TRUE(key.ReadString(u"Long", out, {}, 255));
  EXPECT_EQ(out.size(), 127u);
  // 128 characters are 256 bytes, one more than 255 allows. The write succeeds but the read below
  // fails.
  EXPECT_TRUE(key.WriteString(u"Long", std::u16string(128, u'x')));
  // The failed read leaves the default "d", not the 127 characters read before.
  EXPECT_FALSE(key.ReadString(u"Long", out, u"d", 255));
  EXPECT_EQ(out, u"d");
}

TEST(RegKeyReader, LongRootPathsAndSectionsAreNotCut) {
  // Together far more than 260 characters: the value goes exactly where the
  // whole path names it.
  const std::u16string section = std::u16string(200, u's') + u"\\" + std::u16string(200, u't');
  FixedKey key(HKEY_CURRENT_USER, u"Software\\Korvale", section);
  EXPECT_TRUE(key.CreateKey(u"Software", u"Korvale"));
  EXPECT_TRUE(key.WriteString(u"V", u"long"));
  std::u16string out;
  EXPECT_TRUE(key.ReadString(u"V", out, {}, 255));
  EXPECT_EQ(out, u"long");
  // Checked with the raw API: the nested section exists under its full, uncut path.
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, u"Software\\Korvale\\" + section));
}

TEST(RegKeyReader, CreateKeyNeedsBothPartsAndAnExistingRoot) {
  FixedKey key(HKEY_CURRENT_USER, u"Software\\Korvale", u"X");
  // An empty root path or an empty section is refused before any registry call.
  EXPECT_FALSE(key.CreateKey(u"", u"X"));
  EXPECT_FALSE(key.CreateKey(u"Software", u""));
  // A root path that cannot be opened is not created.
  EXPECT_FALSE(key.CreateKey(u"NoSuchRoot\\Below", u"X"));
  EXPECT_TRUE(key.CreateKey(u"Software", u"Korvale"));
  EXPECT_TRUE(key.CreateSectionKey());
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, u"Software\\Korvale\\X"));
}

TEST(ProductRegistry, SectionComesFromTheSuiteSettingsFile) {
  // The file has no [Product] section, so root path and section fall back to their defaults.
  writeFile(u"C:\\Suite\\Reg\\KV_Suite_Cfg.ini", "[Other]\r\nA=1\r\n");
  // Set before construction, because the constructor loads from this shared file.
  CProductRegistry::SuiteSettings().SetPath(u"C:\\Suite\\Reg\\KV_Suite_Cfg.ini");
  CProductRegistry machine(HKEY_LOCAL_MACHINE);
  // Reload appends "\Build" to the default section.
  machine.Reload(u"Build");
  EXPECT_EQ(machine.Root(), HKEY_LOCAL_MACHINE);
  EXPECT_EQ(machine.KeyPath(), u"Software\\Korvale\\Application\\Build");

  // The same shared file is rewritten. Each CIniFile call opens the file again, so the next
  // construction sees the new values; 250 characters fit within the 255-character read.
  writeFile(u"C:\\Suite\\Reg\\KV_Suite_Cfg.ini",
            "[Product]\r\nRoot=Software\\Maker\r\nSection=" + std::string(250, 'S') + "\r\n");
  CProductRegistry user(u"Build");
  EXPECT_EQ(user.Root(), HKEY_CURRENT_USER);
  EXPECT_EQ(user.KeyPath(), u"Software\\Maker\\" + std::u16string(250, u'S') + u"\\Build");
}

TEST(TtsProductKey, FindsTheSuiteSettingsWhereTheInstallationPutsThem) {
  const std::u16string program = u"C:\\Program Files\\Korvale";
  const std::u16string utils = program + u"\\Utils";
  const std::u16string elsewhere = u"C:\\Elsewhere";
  fs::create_directories(kv::win32::hostPath(utils));
  fs::create_directories(kv::win32::hostPath(elsewhere));
  // None anywhere: the one beside the program.
  EXPECT_EQ(CTtsProductKey::FindSuiteSettings(elsewhere, utils), utils + u"\\Reg\\KV_Suite_Cfg.ini");
  // Installed: in the program folder, one above the setter's "Utils".
  writeFile(program + u"\\Reg\\KV_Suite_Cfg.ini", "[Product]\r\nSection=Sonaline V3\r\n");
  // Found in the folder above Utils when neither the current folder nor Utils holds a file.
  EXPECT_EQ(CTtsProductKey::FindSuiteSettings(elsewhere, utils), program + u"\\Reg\\KV_Suite_Cfg.ini");
  // Beside the program, then in the current folder, come first.
  writeFile(utils + u"\\Reg\\KV_Suite_Cfg.ini", "");
  // A file below the program's own folder wins over the one above it, even when empty.
  EXPECT_EQ(CTtsProductKey::FindSuiteSettings(elsewhere, utils), utils + u"\\Reg\\KV_Suite_Cfg.ini");
  writeFile(elsewhere + u"\\Reg\\KV_Suite_Cfg.ini", "");
  // The current folder comes first; its trailing backslash still gives a single separator.
  EXPECT_EQ(CTtsProductKey::FindSuiteSettings(elsewhere + u"\\", utils), elsewhere + u"\\Reg\\KV_Suite_Cfg.ini");
}

TEST(TtsProductKey, WithoutASettingsFileUsesTheDefaultSectionAndMakesIt) {
  const std::u16string here = u"C:\\Empty";
  fs::create_directories(kv::win32::hostPath(here));
  // The current folder holds no settings file, so the constructor uses the default section and
  // creates that key.
  ASSERT_TRUE(SetCurrentDirectoryW(here.c_str()));
  CTtsProductKey key;
  EXPECT_EQ(key.KeyPath(), u"Software\\Korvale\\KV-TTS V4.1");
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, u"Software\\Korvale\\KV-TTS V4.1"));

  // Now a file in the current folder names the section, and the next construction uses it.
  writeFile(here + u"\\Reg\\KV_Suite_Cfg.ini", "[Product]\r\nSection=Sonaline V3\r\n");
  CTtsProductKey named;
  EXPECT_EQ(named.KeyPath(), u"Software\\Korvale\\Sonaline V3");
  EXPECT_TRUE(named.WriteString(u"DefSAPI Male", u"Name=KV Faron"));
  std::u16string out;
  // A fresh object finds the same file and section, so it reads what the other one wrote.
  EXPECT_TRUE(CTtsProductKey().ReadString(u"DefSAPI Male", out, {}, 255));
  EXPECT_EQ(out, u"Name=KV Faron");
}

TEST(IniFile, EmptyAndMissingValuesGiveTheDefault) {
  // Holds an empty value, a text value and a number in one section.
  writeFile(u"C:\\Data\\t.ini", "[S]\r\nEmpty=\r\nText=value\r\nNumber=42\r\n");
  CIniFile ini;
  EXPECT_EQ(ini.Path(), u"");
  ini.SetPath(u"C:\\Data\\t.ini");
  std::u16string out;
  // 5 is the character count of "value".
  EXPECT_EQ(ini.ReadString(u"S", u"Text", out, u"d"), 5u);
  EXPECT_EQ(out, u"value");
  EXPECT_EQ(ini.ReadString(u"S", u"Empty", out, u"d"), 0u);
  EXPECT_EQ(out, u"d");
  // With no default given, a missing key leaves the output empty.
  ini.ReadString(u"S", u"Missing", out);
  EXPECT_EQ(out, u"");
  EXPECT_EQ(ini.ReadInt(u"S", u"Number", 7), 42);
  // GetPrivateProfileIntW returns the default when the key is missing.
  EXPECT_EQ(ini.ReadInt(u"S", u"Missing", 7), 7);
  EXPECT_TRUE(ini.WriteString(u"Check", u"Date", u"2026-12-13"));
  ini.ReadString(u"Check", u"Date", out);
  EXPECT_EQ(out, u"2026-12-13");

  // A file that does not exist behaves like a missing key: the default is used.
  CIniFile missing;
  missing.SetPath(u"C:\\Data\\none.ini");
  missing.ReadString(u"S", u"Text", out, u"d");
  EXPECT_EQ(out, u"d");
}

TEST(CmdLineArgs, GetAtOutsideTheTokensIsEmpty) {
  CCmdLineArgs args(0);
  // Splitting on '-' gives three tokens, counted in Parse's return.
  EXPECT_EQ(args.Parse(u"2026-12-13", u'-'), 3);
  EXPECT_EQ(args.GetAt(0), u"2026");
  EXPECT_EQ(args.GetAt(2), u"13");
  // Indices at or past the count, and negative ones, give empty text.
  EXPECT_EQ(args.GetAt(3), u"");
  EXPECT_EQ(args.GetAt(-1), u"");
}

TEST(InternetState, AnswersOneOrZero) {
  const BOOL connected = CInternetState().IsInternetConnected();
  // The result depends on the machine, so only the exact values 0 and 1 are checked, not mere
  // non-zero.
  EXPECT_TRUE(connected == 0 || connected == 1);
}

}  // namespace
