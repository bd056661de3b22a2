/*
 * Exercises the private-profile functions on files that live on the host filesystem, reached
 * through Windows-style paths that hostPath maps to host locations. Before each test the fixture
 * rewrites kSample. Tests then read through a path in another letter case, so lookups must ignore
 * case. read() fills its buffer with '#' first, so any unit the call did not write stays visible.
 * The cases cover parsing rules, number reads, list and truncation forms, ANSI, UTF-16 and UTF-8
 * files, where edits land, refused writes, files that are no regular file, and two child processes
 * writing one file at once.
 */
#include "platform/win32/ini.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"

namespace fs = std::filesystem;
using kv::win32::toUtf8;

namespace {

// Binary mode returns the bytes exactly as stored, so CR/LF pairs and encoding marks can be
// compared byte for byte.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The temporary stream is flushed and closed at the end of the statement, so the file is complete
// before the next profile call opens it; binary mode keeps "\r\n" as two bytes.
void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Builds the bytes of a UTF-16 file: two marker bytes, then each code unit low byte first, e.g.
// u"A" (0x0041) adds 0x41 then 0x00.
std::string utf16le(std::u16string_view text) {
  std::string out = "\xFF\xFE";
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

// CRLF sample holding a comment line, a value padded with spaces, double- and single-quoted
// values, an empty value, numbers, digits followed by letters, and a blank line before the second
// section; write tests derive their expected file by editing this string.
const char* const kSample =
    "; settings of the test\r\n"
    "[General]\r\n"
    "Name = Korvale  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Single='x'\r\n"
    "Empty=\r\n"
    "Number=42\r\n"
    "Neg=-5\r\n"
    "Junk=12abc\r\n"
    "\r\n"
    "[Other]\r\n"
    "key=v\r\n";

class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = kv::win32::hostPath(u"C:\\ProgramData\\IniTest\\t.ini");
    fs::create_directories(host.parent_path());
    writeAll(host, kSample);
  }
  // The returned string is cut at the count the call reports, so it excludes the terminator but
  // keeps embedded nulls of list results; the raw count also goes to `returned` when given.
  std::u16string read(const char16_t* section, const char16_t* key, const char16_t* def, DWORD size = 256,
                      DWORD* returned = nullptr) {
    std::u16string buffer(size, u'#');
    DWORD n = GetPrivateProfileStringW(section, key, def, buffer.data(), size, file);
    if (returned) *returned = n;
    return buffer.substr(0, n);
  }

  // Spelled in a different case from the path SetUp wrote, so every test also checks that paths
  // match without regard to case.
  const char16_t* file = u"c:\\programdata\\initest\\T.INI";
  fs::path host;
};

TEST_F(IniTest, ReadsValuesWithWindowsRules) {
  struct Case {
    const char16_t* section;
    const char16_t* key;
    const char16_t* def;
    std::u16string expected;
  } cases[] = {
      {u"General", u"Name", u"d", u"Korvale"},
      {u"GENERAL", u"name", u"d", u"Korvale"},
      {u" General ", u"Name", u"d", u"Korvale"},
      {u"General", u"Quoted", u"d", u"  spaced  "},
      {u"General", u"Single", u"d", u"x"},
      {u"General", u"Empty", u"d", u""},
      {u"General", u"Missing", u"def", u"def"},
      {u"General", u"Missing", u"def   ", u"def"},
      {u"General", u"Missing", nullptr, u""},
      {u"Nowhere", u"Name", u"def", u"def"},
      {u"Other", u"KEY", u"d", u"v"},
      {u"General", u"; settings of the test", u"d", u"d"},  // a comment is no key
  };
  // Each case also checks that the count excludes the terminator, e.g. the padded Name line yields
  // its 7-character value with the spaces around '=' and at the end dropped, and count 7.
  for (const auto& tc : cases) {
    SCOPED_TRACE(toUtf8(tc.section) + "/" + toUtf8(tc.key));
    DWORD n = 0;
    EXPECT_EQ(read(tc.section, tc.key, tc.def, 256, &n), tc.expected);
    EXPECT_EQ(n, tc.expected.size());
  }
  WCHAR buffer[16];
  // A file that does not exist reads like a missing key: the 3-character default comes back, count
  // 3.
  EXPECT_EQ(GetPrivateProfileStringW(u"General", u"Name", u"def", buffer, 16, u"C:\\ProgramData\\none.ini"), 3u);
  EXPECT_EQ(std::u16string(buffer), u"def");
}

