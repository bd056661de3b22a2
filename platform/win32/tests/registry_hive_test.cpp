// The hive files: every value type through the file, what the file looks
// like, damaged files, import and export, and several processes and threads
// writing at once.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/atomic_file.h"
#include "platform/testing/child_process.h"
#include "platform/win32/error.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/registry.h"

namespace {

// Short name so results of the Reg calls compare against one LONG constant.
constexpr LONG OK = ERROR_SUCCESS;

// Little-endian UTF-16 bytes as REG_SZ data holds them, with two zero bytes appended unless
// terminated is false. For example, u"1" gives 31 00 00 00, or 31 00 unterminated.
std::vector<BYTE> utf16(std::u16string_view text, bool terminated = true) {
  std::vector<BYTE> out;
  for (char16_t c : text) {
    out.push_back(static_cast<BYTE>(c & 0xFF));
    out.push_back(static_cast<BYTE>(c >> 8));
  }
  if (terminated) out.insert(out.end(), {0, 0});
  return out;
}

// One value: its name, its registry type and the exact bytes stored.
struct TypeCase {
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

// Values whose exact bytes must come back from the hive file.
std::vector<TypeCase> typeCases() {
  // Includes data that does not fit its type: unterminated, odd length, a lone surrogate, a 3-byte
  // DWORD and an unknown type. All must come back unchanged. The list order is also the
  // enumeration order checkTypes expects.
  return {
      {u"", REG_SZ, utf16(u"the default value")},
      {u"Path", REG_SZ, utf16(u"C:\\Program Files\\\"Korvale\"\\")},
      {u"CJK", REG_SZ, utf16(u"語音合成 \U0002000B")},
      {u"Controls", REG_SZ, utf16(u"line1\r\nline2\n\ttab\x01\x7F end")},
      {u"Empty", REG_SZ, utf16(u"")},
      {u"NoBytes", REG_SZ, {}},
      {u"Unterminated", REG_SZ, utf16(u"1", false)},
      {u"InnerZero", REG_SZ, utf16(std::u16string(u"a\0b", 3))},
      {u"LoneSurrogate", REG_SZ, utf16(std::u16string(u"x\xD800y"))},
      {u"OddLength", REG_SZ, {0x41}},
      {u"Expand", REG_EXPAND_SZ, utf16(u"%ProgramFiles%\\Korvale")},
      {u"Multi", REG_MULTI_SZ, utf16(std::u16string(u"one\0two\0語\0", 11))},
      {u"Binary", REG_BINARY, {0, 1, 0, 255, 0}},
      {u"EmptyBinary", REG_BINARY, {}},
      {u"LongBinary", REG_BINARY, std::vector<BYTE>(100, 0xA5)},
      {u"Dword", REG_DWORD, {0x1a, 0, 0, 0}},
      {u"ShortDword", REG_DWORD, {1, 2, 3}},
      {u"Qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
      {u"None", REG_NONE, {1, 2}},
      {u"OtherType", 0x1234, {9}},
      {u"name with \"quotes\" = and \\ backslash", REG_SZ, utf16(u"v")},
      {u"名字", REG_SZ, utf16(u"v")},
      {u"@", REG_SZ, utf16(u"not the default")},
      {u"line\nbreak", REG_DWORD, {0, 0, 0, 0}},
  };
}

const char16_t* const kTypesKey = u"Software\\Korvale\\Types";

// Returns how many values failed to set, or 1 if the key could not be made; it serves in-process
// and as a child's exit code.
int writeTypes() {
  HKEY key = nullptr;
  if (RegCreateKeyW(HKEY_CURRENT_USER, kTypesKey, &key) != OK) return 1;
  int failures = 0;
  for (const auto& c : typeCases())
    failures += RegSetValueExW(key, c.name.c_str(), 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())) != OK;
  RegCloseKey(key);
  return failures;
}

// Compares every value and the value order; prints what differs.
int checkTypes() {
  HKEY key = nullptr;
  // 100 separates a missing key from value mismatches, which count up from 1.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kTypesKey, 0, KEY_READ, &key) != OK) return 100;
  int failures = 0;
  const auto cases = typeCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // A buffer of exactly the stored size gives back the stored bytes.
    std::vector<BYTE> data(c.data.size() + 1);
    // size is both the buffer length passed in and the stored length passed back. The buffer is
    // one byte larger, so a write beyond the stored size would show up as a changed size.
    DWORD type = 0, size = static_cast<DWORD>(c.data.size());
    LONG rc = RegQueryValueExW(key, c.name.c_str(), nullptr, &type, data.data(), &size);
    // Trims to the length reported; empty data compares equal to an empty case vector.
    data.resize(size);
    char16_t name[64];
    DWORD nameSize = 64;
    // Reading value i by index checks that the values enumerate in the order they were written;
    // nameSize comes back without the terminator.
    LONG enumRc = RegEnumValueW(key, static_cast<DWORD>(i), name, &nameSize, nullptr, nullptr, nullptr, nullptr);
    if (rc != OK || type != c.type || data != c.data || enumRc != OK || std::u16string(name, nameSize) != c.name) {
      std::fprintf(stderr, "value %zu differs: rc %d type %u size %u\n", i, static_cast<int>(rc),
                   static_cast<unsigned>(type), static_cast<unsigned>(size));
      ++failures;
    }
  }
  DWORD count = 0;
  // Only the value count is asked for, so an extra value fails the check even when every listed
  // one matched.
  RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                   nullptr);
  if (count != cases.size()) ++failures;
  RegCloseKey(key);
  return failures;
}

