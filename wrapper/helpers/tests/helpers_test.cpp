// The wrapper's own helpers: the settings key and its readers, the INI
// reader, the CR LF line split and the file-name helper.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/ini.h"
#include "platform/win32/registry.h"
#include "wrapper/helpers/crlf_split.h"
#include "wrapper/helpers/ini_file.h"
#include "wrapper/helpers/path_names.h"
#include "wrapper/helpers/reg_key_reader.h"

namespace {

// Prepends the header line that registry text files start with; a failed import is reported with
// the importer's error text.
void importRegistry(const std::string& script) {
  std::string error;
  ASSERT_TRUE(kv::win32::importRegistryText("Windows Registry Editor Version 5.00\n" + script, &error)) << error;
}

// Opens and closes the key only to learn whether it exists.
bool keyExists(HKEY root, const char16_t* path) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  RegCloseKey(key);
  return true;
}

TEST(SettingsKey, DefaultConstructorCreatesTheUserSettingsKey) {
  // The settings key must not exist yet, so only the default constructor can have made it.
  ASSERT_FALSE(keyExists(HKEY_CURRENT_USER, u"Software\\Korvale\\Sonaline V3"));
  CSettingsKey key;
  EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, u"Software\\Korvale\\Sonaline V3"));
  // The other forms create nothing.
  CSettingsKey machine(HKEY_LOCAL_MACHINE, u"Path");
  std::u16string app;
  EXPECT_FALSE(machine.ReadString(u"App", app, {}, 520));
  EXPECT_EQ(app, u"");
  // Neither constructing nor reading created anything under HKEY_LOCAL_MACHINE.
  EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, u"Software\\Korvale"));
}

TEST(SettingsKey, ReadsTextValuesAndFallsBackToTheDefault) {
  importRegistry(
      "[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n"
      "\"DefTTS\"=\"Name=KV Gilda\"\n"
      "\"Empty\"=\"\"\n"
      "\"Number\"=dword:00000003\n"
      "\"Long\"=\"0123456789012345678901234567890123456789\"\n");
  struct Case {
    const char16_t* name;
    const char16_t* defaultText;
    DWORD sizeBytes;
    bool read;
    std::u16string expected;
  };
  // sizeBytes counts bytes with the terminator: the 40-character value needs 82, so 40 fails and
  // 82 reads; the empty value reads true yet still yields its default.
  const Case cases[] = {
      {u"DefTTS", u"Name=KV Arden", 255, true, u"Name=KV Gilda"},
      {u"deftts", u"", 255, true, u"Name=KV Gilda"},  // names ignore case
      {u"Missing", u"Name=KV Arden", 255, false, u"Name=KV Arden"},
      {u"Empty", u"fallback", 255, true, u"fallback"},
      {u"Number", u"fallback", 255, false, u"fallback"},  // not text
      {u"Long", u"short", 40, false, u"short"},           // does not fit
      {u"Long", u"", 82, true, u"0123456789012345678901234567890123456789"},
  };
  CSettingsKey key;
  for (const Case& c : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(c.name));
    // Starting from a stale text shows that every read replaces output, whether it read or fell
    // back.
    std::u16string out = u"stale";
    EXPECT_EQ(key.ReadString(c.name, out, c.defaultText, c.sizeBytes), c.read);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(SettingsKey, ReadIntTakesTheLeadingDecimalNumber) {
  importRegistry(
      "[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n"
      "\"Three\"=\"3\"\n"
      "\"Words\"=\"many\"\n"
      "\"Signed\"=\"  -12ms\"\n"
      "\"Huge\"=\"99999999999999\"\n"
      "\"Empty\"=\"\"\n"
      "\"Dword\"=dword:00000007\n");
  struct Case {
    const char16_t* name;
    int expected;
  };
  // Words has no digits and gives 0, not the default; Huge clamps to INT_MAX; Empty, Missing and
  // the DWORD value all give 1500.
  const Case cases[] = {{u"Three", 3},    {u"Words", 0},      {u"Signed", -12}, {u"Huge", 2147483647},
                        {u"Empty", 1500}, {u"Missing", 1500}, {u"Dword", 1500}};
  CSettingsKey key;
  for (const Case& c : cases) EXPECT_EQ(key.ReadInt(c.name, 1500), c.expected) << kv::win32::toUtf8(c.name);
  // A missing value defaults to 1 and reads true, while "3" is not 1 and reads false.
  EXPECT_TRUE(key.ReadBool(u"Missing", true));
  EXPECT_FALSE(key.ReadBool(u"Three", true));
}

TEST(SettingsKey, SectionsBelowTheSettingsKey) {
  importRegistry(
      "[HKEY_LOCAL_MACHINE\\Software\\Korvale\\Sonaline V3]\n"
      "\"Version\"=\"3\"\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Korvale\\Sonaline V3\\Path]\n"
      "\"App\"=\"C:\\\\Program Files\\\\Korvale\"\n");
  // This form creates nothing, so the read depends on the imported keys.
  CSettingsKey key(HKEY_LOCAL_MACHINE);
  key.AppendSection(u"Path");
  EXPECT_EQ(key.SectionPath(), u"Sonaline V3\\Path");
  std::u16string text;
  EXPECT_TRUE(key.ReadString(u"App", text, {}, 520));
  EXPECT_EQ(text, u"C:\\Program Files\\Korvale");
  // Reads from the settings key itself; the next check shows the Path section is back afterwards.
  EXPECT_TRUE(key.ReadStringIn(u"Version", text, {}, 40));
  EXPECT_EQ(text, u"3");
  EXPECT_EQ(key.SectionPath(), u"Sonaline V3\\Path");
  // An empty root path or section is refused before the registry is touched.
  EXPECT_FALSE(key.CreateKey(u"", u"x"));
  EXPECT_FALSE(key.CreateKey(u"Software", u""));
}

TEST(IniFile, ReadStringWithDefaults) {
  const std::u16string path = u"C:\\ProgramData\\TTS_Cfg.ini";
  // The value is written through the private-profile API itself; 14 is the length of "Name=KV
  // Hesper".
  ASSERT_TRUE(WritePrivateProfileStringW(u"Role", u"DefTTS", u"Name=KV Hesper", path.c_str()));
  CIniFile ini;
  ini.SetPath(path);
  struct Case {
    const char16_t* key;
    const char16_t* defaultText;
    std::u16string expected;
    DWORD count;
  };
  const Case cases[] = {
      {u"DefTTS", u"x", u"Name=KV Hesper", 14}, {u"Missing", u"x", u"x", 0}, {u"Missing", u"", u"", 0}};
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(ini.ReadString(u"Role", c.key, out, c.defaultText), c.count);
    EXPECT_EQ(out, c.expected);
  }
  // A file that does not exist gives count 0 and, with an empty default, empty output.
  CIniFile missing;
  missing.SetPath(u"C:\\ProgramData\\none.ini");
  std::u16string out;
  EXPECT_EQ(missing.ReadString(u"Role", u"DefTTS", out, u""), 0u);
  EXPECT_EQ(out, u"");
}