TEST_F(IniTest, ReadsNumbers) {
  struct Case {
    const char16_t* key;
    INT def;
    UINT expected;
  } cases[] = {
      {u"Number", 7, 42}, {u"Neg", 7, static_cast<UINT>(-5)},      {u"Junk", 7, 12}, {u"Name", 7, 0},
      {u"Empty", 7, 7},   {u"Missing", -1, static_cast<UINT>(-1)},
  };
  // Numbers come from leading digits only: "12abc" gives 12, a non-numeric value gives 0, an empty
  // value gives the default, and negative values come back as their UINT wrap-around (static_cast
  // of -5 or -1).
  for (const auto& tc : cases) {
    SCOPED_TRACE(toUtf8(tc.key));
    EXPECT_EQ(GetPrivateProfileIntW(u"General", tc.key, tc.def, file), tc.expected);
  }
  // The ANSI form reaches the same file with a lowercase section and an uppercase key.
  EXPECT_EQ(GetPrivateProfileIntA("general", "NUMBER", 0, "C:\\ProgramData\\IniTest\\t.ini"), 42u);
}

TEST_F(IniTest, ListsAndTruncatesLikeWindows) {
  DWORD n = 0;
  // A null section lists section names, each ending in a null: 7 + 1 + 5 + 1 = 14 units, which is
  // also the returned count.
  EXPECT_EQ(read(nullptr, nullptr, nullptr, 256, &n), std::u16string(u"General\0Other\0", 14));
  EXPECT_EQ(n, 14u);
  // A null key lists the section's keys in file order, skipping the comment and blank lines: 5 + 7
  // + 7 + 6 + 7 + 4 + 5 = 41 units.
  EXPECT_EQ(read(u"general", nullptr, nullptr),
            std::u16string(u"Name\0Quoted\0Single\0Empty\0Number\0Neg\0Junk\0", 41));
  EXPECT_EQ(read(u"Nowhere", nullptr, nullptr), u"");

  // A value that does not fit: size - 1 units and a terminator.
  std::u16string buffer(8, u'#');
  // Buffer size 4: only size - 1 = 3 units of the value fit, then a terminator; returns 3, and
  // index 4 still holds '#'.
  EXPECT_EQ(GetPrivateProfileStringW(u"General", u"Name", u"", buffer.data(), 4, file), 3u);
  EXPECT_EQ(buffer.substr(0, 5), std::u16string(u"Kor\0#", 5));
  // A list that does not fit: size - 2 units and two terminators.
  buffer.assign(12, u'#');
  // Buffer size 10: size - 2 = 8 units ("General" and its null) and then two nulls at indexes 8
  // and 9; returns 8, index 10 stays '#'.
  EXPECT_EQ(GetPrivateProfileSectionNamesW(buffer.data(), 10, file), 8u);
  EXPECT_EQ(buffer.substr(0, 11), std::u16string(u"General\0\0\0#", 11));
  // A zero-size buffer gets nothing and the count is 0.
  EXPECT_EQ(GetPrivateProfileStringW(u"General", u"Name", u"", buffer.data(), 0, file), 0u);
}

TEST_F(IniTest, AnsiFormsUseCodePage950) {
  // Big5 text in an ANSI file: the W form decodes it, the A form keeps bytes.
  const std::string big5 = kv::win32::toMultiByte(u"語音合成", CP_ACP);
  // Replaces the sample with an ANSI-encoded file whose value is 4 characters of 2 bytes each.
  writeAll(host, "[TTS]\r\nVoice=" + big5 + "\r\n");
  EXPECT_EQ(read(u"TTS", u"Voice", u""), u"語音合成");
  char buffer[255];
  // The A form copies the stored bytes unchanged: 4 characters × 2 bytes = 8.
  EXPECT_EQ(GetPrivateProfileStringA("TTS", "Voice", "", buffer, 255, "C:\\ProgramData\\IniTest\\t.ini"), 8u);
  EXPECT_EQ(std::string(buffer), big5);
  // A cut never splits a double-byte character: 4 bytes hold one character
  // and a half, so one character comes back.
  EXPECT_EQ(GetPrivateProfileStringA("TTS", "Voice", "", buffer, 4, "C:\\ProgramData\\IniTest\\t.ini"), 2u);
  EXPECT_EQ(std::string(buffer), big5.substr(0, 2));

  // Writing through the A form keeps the file ANSI and replaces only the value after '='.
  ASSERT_TRUE(WritePrivateProfileStringA("TTS", "Voice", kv::win32::toMultiByte(u"國語").c_str(),
                                         "C:\\ProgramData\\IniTest\\t.ini"));
  EXPECT_EQ(readAll(host), "[TTS]\r\nVoice=" + kv::win32::toMultiByte(u"國語") + "\r\n");
}

