/*
 * Checks CTextFile and its UTF-16 and UTF-8 forms against real files in per-test folders. Open
 * inspects a file, and GetReader hands back the object that decodes it; that reader's ReadAll,
 * GetText and FileType give the text and its form. Writing goes through Create, the Write variants
 * and Close, or through SaveText or SaveTo in one call. Failures surface as KV_ERR codes and as
 * diagnostics under the "shared" component. An unreadable file also raises exactly one message
 * box. ReadAll is called on the reader that Open chose for the same path.
 */
#include "shared/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/message_box.h"
#include "shared/tests/test_files.h"

namespace {

using sharedtest::Bytes;
using sharedtest::readBytes;
using sharedtest::testFolder;
using sharedtest::u16;
using sharedtest::writeBytes;

// Holds the results of the open-then-read sequence together, so each case can check every step.
struct OpenedText {
  LONG openCode;
  int type;
  LONG readCode;
  std::u16string text;
};

// ReadAll and GetText are called on the reader Open chose, which stays the file itself when no
// other form is picked. The type is recorded before reading.
OpenedText openAndRead(const std::filesystem::path& path) {
  CTextFile file;
  OpenedText result{};
  result.openCode = file.Open(u16(path).c_str());
  CTextFile* reader = file.GetReader();
  result.type = reader->FileType();
  result.readCode = reader->ReadAll(u16(path).c_str());
  result.text = reader->GetText();
  return result;
}

TEST(TextFileTest, ChoosesTheReaderByTheByteOrderMark) {
  struct Case {
    const char* name;
    Bytes bytes;
    int type;
    std::u16string text;  // "?" when only the reader matters
  };
  // Type 1 is the 8-bit reader, 2 is UTF-16 and 3 is UTF-8, as the marked cases show. Files too
  // short for a mark, or without one, including the empty file, fall to type 1. Both zero-byte
  // cases stop the text at the zero.
  const Case cases[] = {
      {"utf16", {0xFF, 0xFE, 0x41, 0x00}, 2, u"A"},
      {"utf8", {0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, 'x'}, 3, u"中x"},
      {"big5", {0xA4, 0xA4, 0xA4, 0xE5}, 1, u"中文"},
      {"one-byte", {'a'}, 1, u"a"},
      {"two-bytes-ff", {0xFF, 'b'}, 1, u"?"},
      {"empty", {}, 1, u""},
      {"ansi-zero", {'a', 'b', 'c', 0x00, 'd'}, 1, u"abc"},  // the text ends at a zero byte
      {"utf16-zero", {0xFF, 0xFE, 'x', 0, 0, 0, 'y', 0}, 2, u"x"},
  };
  auto folder = testFolder("bom");
  for (const auto& c : cases) {
    auto path = folder / c.name;
    writeBytes(path, c.bytes);
    OpenedText got = openAndRead(path);
    EXPECT_EQ(got.openCode, 0) << c.name;
    EXPECT_EQ(got.type, c.type) << c.name;
    EXPECT_EQ(got.readCode, 0) << c.name;
    if (c.text != u"?") {
      EXPECT_EQ(got.text, c.text) << c.name;
    }
  }
}

TEST(TextFileTest, UnmarkedUtf16ReadsWholeNotAsOneCharacter) {
  struct Case {
    const char* name;
    Bytes bytes;
    std::u16string text;
  };
  // Unmarked UTF-16 still gets type 1. Its zero bytes must not end the text the way the zero byte
  // ends ansi-zero.
  const Case cases[] = {
      {"le", {'H', 0, 'i', 0, ' ', 0, 0x2D, 0x4E}, u"Hi 中"},
      {"be", {0, 'H', 0, 'i', 0x4E, 0x2D}, u"Hi中"},
  };
  auto folder = testFolder("unmarked");
  for (const auto& c : cases) {
    auto path = folder / c.name;
    writeBytes(path, c.bytes);
    OpenedText got = openAndRead(path);
    EXPECT_EQ(got.type, 1) << c.name;
    EXPECT_EQ(got.readCode, 0) << c.name;
    EXPECT_EQ(got.text, c.text) << c.name;
  }
}

// A missing file fails Open with KV_ERR_FILE_NOT_EXIST and leaves the file as its own reader. That
// reader's ReadAll fails the same way and leaves the text empty.
TEST(TextFileTest, MissingFileIsRefusedByOpenAndByRead) {
  auto path = testFolder("missing") / "nothing.txt";
  CTextFile file;
  EXPECT_EQ(file.Open(u16(path).c_str()), KV_ERR_FILE_NOT_EXIST);
  EXPECT_EQ(file.GetReader(), &file);
  EXPECT_EQ(file.ReadAll(u16(path).c_str()), KV_ERR_FILE_NOT_EXIST);
  EXPECT_EQ(file.GetText(), u"");
}

TEST(TextFileTest, SecondOpenOfAVanishedFileDoesNotReportSuccess) {
  auto folder = testFolder("second-open");
  auto path = folder / "gone.txt";
  writeBytes(path, {0xFF, 0xFE, 'a', 0});
  CTextFile file;
  ASSERT_EQ(file.Open(u16(path).c_str()), 0);
  std::filesystem::remove(path);  // gone between choosing the reader and reading
  CTextFile* reader = file.GetReader();
  EXPECT_EQ(reader->ReadAll(u16(path).c_str()), KV_ERR_FILE_NOT_EXIST);
  EXPECT_EQ(reader->GetText(), u"");

  // A bounded read of a missing file fails the same way.
  CTextFile other;
  // A bounded ReadWholeFile of a missing file returns an empty vector, and GetCode records the
  // reason.
  EXPECT_TRUE(other.ReadWholeFile(u16(path).c_str(), 16).empty());
  EXPECT_EQ(other.GetCode(), KV_ERR_FILE_NOT_EXIST);
}

// A folder, a device, a link to one and a FIFO are refused at once (none
// is read: /dev/zero would never end, a FIFO would wait for a writer), by
// Open and by each form's ReadAll, with the reason told.
TEST(TextFileTest, RefusesWhatIsNotARegularFile) {
  // Captures diagnostics of "shared" so each input's refusal, which contains the path followed by
  // ": is ", can be checked and then cleared with take.
  sharedtest::DiagnosticsOf diagnostics("shared");
  auto folder = testFolder("not-files");
  for (const auto& input : sharedtest::notRegularFiles(folder)) {
    SCOPED_TRACE(input.name);
    const std::u16string path = u16(input.path);
    CTextFile file;
    EXPECT_EQ(file.Open(path.c_str()), KV_ERR_FILE_NOT_EXIST);
    EXPECT_EQ(file.GetReader(), &file);
    CUnicodeTextFile utf16;
    CUtf8TextFile utf8;
    // The UTF-16 and UTF-8 forms are constructed directly, without Open, so their own ReadAll must
    // refuse these inputs too.
    for (CTextFile* reader :
         {static_cast<CTextFile*>(&file), static_cast<CTextFile*>(&utf16), static_cast<CTextFile*>(&utf8)}) {
      EXPECT_EQ(reader->ReadAll(path.c_str()), KV_ERR_FILE_NOT_EXIST);
      EXPECT_EQ(reader->GetText(), u"");
    }
    const std::string told = diagnostics.take();
    EXPECT_NE(told.find(input.path.string() + ": is "), std::string::npos) << told;
  }
}

// Texts end at 1,048,500 characters: a file of exactly that many is read
// (the widest form, UTF-8 with three bytes a character), one character more
// is refused in any form, and so is a file larger than any such text
// without being read.
TEST(TextFileTest, TextsEndAtTheSuitesLimit) {
  constexpr size_t kLimit = 1048500;
  struct Case {
    const char* name;
    std::string bytes;
    LONG code;
  };
  std::string utf8AtLimit = "\xEF\xBB\xBF";
  for (size_t i = 0; i < kLimit; ++i) utf8AtLimit += "\xE4\xB8\xAD";  // U+4E2D
  std::string big5Over;
  for (size_t i = 0; i <= kLimit; ++i) big5Over += "\xA4\xA4";  // U+4E2D
  // UTF-8 at the limit is 3 + 3 × 1048500 bytes. Each over case holds kLimit + 1 characters: that
  // many single bytes, that many two-byte pairs, or that many two-byte units after the mark.
  const Case cases[] = {
      {"utf-8 at the limit", utf8AtLimit, 0},
      {"8-bit one over", std::string(kLimit + 1, 'a'), KV_ERR_OUT_OF_MEMORY},
      {"big5 one over", big5Over, KV_ERR_OUT_OF_MEMORY},
      {"utf-16 one over", "\xFF\xFE" + std::string(2 * (kLimit + 1), 'a'), KV_ERR_OUT_OF_MEMORY},
  };
  sharedtest::DiagnosticsOf diagnostics("shared");
  auto folder = testFolder("limit");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto path = folder / "text.txt";
    writeBytes(path, sharedtest::toBytes(c.bytes));
    OpenedText got = openAndRead(path);
    EXPECT_EQ(got.openCode, 0);
    EXPECT_EQ(got.readCode, c.code);
    // A successful read returns exactly kLimit characters, and a refused one leaves the text
    // empty. The limit message appears only when the read fails.
    EXPECT_EQ(got.text.size(), c.code == 0 ? kLimit : 0u);
    const std::string told = diagnostics.take();
    EXPECT_EQ(told.find("holds more than 1048500 characters") != std::string::npos, c.code != 0) << told;
  }