// Child wrappers, so a fresh process can write or check the values purely through the hive file.
KV_TEST_CHILD(writeTypes) { return writeTypes(); }
KV_TEST_CHILD(checkTypes) { return checkTypes(); }

std::string readFile(const std::filesystem::path& path) {
  // A file that cannot be opened yields an empty string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The HKCU hive is one text file in the registry folder, which these tests read and write
// directly.
std::filesystem::path userHive() { return kv::win32::registryFolder() / "HKEY_CURRENT_USER.reg"; }

TEST(RegistryHive, EveryTypeComesBackFromTheFileInAnotherProcess) {
  // Written by this process and verified by a fresh child, which can only know the values from the
  // file.
  ASSERT_EQ(writeTypes(), 0);
  EXPECT_EQ(kvtest::runChild("checkTypes"), 0);
}

TEST(RegistryHive, ChangesOfAnotherProcessAreSeenByOneThatReadBefore) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Korvale", &key),
            OK);  // loads the hive here
  ASSERT_EQ(RegCloseKey(key), OK);
  // The child writes after this process has loaded the hive. The check must see the child's
  // values, not the state loaded earlier.
  ASSERT_EQ(kvtest::runChild("writeTypes"), 0);
  EXPECT_EQ(checkTypes(), 0);
}

TEST(RegistryHive, FileIsReadableRegeditText) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Korvale\\Look", &key), OK);
  struct Case {
    std::u16string name;
    DWORD type;
    std::vector<BYTE> data;
    std::string line;
  };
  const Case cases[] = {
      {u"", REG_SZ, utf16(u"x"), "@=\"x\""},
      {u"AppPath", REG_SZ, utf16(u"C:\\Program Files\\Korvale"), R"("AppPath"="C:\\Program Files\\Korvale")"},
      {u"Quote", REG_SZ, utf16(u"say \"hi\""), R"("Quote"="say \"hi\"")"},
      {u"Lines", REG_SZ, utf16(u"a\r\nb"), R"("Lines"="a\r\nb")"},
      {u"Bell", REG_SZ, utf16(u"\x07"), R"("Bell"="\u0007")"},
      {u"名字", REG_SZ, utf16(u"語音"), "\"名字\"=\"語音\""},
      {u"Count", REG_DWORD, {0x1a, 0, 0, 0}, "\"Count\"=dword:0000001a"},
      {u"RoleID", REG_SZ, utf16(u"1", false), "\"RoleID\"=hex(1):31,00"},
      {u"Blob", REG_BINARY, {0, 0xff}, "\"Blob\"=hex:00,ff"},
      {u"Exp", REG_EXPAND_SZ, utf16(u"%A%"), "\"Exp\"=hex(2):25,00,41,00,25,00,00,00"},
      {u"Quad", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}, "\"Quad\"=hex(b):01,00,00,00,00,00,00,00"},
  };
  for (const auto& c : cases)
    ASSERT_EQ(RegSetValueExW(key, c.name.c_str(), 0, c.type, c.data.data(), static_cast<DWORD>(c.data.size())), OK);
  RegCloseKey(key);
  const std::string text = readFile(userHive());
  EXPECT_TRUE(text.starts_with("Windows Registry Editor Version 5.00\n\n")) << text;
  EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Software\\Korvale\\Look]\n"), std::string::npos) << text;
  // Each expected line is searched with newlines on both sides, so it must be a whole line.
  for (const auto& c : cases) EXPECT_NE(text.find("\n" + c.line + "\n"), std::string::npos) << c.line << "\n" << text;
}