TEST_F(IniTest, WritesChangeOnlyTheirLines) {
  struct Case {
    const char* name;
    const char16_t* section;
    const char16_t* key;
    const char16_t* value;
    std::string before;
    std::string after;
  } cases[] = {
      {"replace", u"general", u"NAME", u"New", "Name = Korvale  \r\n", "Name=New\r\n"},
      {"add key", u"Other", u"Added", u"1", "key=v\r\n", "key=v\r\nAdded=1\r\n"},
      {"add before blank", u"General", u"Added", u"1", "Junk=12abc\r\n\r\n", "Junk=12abc\r\nAdded=1\r\n\r\n"},
      {"new section", u"Third", u"k", u"3", "key=v\r\n", "key=v\r\n[Third]\r\nk=3\r\n"},
      {"delete key", u"General", u"quoted", nullptr, "Quoted=\"  spaced  \"\r\n", ""},
      {"delete section", u"OTHER", nullptr, nullptr, "[Other]\r\nkey=v\r\n", ""},
  };
  // Each case starts from a fresh sample and expects exactly `before` turned into `after`.
  // Replacing keeps the line's own key spelling but drops its padding. A new key goes after the
  // section's last key, ahead of a trailing blank line. A new section goes at the end of the file.
  // Deleting removes whole lines.
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    writeAll(host, kSample);
    ASSERT_TRUE(WritePrivateProfileStringW(tc.section, tc.key, tc.value, file));
    std::string expected = kSample;
    const size_t at = expected.find(tc.before);
    ASSERT_NE(at, std::string::npos);
    // Any byte changed outside the edited span makes the comparison fail.
    expected.replace(at, tc.before.size(), tc.after);
    EXPECT_EQ(readAll(host), expected);
  }
  // Nothing to delete leaves the file as it was.
  writeAll(host, kSample);
  // Deleting a key or a section that is not there still reports success, and the file stays
  // byte-identical.
  EXPECT_TRUE(WritePrivateProfileStringW(u"General", u"Missing", nullptr, file));
  EXPECT_TRUE(WritePrivateProfileStringW(u"Missing", nullptr, nullptr, file));
  EXPECT_EQ(readAll(host), kSample);
}

TEST_F(IniTest, KeepsUtf16AndUtf8Files) {
  writeAll(host, utf16le(u"[語音]\r\n名稱=中文\r\n"));
  EXPECT_EQ(read(u"語音", u"名稱", u""), u"中文");
  ASSERT_TRUE(WritePrivateProfileStringW(u"語音", u"速度", u"快", file));
  // The write keeps the file UTF-16 with CRLF, appending the new key after the last one in the
  // section.
  EXPECT_EQ(readAll(host), utf16le(u"[語音]\r\n名稱=中文\r\n速度=快\r\n"));

  // A UTF-8 file with LF line ends.
  writeAll(host, "\xEF\xBB\xBF[A]\nk=\xE4\xB8\xAD\n");  // UTF-8, LF line ends
  EXPECT_EQ(read(u"A", u"k", u""), u"中");
  ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"k2", u"é", file));
  // The added line follows the file's own style: LF ending and UTF-8 bytes for the value.
  EXPECT_EQ(readAll(host), "\xEF\xBB\xBF[A]\nk=\xE4\xB8\xAD\nk2=\xC3\xA9\n");
}

TEST_F(IniTest, NewFilesAreAnsiUnlessTheTextNeedsUnicode) {
  const char16_t* ansiFile = u"C:\\ProgramData\\IniTest\\new.ini";
  // A new file whose text fits the ANSI code page is written as ANSI with CRLF line ends.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"中文", ansiFile));
  EXPECT_EQ(readAll(kv::win32::hostPath(ansiFile)), "[S]\r\nk=" + kv::win32::toMultiByte(u"中文") + "\r\n");

  // An emoji has no Big5 code: the file turns UTF-16 rather than store '?'.
  ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"e", u"\U0001F600", ansiFile));
  // The whole file, including the earlier ANSI line, is rewritten as UTF-16 once the new value
  // cannot be stored in the ANSI code page.
  EXPECT_EQ(readAll(kv::win32::hostPath(ansiFile)), utf16le(u"[S]\r\nk=中文\r\ne=\U0001F600\r\n"));
  WCHAR buffer[8];
  // The character lies outside the 16-bit range, so it takes two UTF-16 units and the count is 2.
  EXPECT_EQ(GetPrivateProfileStringW(u"S", u"e", u"", buffer, 8, ansiFile), 2u);
  EXPECT_EQ(std::u16string(buffer), u"\U0001F600");
}

