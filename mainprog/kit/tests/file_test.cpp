// CFile, CFileUni and the file-system object: line splitting, the ANSI save
// of the text box, Unicode where Big5 cannot hold the text, path parts and
// file operations.
#include "mainprog/kit/file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "mainprog/kit/tests/kit_test_support.h"

namespace {

using kittest::host;
using kittest::readBytes;
using kittest::writeBytes;

// Collects every message given to OnError, in order. The bound lambda captures this, so the Errors
// object must outlive every call on the file that can fail.
struct Errors {
  explicit Errors(CTextFileBase& file) {
    file.OnError.bind([this](std::u16string& d) { seen.push_back(d); });
  }
  std::vector<std::u16string> seen;
};

class File : public ::testing::Test {
 protected:
  // Every test writes under C:\Docs, so the folder is made first. CFile's FWrite does not create
  // folders, as the "No Folder" case shows.
  void SetUp() override { std::filesystem::create_directories(host(u"C:\\Docs")); }
};

// Fo is nonzero while a file is open for writing and 0 after FClose. PutSz appends CR LF after
// each text.
TEST_F(File, SavesTheTextBoxAsAnsiWithCrLf) {
  CFile file;
  Errors errors(file);
  file.FWrite(u"C:\\Docs\\abc.txt", u"");
  EXPECT_NE(file.Fo(), 0);
  file.PutSz(u"abc");
  file.FClose();
  EXPECT_EQ(file.Fo(), 0);
  EXPECT_EQ(readBytes(host(u"C:\\Docs\\abc.txt")), "abc\r\n");

  // Text that Big5 can hold is written as Big5 bytes, two per character here, with no mark and no
  // error raised.
  file.FWrite(u"C:\\Docs\\big5.txt", u"");
  file.PutSz(u"你好");
  file.FClose();
  EXPECT_EQ(readBytes(host(u"C:\\Docs\\big5.txt")), "\xA7\x41\xA6\x6E\r\n");
  EXPECT_TRUE(errors.seen.empty());
}

// The Korean text has no Big5 form, so the file starts with the FF FE mark. ReadFile returns both
// lines, each followed by CR LF.
TEST_F(File, TextOutsideBig5IsSavedAsUnicodeAndReadsBack) {
  CFile file;
  file.FWrite(u"C:\\Docs\\mixed.txt", u"");
  file.PutSz(u"你好 한국어");
  file.PutSz(u"second");
  file.FClose();
  const std::string bytes = readBytes(host(u"C:\\Docs\\mixed.txt"));
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(CFile().ReadFile(u"C:\\Docs\\mixed.txt"), u"你好 한국어\r\nsecond\r\n");
  // A caller may insist on a format.
  file.OutputFormat = TextFormat::Utf8;
  // With OutputFormat set to Utf8, the file gets the UTF-8 mark and UTF-8 text instead of the
  // automatic choice.
  file.FWrite(u"C:\\Docs\\u8.txt", u"");
  file.PutSz(u"é");
  file.FClose();
  EXPECT_EQ(readBytes(host(u"C:\\Docs\\u8.txt")), "\xEF\xBB\xBF\xC3\xA9\r\n");
}

TEST_F(File, ReadFailuresRaiseOnError) {
  writeBytes(host(u"C:\\Docs\\empty.txt"), "");
  // A missing file and an empty file both make ReadFile return empty and raise OnError exactly
  // once. FOpen on either one leaves no lines.
  for (const char16_t* path : {u"C:\\Docs\\missing.txt", u"C:\\Docs\\empty.txt"}) {
    CFile file;
    Errors errors(file);
    EXPECT_EQ(file.ReadFile(path), u"");
    EXPECT_EQ(errors.seen.size(), 1u);
    file.FOpen(path);
    EXPECT_EQ(file.Count(), 0);
  }
  CFile file;
  Errors errors(file);
  // PutSz with nothing open raises this message instead of writing.
  file.PutSz(u"no file");
  EXPECT_EQ(errors.seen, std::vector<std::u16string>{u"Bad file name or number"});
  // A missing folder makes FWrite fail: Fo stays 0 and a second error is raised.
  file.FWrite(u"C:\\No Folder\\x.txt", u"");
  EXPECT_EQ(file.Fo(), 0);
  EXPECT_EQ(errors.seen.size(), 2u);
}

TEST_F(File, SplitsLines) {
  struct Case {
    std::string bytes;
    std::vector<std::u16string> lines;         // FOpen
    std::vector<std::u16string> unicodeLines;  // FOpenUnicode
  };
  // FOpen ends a line at CR LF, at a lone LF or at a lone CR, and a final CR LF leaves an empty
  // last line. FOpenUnicode splits only at CR and drops a lone LF, so "a\nb\nc" becomes the single
  // line "abc".
  const Case cases[] = {
      {"a\r\nb\r\n", {u"a", u"b", u""}, {u"a", u"b", u""}},
      {"a\nb\nc", {u"a", u"b", u"c"}, {u"abc"}},
      {"a\rb", {u"a", u"b"}, {u"a", u"b"}},
      {"one line", {u"one line"}, {u"one line"}},
  };
  for (const Case& c : cases) {
    writeBytes(host(u"C:\\Docs\\lines.txt"), c.bytes);
    CFile file;
    file.FOpen(u"C:\\Docs\\lines.txt");
    ASSERT_EQ(file.Count(), static_cast<int32_t>(c.lines.size())) << c.bytes;
    for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(file.Buff(static_cast<int32_t>(i)), c.lines[i]);
    // An index past the last line gives an empty string rather than failing.
    EXPECT_EQ(file.Buff(99), u"");
    file.FOpenUnicode(u"C:\\Docs\\lines.txt");
    ASSERT_EQ(file.Count(), static_cast<int32_t>(c.unicodeLines.size())) << c.bytes;
    for (size_t i = 0; i < c.unicodeLines.size(); ++i) EXPECT_EQ(file.Buff(static_cast<int32_t>(i)), c.unicodeLines[i]);
  }
}

TEST_F(File, UnicodeVariantWritesUtf16AndMakesTheFolder) {
  CFileUni file;
  // Unlike CFile, CFileUni makes the missing New folder and records no error.
  file.FWrite(u"C:\\Docs\\New\\uni.txt", u"");
  EXPECT_EQ(file.GetLastErr(), u"");
  file.PutSz(u"a");
  file.WriteSz(u"한");
  file.FClose();
  // The file is the two-byte mark plus 12 bytes. PutSz writes "a" then CR LF (6 bytes), and
  // WriteSz also ends its character with CR LF (6 bytes), for 14 in all. Reading it back gives
  // three lines, the last one empty.
  EXPECT_EQ(readBytes(host(u"C:\\Docs\\New\\uni.txt")), std::string("\xFF\xFE"
                                                                    "a\0\r\0\n\0\x5C\xD5\r\0\n\0",
                                                                    14));
  file.FOpen(u"C:\\Docs\\New\\uni.txt");
  ASSERT_EQ(file.Count(), 3);
  EXPECT_EQ(file.Buff(1), u"한");
  // UTF-16 without a mark, read as TriState says.
  writeBytes(host(u"C:\\Docs\\bare16.txt"), std::string("h\0i\0", 4));
  // Before TriState(0), unmarked bytes are read as UTF-16. After it, they are read in the ANSI
  // page, where the two-byte Big5 pair is one character.
  EXPECT_EQ(file.ReadFile(u"C:\\Docs\\bare16.txt"), u"hi");
  file.TriState(0);
  writeBytes(host(u"C:\\Docs\\ansi.txt"), "\xA7\x41");
  EXPECT_EQ(file.ReadFile(u"C:\\Docs\\ansi.txt"), u"你");
  EXPECT_EQ(file.ReadFile(u"C:\\Docs\\none.txt"), u"");
  // A missing file returns empty and leaves its reason in GetLastErr.
  EXPECT_EQ(file.GetLastErr(), u"File not found");
  file.PutSz(u"no stream: nothing");
}

TEST(FileSystem, PathParts) {
  struct Case {
    const char16_t* path;
    const char16_t *name, *base, *ext, *parent;
  };
  // The extension is only what follows the last dot. A trailing separator is ignored, so the
  // folder itself is the name. The parent of a file at a drive root keeps its backslash, and a
  // bare name has no parent. Both separators are understood.
  const Case cases[] = {
      {u"C:\\a\\b.txt", u"b.txt", u"b", u"txt", u"C:\\a"},
      {u"C:\\a\\b.tar.gz", u"b.tar.gz", u"b.tar", u"gz", u"C:\\a"},
      {u"C:\\a\\noext", u"noext", u"noext", u"", u"C:\\a"},
      {u"/home/u/x.mp3", u"x.mp3", u"x", u"mp3", u"/home/u"},
      {u"C:\\b.txt", u"b.txt", u"b", u"txt", u"C:\\"},
      {u"C:\\a\\dir\\", u"dir", u"dir", u"", u"C:\\a"},
      {u"plain", u"plain", u"plain", u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileSystemObject::GetFileName(c.path), c.name);
    EXPECT_EQ(FileSystemObject::GetBaseName(c.path), c.base);
    EXPECT_EQ(FileSystemObject::GetExtensionName(c.path), c.ext);
    EXPECT_EQ(FileSystemObject::GetParentFolderName(c.path), c.parent);
  }
  // BuildPath adds a backslash only when the folder does not already end with one.
  EXPECT_EQ(FileSystemObject::BuildPath(u"C:\\a", u"b.txt"), u"C:\\a\\b.txt");
  EXPECT_EQ(FileSystemObject::BuildPath(u"C:\\a\\", u"b.txt"), u"C:\\a\\b.txt");
}

TEST(FileSystem, CopiesMovesAndDeletes) {
  FileSystemObject fso;
  // CreateFolder fails on a folder that exists and when a parent is missing. CopyFile with false
  // as its third argument refuses to overwrite.
  ASSERT_TRUE(fso.CreateFolder(u"C:\\Work"));
  EXPECT_FALSE(fso.CreateFolder(u"C:\\Work"));
  EXPECT_FALSE(fso.CreateFolder(u"C:\\No\\Such\\Folder"));
  ASSERT_TRUE(fso.WriteAll(u"C:\\Work\\a.txt", u"abc", TextFormat::Ansi));
  EXPECT_TRUE(fso.FileExists(u"C:\\Work\\a.txt"));
  EXPECT_FALSE(fso.FileExists(u"C:\\Work"));
  EXPECT_TRUE(fso.FolderExists(u"C:\\Work"));
  ASSERT_TRUE(fso.CopyFile(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt"));
  EXPECT_FALSE(fso.CopyFile(u"C:\\Work\\a.txt", u"C:\\Work\\b.txt", false));
  ASSERT_TRUE(fso.MoveFile(u"C:\\Work\\b.txt", u"C:\\Work\\c.txt"));
  EXPECT_FALSE(fso.FileExists(u"C:\\Work\\b.txt"));
  EXPECT_FALSE(fso.MoveFile(u"C:\\Work\\a.txt", u"C:\\Work\\c.txt"));  // the target exists
  // A read-only file survives DeleteFile unless true is passed. Each failure leaves its reason in
  // LastError, and a second delete finds nothing.
  chmod(host(u"C:\\Work\\c.txt").c_str(), 0444);
  EXPECT_FALSE(fso.DeleteFile(u"C:\\Work\\c.txt"));
  EXPECT_EQ(fso.LastError(), u"Permission denied");
  EXPECT_TRUE(fso.DeleteFile(u"C:\\Work\\c.txt", true));
  EXPECT_FALSE(fso.FileExists(u"C:\\Work\\c.txt"));
  EXPECT_FALSE(fso.DeleteFile(u"C:\\Work\\c.txt"));
  EXPECT_EQ(fso.LastError(), u"File not found");
  std::u16string text;
  EXPECT_TRUE(fso.ReadAll(u"C:\\Work\\a.txt", TextFormat::Auto, text));
  EXPECT_EQ(text, u"abc");
  // The folder still holds a.txt, so DeleteFolder fails unless given true.
  EXPECT_FALSE(fso.DeleteFolder(u"C:\\Work"));
  EXPECT_TRUE(fso.DeleteFolder(u"C:\\Work", true));
}

}  // namespace
