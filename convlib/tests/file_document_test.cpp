// KVFile's documents: reading by byte-order mark, failures that must not look
// like empty texts, reading parts, appending, and writing the three
// encodings.
#include "convlib/file/file_document.h"

#include <gtest/gtest.h>

#include "convlib/file/kv_file.h"
#include "convlib/tests/convlib_fixture.h"
#include "shared/error_code.h"

namespace {

using convlibtest::hostPath;
using convlibtest::readBytes;
using convlibtest::writeBytes;

// One read case: the file's name stem, its raw bytes, the expected text and the encoding OpenFile
// must detect.
struct ReadCase {
  const char* name;
  std::string bytes;
  std::u16string text;
  CFileDocument::Encoding encoding;
};

TEST(FileDocument, ReadsEachEncodingByItsMark) {
  // Lengths are given where the bytes contain zeros. FF FE and FE FF both read as Utf16, EF BB BF
  // reads as Utf8, and bytes without a mark (a lone FF included) read as Ansi. A zero byte or zero
  // unit ends the text.
  const ReadCase cases[] = {
      {"utf16le", std::string("\xFF\xFE\x60\x4F\x7D\x59", 6), u"你好", CFileDocument::Encoding::Utf16},
      {"utf16be", std::string("\xFE\xFF\x4F\x60\x59\x7D", 6), u"你好", CFileDocument::Encoding::Utf16},
      {"utf8", "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD", u"你好", CFileDocument::Encoding::Utf8},
      {"big5", "\xA7\x41\xA6\x6E", u"你好", CFileDocument::Encoding::Ansi},
      {"letterA", std::string("\xFF\xFE\x41\x00", 4), u"A", CFileDocument::Encoding::Utf16},
      {"ffthenother", "\xFF\x41", u"\uF8F8A", CFileDocument::Encoding::Ansi},
      {"onebyte", "x", u"x", CFileDocument::Encoding::Ansi},
      {"empty", "", u"", CFileDocument::Encoding::Ansi},
      {"zerobyte", std::string("ab\0cd", 5), u"ab", CFileDocument::Encoding::Ansi},
      {"zerounit", std::string("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8), u"A", CFileDocument::Encoding::Utf16},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string windowsPath = std::string("C:\\texts\\") + c.name + ".txt";
    writeBytes(hostPath(windowsPath), c.bytes);
    CFileDocument document;
    // Widening byte by byte is enough because the path is ASCII.
    ASSERT_EQ(document.OpenFile(std::u16string(windowsPath.begin(), windowsPath.end())), 0);
    EXPECT_EQ(document.ReadBuf(), c.text);
    EXPECT_EQ(document.GetEncoding(), c.encoding);
  }
}

TEST(FileDocument, FailedOpensAreErrorsWithAnEmptyText) {
  std::filesystem::create_directories(hostPath("C:\\texts\\folder"));
  writeBytes(hostPath("C:\\texts\\good.txt"), "good");
  struct Case {
    std::u16string_view path;
    LONG code;
  };
  // The last path is 19 units with a zero before x. It must not be cut at the zero, because that
  // would find good.txt.
  const Case cases[] = {{u"C:\\texts\\missing.txt", KV_ERR_FILE_NOT_EXIST},
                        {u"C:\\texts\\folder", KV_ERR_CANT_OPEN},
                        {u"", KV_ERR_FILE_NOT_EXIST},
                        {std::u16string_view(u"C:\\texts\\good.txt\0x", 19), KV_ERR_FILE_NOT_EXIST}};
  // Opening good.txt first shows that a failed open drops the earlier text and encoding instead of
  // keeping them.
  for (const Case& c : cases) {
    CFileDocument document;
    ASSERT_EQ(document.OpenFile(u"C:\\texts\\good.txt"), 0);
    EXPECT_EQ(document.OpenFile(c.path), c.code);
    EXPECT_EQ(document.ReadBuf(), u"");
    EXPECT_EQ(document.GetEncoding(), CFileDocument::Encoding::Ansi);
    // Appending still works, but reports the failed open.
    EXPECT_FALSE(document.AppendBuf(u"more"));
    EXPECT_EQ(document.ReadBuf(), u"more");
  }
}

TEST(FileDocument, ReadsPartsAndAppends) {
  CFileDocument document;
  // Only the text before the embedded zero is appended, and AppendBufLn adds CRLF after its text.
  EXPECT_TRUE(document.AppendBuf(std::u16string_view(u"abc\0zzz", 7)));
  EXPECT_TRUE(document.AppendBufLn(u"def"));
  EXPECT_EQ(document.ReadBuf(), u"abcdef\r\n");
  struct Case {
    LONG length;
    std::u16string_view expected;
  };
  // ReadLen takes from the start: zero or negative lengths give nothing, and a length past the end
  // gives everything.
  for (const Case& c : {Case{3, u"abc"}, Case{-5, u""}, Case{0, u""}, Case{100, u"abcdef\r\n"}})
    EXPECT_EQ(document.ReadLen(c.length), c.expected);
}

TEST(FileDocument, WritesTheThreeEncodings) {
  CFileDocument document;
  document.AppendBuf(u"A你\u0E01");                                       // ก is not in Big5
  // Writing fails with KV_ERR_CANT_WRITE while the folder is missing, and the buffer is kept for
  // the later writes.
  ASSERT_EQ(document.ToUnicode(u"C:\\out\\u16.txt"), KV_ERR_CANT_WRITE);  // no such folder yet
  std::filesystem::create_directories(hostPath("C:\\out"));
  ASSERT_EQ(document.ToUnicode(u"C:\\out\\u16.txt"), 0);
  ASSERT_EQ(document.ToUTF8(u"C:\\out\\u8.txt"), 0);
  ASSERT_EQ(document.ToAscii(u"C:\\out\\big5.txt"), 0);
  // UTF-16 output is little-endian behind FF FE, UTF-8 output starts with EF BB BF, and ToAscii
  // writes ? for the character it cannot encode.
  EXPECT_EQ(readBytes(hostPath("C:\\out\\u16.txt")), std::string("\xFF\xFE\x41\x00\x60\x4F\x01\x0E", 8));
  EXPECT_EQ(readBytes(hostPath("C:\\out\\u8.txt")),
            "\xEF\xBB\xBF"
            "A\xE4\xBD\xA0\xE0\xB8\x81");
  EXPECT_EQ(readBytes(hostPath("C:\\out\\big5.txt")), "A\xA7\x41?");
  // ToAscii reports a missing folder as KV_ERR_CANT_CREATE, unlike the other two writers.
  EXPECT_EQ(document.ToAscii(u"C:\\nofolder\\x.txt"), KV_ERR_CANT_CREATE);
  EXPECT_EQ(document.ToUTF8(u""), KV_ERR_CANT_WRITE);
  EXPECT_EQ(document.ReadBuf(), u"A你\u0E01");
}

TEST(FileDocument, SaveFileWritesBackInTheEncodingRead) {
  writeBytes(hostPath("C:\\texts\\be.txt"), std::string("\xFE\xFF\x4F\x60", 4));
  CFileDocument document;
  EXPECT_NE(document.SaveFile(), 0);  // nothing opened: no name to write to
  ASSERT_EQ(document.OpenFile(u"C:\\texts\\be.txt"), 0);
  document.AppendBuf(u"!");
  ASSERT_EQ(document.SaveFile(), 0);
  // Big-endian input is saved as Utf16 again, but little-endian behind an FF FE mark.
  EXPECT_EQ(readBytes(hostPath("C:\\texts\\be.txt")), std::string("\xFF\xFE\x60\x4F\x21\x00", 6));
}

TEST(FileClass, BadHandleAnswersZero) {
  KVFile* object = nullptr;
  ASSERT_EQ(KVFile::createObject(&object), S_OK);
  // With all handles released, handle 0 names nothing, so calls answer S_FALSE with zero or empty
  // outputs.
  object->ReleaseHdl();
  VARIANT_BOOL flag = 99;
  kv::com::Bstr out;
  EXPECT_EQ(object->OpenFile(0, kv::com::Bstr(u"C:\\x").get(), &flag), S_FALSE);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(object->ReadBuf(0, out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"");
  EXPECT_EQ(object->SaveFile(0), S_FALSE);
  LONG count = 0;
  // AllocHdl(1) makes handle 0 again.
  ASSERT_EQ(object->AllocHdl(1, &count), S_OK);
  // A fresh document appends with success, as 1 (not VARIANT_TRUE).
  EXPECT_EQ(object->AppendBuf(0, kv::com::Bstr(u"x").get(), 0, &flag), S_OK);
  EXPECT_EQ(flag, 1);
  object->ReleaseHdl();
  object->Release();
}

}  // namespace