// Records every line and returns 0 once stopAfter lines were seen; -1 never matches, so by default
// it never stops.
struct Lines : CLineParser {
  std::vector<std::u16string> seen;
  int stopAfter = -1;
  int OnLine(WCHAR* line) override {
    seen.emplace_back(line);
    return static_cast<int>(seen.size()) != stopAfter;
  }
};

TEST(SplitCrLf, OnlyCrLfEndsALine) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
    LONG breaks;
    int stopAfter;
    int result;
  };
  // A lone LF or CR stays in its line; CR and LF runs after a CR LF swallow blank lines, yet only
  // the two CR LF pairs that ended a line are counted; stopping after "one" gives 2.
  const Case cases[] = {
      {u"a\nb\r\nc", {u"a\nb", u"c"}, 1, -1, 1},
      {u"", {}, 0, -1, 1},
      {u"a\rb", {u"a\rb"}, 0, -1, 1},
      {u"x\r\n\r\n\ny\r\n", {u"x", u"y"}, 2, -1, 1},
      {u"one\r\ntwo\r\nthree", {u"one"}, 1, 1, 2},
  };
  for (const Case& c : cases) {
    Lines parser;
    parser.stopAfter = c.stopAfter;
    // SplitCrLf writes zeros into the text, so each case works on a copy.
    std::u16string text = c.text;
    EXPECT_EQ(SplitCrLf(parser, text.data()), c.result);
    EXPECT_EQ(parser.seen, c.lines);
    EXPECT_EQ(parser.lineBreaks, c.breaks);
  }
  // With a callback the parser's OnLine is not called.
  Lines parser;
  // userData carries this vector into the lambda, which has no captures.
  std::vector<std::u16string> viaCallback;
  std::u16string text = u"p\r\nq";
  EXPECT_EQ(SplitCrLf(
                parser, text.data(),
                [](WCHAR* line, void* data) {
                  static_cast<std::vector<std::u16string>*>(data)->emplace_back(line);
                  return 1;
                },
                &viaCallback),
            1);
  EXPECT_EQ(viaCallback, (std::vector<std::u16string>{u"p", u"q"}));
  EXPECT_TRUE(parser.seen.empty());
}

TEST(FileNameOfPath, TextAfterTheLastSeparator) {
  struct Case {
    const char16_t* path;
    const char16_t* name;
  };
  // A trailing separator gives an empty name; with mixed separators the last one of either kind
  // wins.
  const Case cases[] = {{u"C:\\a\\b.wav", u"b.wav"},
                        {u"c:/x/y", u"y"},
                        {u"plain.txt", u"plain.txt"},
                        {u"C:\\dir\\", u""},
                        {u"a/b\\c", u"c"}};
  for (const Case& c : cases) EXPECT_EQ(FileNameOfPath(c.path), c.name);
}

}  // namespace