TEST_F(IniTest, BareFileNameLivesInTheWindowsFolder) {
  // A name without a folder is placed in C:\Windows.
  ASSERT_TRUE(WritePrivateProfileStringW(u"Check", u"Date", u"2024-01-02", u"KV_CheckUpdate.ini"));
  EXPECT_EQ(readAll(kv::win32::hostPath(u"C:\\Windows\\KV_CheckUpdate.ini")), "[Check]\r\nDate=2024-01-02\r\n");
  WCHAR buffer[32];
  // The bare name is matched without regard to case; the count is the value's 10 characters.
  EXPECT_EQ(GetPrivateProfileStringW(u"check", u"date", u"", buffer, 32, u"kv_checkupdate.ini"), 10u);
}

TEST_F(IniTest, RefusesWritesThatWouldForgeEntries) {
  // A value with line breaks would add lines of its own, so the write is refused with
  // ERROR_INVALID_PARAMETER.
  EXPECT_FALSE(WritePrivateProfileStringW(u"General", u"Name", u"x\r\n[Evil]\r\nk=v", file));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // A key containing '=' and a section name containing a line break are refused the same way.
  EXPECT_FALSE(WritePrivateProfileStringW(u"General", u"a=b", u"x", file));
  EXPECT_FALSE(WritePrivateProfileStringW(u"Gen\neral", u"a", u"x", file));
  // None of the refused writes touched the file.
  EXPECT_EQ(readAll(host), kSample);

  // A missing folder is not created; the write fails with ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", u"C:\\ProgramData\\NoFolder\\x.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

// A folder or a device in the file's place is no INI file: reads give the
// default at once (never an endless read of /dev/zero), writes fail and
// leave it as it is.
TEST_F(IniTest, FileThatIsNoRegularFileReadsAsEmptyAndRefusesWrites) {
  struct Case {
    const char* what;
    const char16_t* file;
    void (*make)(const fs::path&);
    fs::file_type kept;
  };
  const Case cases[] = {
      {"folder", u"C:\\ProgramData\\IniTest\\folder.ini", [](const fs::path& p) { fs::create_directory(p); },
       fs::file_type::directory},
      {"link to /dev/zero", u"C:\\ProgramData\\IniTest\\zero.ini",
       [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, fs::file_type::symlink},
      {"larger than 32 MB", u"C:\\ProgramData\\IniTest\\huge.ini",
       [](const fs::path& p) {
         writeAll(p, "[S]\r\nk=v\r\n");
         // 32u << 20 is 33,554,432 bytes; one more byte puts the file just over the limit, so it
         // reads as empty even though it starts with a valid section.
         fs::resize_file(p, (32u << 20) + 1);
       },
       fs::file_type::regular},
  };
  for (const auto& c : cases) {
    const fs::path path = kv::win32::hostPath(c.file);
    c.make(path);
    WCHAR buffer[16];
    // The 4-character default comes back at once, count 4.
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"dflt", buffer, 16, c.file), 4u) << c.what;
    EXPECT_EQ(std::u16string(buffer), u"dflt") << c.what;
    EXPECT_FALSE(WritePrivateProfileStringW(u"S", u"k", u"v", c.file)) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << c.what;
    // symlink_status does not follow links, so this checks that the folder, the link or the
    // oversized file is still in place and of the same type.
    EXPECT_EQ(fs::symlink_status(path).type(), c.kept) << c.what;
  }
}

// Child process body: args[0] is the Windows path and args[1] a key prefix. It writes keys prefix0
// to prefix39, each set to "1", into section Shared. It exits with 1 at the first failed write so
// the parent sees the failure.
KV_TEST_CHILD(IniWriter) {
  const std::u16string file = kv::win32::fromUtf8(args.at(0));
  const std::u16string prefix = kv::win32::fromUtf8(args.at(1));
  for (int i = 0; i < 40; ++i) {
    const std::u16string key = prefix + kv::win32::fromUtf8(std::to_string(i));
    if (!WritePrivateProfileStringW(u"Shared", key.c_str(), u"1", file.c_str())) return 1;
  }
  return 0;
}

TEST_F(IniTest, ConcurrentWritersLoseNoKeys) {
  const std::string path = "C:\\ProgramData\\IniTest\\shared.ini";
  const pid_t a = kvtest::spawnChild("IniWriter", {path, "a"});
  const pid_t b = kvtest::spawnChild("IniWriter", {path, "b"});
  // Both children must finish every write before any key is checked.
  ASSERT_EQ(kvtest::waitChild(a), 0);
  ASSERT_EQ(kvtest::waitChild(b), 0);
  // All 80 keys must read back as 1; a key that reads as the default 0 shows that one writer's
  // rewrite dropped keys the other had added.
  for (const char* prefix : {"a", "b"}) {
    for (int i = 0; i < 40; ++i) {
      const std::string key = prefix + std::to_string(i);
      EXPECT_EQ(GetPrivateProfileIntA("Shared", key.c_str(), 0, path.c_str()), 1u) << key;
    }
  }
}

}  // namespace
