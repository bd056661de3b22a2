/*
 * Tests SpecialWinFolders::GetSpecialFolder, which maps a CSIDL number to a folder path without a
 * trailing backslash. For a folder number it cannot resolve, it throws SpecialWinFoldersError
 * carrying a non-zero code and a message.
 */
#include "shared/win_folders.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/special_folders.h"

namespace {

TEST(SpecialWinFoldersTest, CommonApplicationDataWithoutTrailingBackslash) {
  SpecialWinFolders folders;
  std::u16string path = folders.GetSpecialFolder(CSIDL_COMMON_APPDATA);
  // The expected path assumes the system drive is C:.
  EXPECT_EQ(path, u"C:\\ProgramData");
}

TEST(SpecialWinFoldersTest, UnknownFolderThrowsWithCodeAndText) {
  SpecialWinFolders folders;
  try {
    folders.GetSpecialFolder(0x7E);  // no such folder
    // This line is reached only if the call returned instead of throwing.
    FAIL() << "no error thrown";
  } catch (const SpecialWinFoldersError& error) {
    EXPECT_NE(error.code, 0u);
    EXPECT_FALSE(error.message.empty());
  }
}

}  // namespace