  auto huge = folder / "huge.txt";
  // A 2^32-byte hole takes no disk space. Open and ReadAll refuse it by size with the "too large
  // for a text" message, so it is never read.
  sharedtest::sparseFile(huge, 1ull << 32);
  CTextFile file;
  EXPECT_EQ(file.Open(u16(huge).c_str()), KV_ERR_OUT_OF_MEMORY);
  EXPECT_EQ(file.ReadAll(u16(huge).c_str()), KV_ERR_OUT_OF_MEMORY);
  EXPECT_NE(diagnostics.take().find("too large for a text"), std::string::npos);
}

TEST(TextFileTest, UnreadableFileShowsTheFileErrorBoxAndFails) {
  // The recorder counts message boxes instead of showing them; exactly one is expected for the
  // failed read.
  kv::win32::MessageBoxRecorder boxes;
  CTextFile file;
  // Opens, but reading its first bytes fails (EIO).
  EXPECT_EQ(file.Open(u"/proc/self/mem"), KV_ERR_CANT_OPEN);
  EXPECT_EQ(file.GetReader(), &file);
  EXPECT_EQ(boxes.count(), 1u);
}

TEST(TextFileTest, ReadWholeFileGivesBytesAndTwoZeroBytes) {
  auto path = testFolder("whole") / "raw.bin";
  writeBytes(path, {1, 2, 3});
  CTextFile file;
  // Whatever the limit, two zero bytes follow the data and GetLength counts only the data. With -1
  // all 3 bytes are read, and with 2 only the first two.
  auto bytes = file.ReadWholeFile(u16(path).c_str(), -1);
  EXPECT_EQ(file.GetLength(), 3u);
  EXPECT_EQ(bytes, (Bytes{1, 2, 3, 0, 0}));
  auto head = file.ReadWholeFile(u16(path).c_str(), 2);
  EXPECT_EQ(file.GetLength(), 2u);
  EXPECT_EQ(head, (Bytes{1, 2, 0, 0}));
}