TEST(RegistryHive, DamagedLinesAreReportedAndEverythingElseKept) {
  const std::string damaged =
      "Windows Registry Editor Version 5.00\n"
      "\n"
      "[HKEY_CURRENT_USER\\Software\\Good]\n"
      "\"Before\"=\"kept\"\n"
      "\"Broken\"=\"no closing quote\n"
      "\"After\"=dword:00000002\n"
      "garbage line\n"
      "[HKEY_NOWHERE\\Lost]\n"
      "\"Lost\"=\"skipped with its key\"\n"
      "[HKEY_CURRENT_USER\\Software\\Later]\n"
      "\"Bad\"=hex:zz\n"
      "\"Fine\"=hex:01,02\n";
  std::filesystem::create_directories(kv::win32::registryFolder());
  std::ofstream(userHive(), std::ios::binary) << damaged;

  // Opening the key loads the file; load messages go to stderr as file:line.
  testing::internal::CaptureStderr();
  HKEY good = nullptr, later = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Good", 0, KEY_ALL_ACCESS, &good), OK);
  const std::string messages = testing::internal::GetCapturedStderr();
  for (int line : {5, 7, 8, 11})
    EXPECT_NE(messages.find("HKEY_CURRENT_USER.reg:" + std::to_string(line) + ":"), std::string::npos) << line << "\n"
                                                                                                       << messages;
  EXPECT_EQ(messages.find(".reg:9:"), std::string::npos) << messages;

  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Later", 0, KEY_READ, &later), OK);
  struct Case {
    HKEY key;
    const char16_t* name;
    LONG rc;
  };
  // Good lines around a damaged one keep their values, and the damaged values are absent.
  const Case cases[] = {{good, u"Before", OK},
                        {good, u"After", OK},
                        {later, u"Fine", OK},
                        {good, u"Broken", static_cast<LONG>(ERROR_FILE_NOT_FOUND)},
                        {later, u"Bad", static_cast<LONG>(ERROR_FILE_NOT_FOUND)}};
  for (const auto& c : cases)
    EXPECT_EQ(RegQueryValueExW(c.key, c.name, nullptr, nullptr, nullptr, nullptr), c.rc)
        << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));

  // The first write keeps the damaged file beside the new one.
  testing::internal::CaptureStderr();
  const DWORD v = 1;
  ASSERT_EQ(RegSetValueExW(good, u"New", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(".damaged"), std::string::npos);
  // The .damaged copy holds the original bytes unchanged.
  EXPECT_EQ(readFile(userHive().string() + ".damaged"), damaged);
  RegCloseKey(good);
  RegCloseKey(later);
}

// "\\k\\k..." `levels` deep.
std::string deepPath(int levels) {
  std::string path;
  for (int i = 0; i < levels; ++i) path += "\\k";
  return path;
}

