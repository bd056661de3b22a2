/*
 * Tests the file-reading helpers. decodeByMark chooses UTF-16LE, UTF-16BE or UTF-8 from a leading
 * byte-order mark, otherwise decodes with the caller's code page, and reports which it used.
 * readTextFile reads a file and decodes it the same way. readWholeFile fills a byte string up to a
 * caller-given limit. Each returns a ReadError that tests false on success and otherwise carries a
 * code and a reason. Every test works in a "read" folder under the test machine root, created in
 * SetUp.
 */
#include "platform/win32/file_read.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>

#include "platform/testing/child_process.h"
#include "platform/win32/error.h"

namespace fs = std::filesystem;
using kv::win32::TextEncoding;

namespace {

class FileReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(kvtest::machineRoot()) / "read";
    fs::create_directories(folder);
  }
  // Writes the bytes to the named file, truncating any earlier content, and returns its path. The
  // decoding cases all reuse t.txt this way.
  fs::path file(const char* name, const std::string& bytes) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  fs::path folder;
};

TEST_F(FileReadTest, DecodesByMarkWithTheCallersFallback) {
  struct Case {
    const char* name;
    std::string bytes;
    UINT fallback;
    std::u16string text;
    TextEncoding encoding;
  } cases[] = {
      {"utf16le", std::string("\xFF\xFE\x60\x4F\x7D\x59", 6), CP_BIG5, u"你好", TextEncoding::Utf16Le},
      {"utf16be", std::string("\xFE\xFF\x4F\x60\x59\x7D", 6), CP_BIG5, u"你好", TextEncoding::Utf16Be},
      {"utf16 odd byte dropped", std::string("\xFF\xFE\x41\x00\x42", 5), CP_BIG5, u"A", TextEncoding::Utf16Le},
      {"utf8", "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD", CP_BIG5, u"你好", TextEncoding::Utf8},
      {"big5", "\xA7\x41\xA6\x6E", CP_BIG5, u"你好", TextEncoding::CodePage},
      {"unmarked utf8", "\xE4\xBD\xA0\xE5\xA5\xBD", CP_UTF8, u"你好", TextEncoding::CodePage},
      {"empty", "", CP_BIG5, u"", TextEncoding::CodePage},
      {"mark only", "\xFF\xFE", CP_BIG5, u"", TextEncoding::Utf16Le},
  };
  for (const Case& c : cases) {
    TextEncoding found{};
    // The mark is not part of the text, and with a mark the fallback is ignored. In the odd case,
    // 5 bytes give the 2-byte mark, one character "A", and a dropped stray byte. Unmarked UTF-8
    // reports CodePage because it came through the fallback.
    EXPECT_EQ(kv::win32::decodeByMark(c.bytes, c.fallback, &found), c.text) << c.name;
    EXPECT_EQ(found, c.encoding) << c.name;

    std::u16string text;
    EXPECT_FALSE(kv::win32::readTextFile(file("t.txt", c.bytes), c.fallback, text)) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST_F(FileReadTest, RefusesWhatIsNotARegularFile) {
  fs::create_directories(folder / "dir");
  ::mkfifo((folder / "fifo").c_str(), 0600);
  fs::create_symlink("/dev/zero", folder / "zero-link");
  struct Case {
    fs::path path;
    DWORD code;
    const char* reason;
  } cases[] = {
      {folder / "dir", ERROR_ACCESS_DENIED, "is a folder"},
      {"/dev/zero", ERROR_ACCESS_DENIED, "is not a regular file"},
      {folder / "zero-link", ERROR_ACCESS_DENIED, "is not a regular file"},
      {folder / "fifo", ERROR_ACCESS_DENIED, "is not a regular file"},  // and does not wait for a writer
      {folder / "missing.txt", ERROR_FILE_NOT_FOUND, ""},
      {folder / "no" / "such.txt", ERROR_PATH_NOT_FOUND, ""},
  };
  for (const Case& c : cases) {
    // Pre-filled, so the test sees that every refusal also empties the output.
    std::string bytes = "left over";
    const kv::win32::ReadError error = kv::win32::readWholeFile(c.path, bytes, 1 << 20);
    EXPECT_EQ(error.code, c.code) << c.path;
    EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.reason;
    EXPECT_TRUE(bytes.empty());
  }
}

TEST_F(FileReadTest, LimitsAreTheCallers) {
  const fs::path path = file("ten.bin", "0123456789");
  std::string bytes;
  // The limit is inclusive: a 10-byte file is read with a limit of 10 and refused with 9.
  EXPECT_FALSE(kv::win32::readWholeFile(path, bytes, 10));
  EXPECT_EQ(bytes, "0123456789");
  const kv::win32::ReadError tooLarge = kv::win32::readWholeFile(path, bytes, 9);
  EXPECT_EQ(tooLarge.code, ERROR_FILE_TOO_LARGE);
  // A size refusal clears the output even though it still held the previous read.
  EXPECT_TRUE(bytes.empty());

  std::u16string text;
  EXPECT_FALSE(kv::win32::readTextFile(path, CP_BIG5, text, 10));
  EXPECT_EQ(kv::win32::readTextFile(path, CP_BIG5, text, 9).code, ERROR_FILE_TOO_LARGE);
  EXPECT_TRUE(text.empty());
}

}  // namespace