TEST(TextFileTest, WritesEachEncodingWithItsMarkAndLineEnd) {
  struct Case {
    const char* name;
    std::unique_ptr<CTextFile> file;
    Bytes expected;
  };
  // Each form writes its mark first, none for the 8-bit form, and WriteLine ends with CR LF in
  // units of the form's width.
  Case cases[3] = {
      {"ansi", std::make_unique<CTextFile>(), {0xA4, 0xA4, 'A', '\r', '\n'}},
      {"utf16", std::make_unique<CUnicodeTextFile>(), {0xFF, 0xFE, 0x2D, 0x4E, 'A', 0, '\r', 0, '\n', 0}},
      {"utf8", std::make_unique<CUtf8TextFile>(), {0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, 'A', '\r', '\n'}},
  };
  auto folder = testFolder("write");
  for (auto& c : cases) {
    auto path = folder / c.name;
    ASSERT_EQ(c.file->Create(u16(path).c_str()), 0) << c.name;
    EXPECT_EQ(c.file->WriteLine(u"中A"), 0) << c.name;
    EXPECT_EQ(c.file->Close(), 0) << c.name;
    EXPECT_EQ(readBytes(path), c.expected) << c.name;
  }
}

TEST(TextFileTest, UnicodeFileConvertsBig5BytesAndWritesNumbersLowByteFirst) {
  auto path = testFolder("numbers") / "n.txt";
  CUnicodeTextFile file;
  ASSERT_EQ(file.Create(u16(path).c_str()), 0);
  // The 8-bit bytes are converted to UTF-16 before writing. WriteInt16 and WriteInt32 emit the low
  // byte first, and the 3 keeps only three low bytes of the value. Write with a count of 2 writes
  // only "ab".
  file.Write("\xA4\xE5", -1);  // 文 in Big5
  file.WriteInt16(0x1234);
  file.WriteInt32(0x0A0B0C0D, 3);
  file.WriteByte(0x7F);
  file.Write(u"abc", 2);
  ASSERT_EQ(file.Close(), 0);
  EXPECT_EQ(readBytes(path), (Bytes{0xFF, 0xFE, 0x87, 0x65, 0x34, 0x12, 0x0D, 0x0C, 0x0B, 0x7F, 'a', 0, 'b', 0}));
}