TEST(RegistryHive, KeysBeyondTheBoundsAreLeftOutWhenTheHiveIsRead) {
  const std::string hive = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Deep" +
                           deepPath(510) + "]\n\"Kept\"=dword:00000001\n[HKEY_CURRENT_USER\\Software\\Deep" +
                           deepPath(511) + "]\n\"Lost\"=dword:00000002\n[HKEY_CURRENT_USER\\Software\\" +
                           std::string(256, 'n') + "]\n";
  std::filesystem::create_directories(kv::win32::registryFolder());
  std::ofstream(userHive(), std::ios::binary) << hive;

  testing::internal::CaptureStderr();
  std::u16string deepest = u"Software\\Deep";
  for (int i = 0; i < 510; ++i) deepest += u"\\k";  // 512 levels
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, deepest.c_str(), 0, KEY_ALL_ACCESS, &key), OK);
  const std::string messages = testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find(".reg:5: the key is more than 512 levels deep"), std::string::npos) << messages;
  EXPECT_NE(messages.find(".reg:7: a key name is longer than 255 characters"), std::string::npos) << messages;
  EXPECT_EQ(RegQueryValueExW(key, u"Kept", nullptr, nullptr, nullptr, nullptr), OK);
  HKEY sub = nullptr;
  // The 513th level was refused, so the deepest kept key has no subkey.
  EXPECT_EQ(RegOpenKeyExW(key, u"k", 0, KEY_READ, &sub), static_cast<LONG>(ERROR_FILE_NOT_FOUND));

  // The tree of 512 levels is written whole, and the refused lines are kept
  // in the damaged file's copy.
  testing::internal::CaptureStderr();
  const DWORD v = 1;
  ASSERT_EQ(RegSetValueExW(key, u"New", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK);
  // The messages of this write are drained and not checked.
  testing::internal::GetCapturedStderr();
  RegCloseKey(key);
  EXPECT_EQ(readFile(userHive().string() + ".damaged"), hive);
  const std::string written = readFile(userHive());
  // The kept key is written back with its old value followed by the new one.
  EXPECT_NE(written.find(deepPath(510) + "]\n\"Kept\"=dword:00000001\n\"New\"=dword:00000001\n"), std::string::npos);
  EXPECT_EQ(written.find(deepPath(511) + "]"), std::string::npos);
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Deep"), OK);
}

// A hive file that is no regular file, or larger than any hive may be, is
// refused at once (a folder, a device without end such as /dev/zero).
TEST(RegistryHive, HiveThatCannotBeAHiveIsRefused) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    LONG expected;
  };
  const Case cases[] = {
      {"folder", [](const auto& p) { std::filesystem::create_directory(p); }, static_cast<LONG>(ERROR_ACCESS_DENIED)},
      {"link to /dev/zero", [](const auto& p) { std::filesystem::create_symlink("/dev/zero", p); },
       static_cast<LONG>(ERROR_ACCESS_DENIED)},
      {"larger than 64 MB",
       [](const auto& p) {
         std::ofstream(p) << "Windows Registry Editor Version 5.00\n";
         // 64 << 20 is 67,108,864 bytes, the limit; one byte more must be refused with
         // ERROR_CANTREAD.
         std::filesystem::resize_file(p, (64u << 20) + 1);
       },
       static_cast<LONG>(ERROR_CANTREAD)},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(kv::win32::registryFolder());
    // remove_all clears whatever the previous case left, whether a folder or a link.
    std::filesystem::remove_all(userHive());
    c.make(userHive());
    testing::internal::CaptureStderr();
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key), c.expected) << c.what;
    const DWORD v = 1;
    // Writing fails as well, not only reading.
    EXPECT_NE(RegSetValueExW(HKEY_CURRENT_USER, u"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK)
        << c.what;
    // The message names the hive file.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("HKEY_CURRENT_USER.reg"), std::string::npos) << c.what;
    std::filesystem::remove_all(userHive());
  }
}

