/*
 * Tests the path helpers both on plain strings and on the test machine's files, where drive C:
 * maps to the drive_c folder under kvtest::machineRoot.
 */
#include "shared/path_helpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/win32/special_folders.h"
#include "shared/tests/test_files.h"

namespace {

TEST(PathHelpersTest, FileExtension) {
  struct Case {
    std::u16string name;
    std::u16string extension;
  };
  // The extension is the text after the last dot in the last path part, kept in its case. A dot
  // that starts or ends that part gives none, and a dot in a folder name is ignored.
  const Case cases[] = {
      {u"dict.tbl", u"tbl"}, {u"a.b.TBL", u"TBL"},       {u"noext", u""},
      {u".hidden", u""},     {u"C:\\my.dir\\file", u""}, {u"C:\\my.dir\\f.dic", u"dic"},
      {u"dir/.x", u""},      {u"trailing.", u""},        {u"", u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetFileExtension(c.name), c.extension) << std::string(c.name.begin(), c.name.end());
}

TEST(PathHelpersTest, FolderOfPath) {
  struct Case {
    std::u16string path;
    std::u16string folder;
  };
  // Either slash counts as a separator. The folder is everything before the last separator, and
  // nothing when the only separator is the first character.
  const Case cases[] = {
      {u"C:\\a\\b.txt", u"C:\\a"},
      {u"C:\\a/b\\c", u"C:\\a/b"},
      {u"C:/a\\b/c", u"C:/a\\b"},
      {u"file", u""},
      {u"\\file", u""},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOfPath(c.path), c.folder) << std::string(c.path.begin(), c.path.end());
}

TEST(PathHelpersTest, FileExistsFindsFilesAndFolders) {
  auto folder = sharedtest::testFolder("exists");
  sharedtest::writeBytes(folder / "File.txt", {1});
  EXPECT_TRUE(FileExists(sharedtest::u16(folder / "File.txt")));
  EXPECT_TRUE(FileExists(sharedtest::u16(folder)));
  EXPECT_FALSE(FileExists(sharedtest::u16(folder / "none.txt")));
  EXPECT_FALSE(FileExists(sharedtest::u16(folder / "none" / "x")));
  std::filesystem::create_directories(std::filesystem::path(kvtest::machineRoot()) / "drive_c" / "Korvale");
  // Creating drive_c/Korvale under the machine root is what makes C:\Korvale exist for FileExists.
  EXPECT_TRUE(FileExists(u"C:\\Korvale"));
  EXPECT_TRUE(FileExists(u"c:\\KORVALE"));  // names are found ignoring case
}

TEST(PathHelpersTest, PathInCurrentDirJoinsWithOneSeparator) {
  WCHAR buffer[1024] = {};
  DWORD length = GetCurrentDirectoryW(1024, buffer);
  ASSERT_GT(length, 0u);
  std::u16string current(buffer, length);
  EXPECT_EQ(PathInCurrentDir(u""), current);
  EXPECT_EQ(PathInCurrentDir(u"x.txt"), current + u"\\x.txt");
  // One backslash joins the current folder and the name, and an empty name gives the folder alone
  // with no trailing separator.
  EXPECT_EQ(PathInCurrentDir(u"sub\\"), current + u"\\sub\\");
}

}  // namespace