TEST(TextFileTest, SaveTextReplacesTheFileAndRoundTrips) {
  auto folder = testFolder("save");
  auto path = folder / "t.txt";
  // The old, longer contents must be replaced entirely. The text must read back the same through
  // Open, and no temporary file may be left beside it.
  writeBytes(path, sharedtest::toBytes("old contents that are longer"));
  const std::u16string text = u"第一行\r\nsecond";
  CUtf8TextFile writer;
  EXPECT_EQ(writer.SaveText(u16(path), text), 0);
  EXPECT_EQ(openAndRead(path).text, text);
  EXPECT_TRUE(sharedtest::otherEntries(folder, "t.txt").empty());
}

TEST(TextFileTest, CreateInAMissingFolderFailsWithTheFormsCode) {
  auto path = testFolder("create-fail") / "no-such-folder" / "x.txt";
  CTextFile ansi;
  CUnicodeTextFile utf16;
  CUtf8TextFile utf8;
  // Creation failures differ by form: the 8-bit form reports KV_ERR_CANT_CREATE, while the UTF-16
  // form and UTF-8 SaveText report KV_ERR_CANT_WRITE. A Write after the failed Create also fails,
  // and no file appears.
  EXPECT_EQ(ansi.Create(u16(path).c_str()), KV_ERR_CANT_CREATE);
  EXPECT_EQ(utf16.Create(u16(path).c_str()), KV_ERR_CANT_WRITE);
  EXPECT_EQ(utf8.SaveText(u16(path).c_str(), u"x"), KV_ERR_CANT_WRITE);
  EXPECT_EQ(utf16.Write(u"x"), KV_ERR_CANT_WRITE);  // nothing is open
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TextFileTest, SaveToWritesTheTextThatWasRead) {
  auto folder = testFolder("save-to");
  auto source = folder / "in.txt";
  writeBytes(source, {0xFF, 0xFE, 'h', 0, 'i', 0});
  CTextFile file;
  ASSERT_EQ(file.Open(u16(source).c_str()), 0);
  CTextFile* reader = file.GetReader();
  ASSERT_EQ(reader->ReadAll(u16(source).c_str()), 0);
  auto copy = folder / "copy.txt";
  // SaveTo after ReadAll must reproduce the source bytes, mark included.
  EXPECT_EQ(reader->SaveTo(u16(copy).c_str()), 0);
  EXPECT_EQ(readBytes(copy), readBytes(source));
}

TEST(TextFileTest, WindowsPathsLandInTheMachineRoot) {
  CUnicodeTextFile file;
  // The drive path is mapped to the drive_c folder under the machine root.
  ASSERT_EQ(file.SaveText(u"C:\\ProgramData\\kv-text-test.txt", u"x"), 0);
  auto host = std::filesystem::path(kvtest::machineRoot()) / "drive_c" / "ProgramData" / "kv-text-test.txt";
  EXPECT_EQ(readBytes(host), (Bytes{0xFF, 0xFE, 'x', 0}));
}

}  // namespace