// A change that would make the hive file larger than the reader takes is
// refused; the file keeps what it had.
TEST(RegistryHive, HiveNeverGrowsBeyondWhatCanBeReadBack) {
  const DWORD v = 1;
  ASSERT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"Small", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK);
  const std::string before = readFile(userHive());
  const std::vector<BYTE> big(21u << 20, 0x5A);  // some 66 MB as hex text
  testing::internal::CaptureStderr();
  // The change is refused with ERROR_NOT_ENOUGH_QUOTA, and the file compare below finds the file
  // byte for byte as before.
  EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
            static_cast<LONG>(ERROR_NOT_ENOUGH_QUOTA));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("larger than"), std::string::npos);
  EXPECT_EQ(readFile(userHive()), before);
  EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"Big", nullptr, nullptr, nullptr, nullptr),
            static_cast<LONG>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"Small", nullptr, nullptr, nullptr, nullptr), OK);
}

// A writer killed half-way leaves a temporary file beside the hive; the next
// writer removes it.
KV_TEST_CHILD(dieWhileWritingTheHive) {
  kv::AtomicFile file;
  // The child kills itself after writing but before any commit, so the temporary file stays.
  if (!file.open(args.at(0)) || !file.write(std::string(100000, 'x'))) return 1;
  ::kill(::getpid(), SIGKILL);
  return 0;
}

TEST(RegistryHive, TemporaryFileOfAKilledWriterIsRemovedByTheNextWriter) {
  const DWORD v = 1;
  ASSERT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"a", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK);
  ASSERT_EQ(kvtest::runChild("dieWhileWritingTheHive", {userHive().string()}), 128 + SIGKILL);
  // One of the naming of earlier versions, left by a process that is gone.
  const pid_t gone = kvtest::spawnChild("dieWhileWritingTheHive", {"/no/such/folder/x"});
  kvtest::waitChild(gone);
  std::ofstream(userHive().string() + ".tmp-" + std::to_string(gone) + "-0") << "partial";
  auto temporaries = [] {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(kv::win32::registryFolder())) {
      const std::string name = e.path().filename().string();
      // Both naming forms are counted.
      count += name.find(".kvtmp-") != std::string::npos || name.find(".reg.tmp-") != std::string::npos;
    }
    return count;
  };
  // One from the killed writer and the one made by hand.
  EXPECT_EQ(temporaries(), 2);
  ASSERT_EQ(RegSetValueExW(HKEY_CURRENT_USER, u"b", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), 4), OK);
  // The next successful write removes both.
  EXPECT_EQ(temporaries(), 0);
}

TEST(RegistryScript, ImportAppliesKeysValuesAndDeletionsAndExportWritesThemBack) {
  const std::string script =
      "Windows Registry Editor Version 5.00\r\n"
      "\r\n"
      "; the installer's keys\r\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Sonaline V3\\Path]\r\n"
      "\"App\"=\"C:\\\\Program Files\\\\Korvale\"\r\n"
      "\r\n"
      "[HKEY_CLASSES_ROOT\\Talkcore4.RVTTS_Sonaline\\CurVer]\r\n"
      "@=\"Talkcore4.RVTTS_Sonaline.1\"\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\r\n"
      "\"Status\"=dword:b00\r\n"
      "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
      "\"Blob\"=hex:00,01,\\\r\n"
      "  02,03\r\n"
      "\"Gone\"=\"soon\"\r\n"
      "\"Gone\"=-\r\n"
      "\r\n"
      "[HKEY_CURRENT_USER\\Software\\Korvale\\Old]\r\n"
      "\"x\"=\"y\"\r\n"
      "[-HKEY_CURRENT_USER\\Software\\Korvale\\Old]\r\n";
  std::string error;
  // The script uses CRLF, a ';' comment and a value wrapped with a trailing backslash. It also has
  // a value set and then deleted with =-, and a key deleted with [-...].
  ASSERT_TRUE(kv::win32::importRegistryText(script, &error)) << error;

  struct Case {
    const char* key;
    std::string text;
  };
  // Keys are found ignoring case and by short roots such as HKCU, but exported in their stored
  // spelling. Parent keys appear as empty sections, and dword:b00 comes back padded to eight
  // digits.
  const Case cases[] = {
      {"HKCU\\software\\KORVALE",
       "Windows Registry Editor Version 5.00\n\n"
       "[HKEY_CURRENT_USER\\Software\\Korvale]\n\n"
       "[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n"
       "\"Status\"=dword:00000b00\n"
       "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"
       "\"Blob\"=hex:00,01,02,03\n\n"},
      {"HKEY_CLASSES_ROOT\\talkcore4.rvtts_sonaline",
       "Windows Registry Editor Version 5.00\n\n"
       "[HKEY_CLASSES_ROOT\\Talkcore4.RVTTS_Sonaline]\n\n"
       "[HKEY_CLASSES_ROOT\\Talkcore4.RVTTS_Sonaline\\CurVer]\n"
       "@=\"Talkcore4.RVTTS_Sonaline.1\"\n\n"},
      {"HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Sonaline V3\\Path",
       "Windows Registry Editor Version 5.00\n\n"
       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvale\\Sonaline V3\\Path]\n"
       "\"App\"=\"C:\\\\Program Files\\\\Korvale\"\n\n"},
  };
  for (const auto& c : cases) {
    auto text = kv::win32::exportRegistryKey(c.key, &error);
    ASSERT_TRUE(text) << c.key << ": " << error;
    EXPECT_EQ(*text, c.text) << c.key;
  }
  // The key deleted by the script is not found.
  EXPECT_FALSE(kv::win32::exportRegistryKey("HKCU\\Software\\Korvale\\Old", &error));
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
}

TEST(RegistryScript, ExportedKeyImportsBackExactly) {
  ASSERT_EQ(writeTypes(), 0);
  std::string error;
  auto text = kv::win32::exportRegistryKey("HKEY_CURRENT_USER\\Software\\Korvale", &error);
  ASSERT_TRUE(text) << error;
  ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, u"Software\\Korvale"), OK);
  ASSERT_TRUE(kv::win32::importRegistryText(*text, &error)) << error;
  EXPECT_EQ(checkTypes(), 0);
  // A second export must match the first byte for byte, value order included.
  EXPECT_EQ(kv::win32::exportRegistryKey("HKEY_CURRENT_USER\\Software\\Korvale", &error), text);
}

TEST(RegistryScript, RefusesMalformedScriptWithItsLineAndAppliesNothing) {
  struct Case {
    const char* lines;  // from line 4 on
    int errorLine;
  };
  const Case cases[] = {
      {"\"x\"=\"unterminated", 4},
      {"\"x\"=\"bad \\q escape\"", 4},
      {"\"x\"=\"\\u12G4\"", 4},
      {"\"x\"=\"\xff\xfe\"", 4},
      {"\"x\"=\"a\" trailing", 4},
      {"\"x\"=dword:123456789", 4},
      {"\"x\"=hex:1,2,300", 4},
      {"\"x\"=hex(zz):00", 4},
      {"\"x\"=hex:01,02,", 4},
      {"\"x\"=hex:01,\\", 4},
      {"\"x\"", 4},
      {"just text", 4},
      {"[HKEY_NOWHERE\\Key]", 4},
      {"[HKEY_CURRENT_USER\\Software\\Unclosed", 4},
      {"[HKEY_USERS\\.DEFAULT]", 4},
      {"[-HKEY_CURRENT_USER]", 4},
      {"[-HKEY_CURRENT_USER\\Software\\X]\n\"x\"=\"after a deleted key\"", 5},
  };
  for (const auto& c : cases) {
    std::string script =
        "Windows Registry Editor Version "
        "5.00\n[HKEY_CURRENT_USER\\Software\\Applied]\n\"ok\"=\"1\"\n";
    script += c.lines;
    std::string error;
    EXPECT_FALSE(kv::win32::importRegistryText(script, &error)) << c.lines;
    EXPECT_NE(error.find("registry script:" + std::to_string(c.errorLine) + ":"), std::string::npos)
        << c.lines << " -> " << error;
    HKEY applied = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Applied", 0, KEY_READ, &applied),
              static_cast<LONG>(ERROR_FILE_NOT_FOUND))
        << c.lines;
  }
  std::string error;
  EXPECT_FALSE(kv::win32::importRegistryText("[HKEY_CURRENT_USER\\Software\\A]\n", &error));
  EXPECT_NE(error.find(":1:"), std::string::npos) << error;
}

TEST(RegistryScript, ImportsRegeditUtf16FileWithWrappedLines) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Software\\Exported]\r\n"
      u"\"Path\"=hex(2):25,00,41,00,\\\r\n"
      u"  25,00,00,00\r\n"
      u"\"語\"=\"音\"\r\n";
  // FF FE marks little-endian UTF-16, and each unit follows low byte first.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  const auto file = std::filesystem::path(kvtest::machineRoot()) / "exported.reg";
  std::ofstream(file, std::ios::binary) << bytes;
  std::string error;
  ASSERT_TRUE(kv::win32::importRegistryFile(file, &error)) << error;

  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Exported", 0, KEY_READ, &key), OK);
  char16_t value[16];
  DWORD type = 0, size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(key, u"Path", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), OK);
  EXPECT_EQ(type, REG_EXPAND_SZ);
  EXPECT_EQ(std::u16string(value), u"%A%");
  size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(key, u"語", nullptr, &type, reinterpret_cast<BYTE*>(value), &size), OK);
  EXPECT_EQ(std::u16string(value), u"音");
  RegCloseKey(key);

  // A missing file fails, with its path in the message.
  EXPECT_FALSE(kv::win32::importRegistryFile(file.string() + ".missing", &error));
  EXPECT_NE(error.find(".missing"), std::string::npos) << error;
}

KV_TEST_CHILD(write500) {
  // The prefix is ASCII, so widening each char gives its UTF-16 name.
  const std::u16string prefix(args.at(0).begin(), args.at(0).end());
  int failures = 0;
  for (DWORD i = 0; i < 500; ++i) {
    // Open and close each time, as the suite's settings classes do.
    HKEY key = nullptr;
    if (RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Race", &key) != OK) {
      ++failures;
      continue;
    }
    std::u16string full = prefix;
    for (char c : std::to_string(i)) full += static_cast<char16_t>(c);
    // The stored value is i, so countValues can tell a lost or wrong write.
    failures += RegSetValueExW(key, full.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4) != OK;
    RegCloseKey(key);
  }
  return failures == 0 ? 0 : 1;
}

// Counts the names prefix + i, for i below each, whose DWORD equals i; returns -1 if the key is
// missing.
int countValues(const char16_t* path, const std::vector<std::string>& prefixes, DWORD each) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != OK) return -1;
  int found = 0;
  for (const auto& p : prefixes) {
    for (DWORD i = 0; i < each; ++i) {
      std::u16string name(p.begin(), p.end());
      for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
      DWORD value = 0, size = 4;
      if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) == OK &&
          value == i)
        ++found;
    }
  }
  RegCloseKey(key);
  return found;
}

TEST(RegistryConcurrency, TwoProcessesWriting500ValuesEachLoseNone) {
  const pid_t a = kvtest::spawnChild("write500", {"A"});
  const pid_t b = kvtest::spawnChild("write500", {"B"});
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  EXPECT_EQ(kvtest::waitChild(a), 0);
  EXPECT_EQ(kvtest::waitChild(b), 0);
  // Two writers of 500 values each must give 1000 values.
  EXPECT_EQ(countValues(u"Software\\Race", {"A", "B"}, 500), 1000);
}

TEST(RegistryConcurrency, ThreadsWritingAtOnceLoseNone) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (DWORD i = 0; i < 100; ++i) {
        HKEY key = nullptr;
        if (RegCreateKeyW(HKEY_CURRENT_USER, u"Software\\Threads", &key) != OK) continue;
        // Thread t uses the letter 'T' + t (T, U, V, W), so no two threads share a name.
        std::u16string name(1, static_cast<char16_t>(u'T' + t));
        for (char c : std::to_string(i)) name += static_cast<char16_t>(c);
        // The result is not checked here; the count afterwards finds any lost write.
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&i), 4);
        RegCloseKey(key);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(countValues(u"Software\\Threads", {"T", "U", "V", "W"}, 100), 400);
}

}  // namespace
