/*
 * Checks translation between Windows paths and host paths under a machine root. The fixture builds
 * a small drive_c tree with mixed-case, non-ASCII and case-duplicate folders. hostPath must map
 * drive letters to drive_<letter> folders and match existing components ignoring case, and
 * windowsPath maps back. The round trip must yield the folder form of each host path. Further
 * tests cover an ANSI multibyte name, a root reached through a symbolic link, and the folders
 * ensureMachineLayout creates.
 */
#include "platform/win32/paths.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/machine_root.h"

namespace fs = std::filesystem;
using kv::win32::hostPath;
using kv::win32::windowsPath;

namespace {

class PathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = kvtest::machineRoot();
    c = fs::path(root) / "drive_c";
    fs::create_directories(c / "Program Files/Korvale");
    // The file must exist so matching can correct the case of a file name, not only of folders.
    std::ofstream(c / "Program Files/Korvale/x.ini") << "[a]\n";
    fs::create_directories(c / u8"中文資料");
    std::ofstream(c / u8"中文資料/文件.txt") << "x";
    fs::create_directories(c / u8"Äpfel");
    // Dup and dup both exist so a case-insensitive lookup finds two matches; the test expects the
    // first in byte order, 'D' before 'd'.
    fs::create_directories(c / "Dup");
    fs::create_directories(c / "dup");
  }

  fs::path root;
  fs::path c;
};

TEST_F(PathsTest, TranslatesWindowsPathsIntoDriveC) {
  struct Case {
    std::u16string windows;
    fs::path expected;  // relative to the root's drive_c unless absolute
  } cases[] = {
      {u"C:\\Program Files\\Korvale\\x.ini", "Program Files/Korvale/x.ini"},
      {u"c:\\PROGRAM FILES\\korvale\\X.INI", "Program Files/Korvale/x.ini"},
      {u"C:/Program Files/Korvale/x.ini", "Program Files/Korvale/x.ini"},
      {u"C:\\program files\\KORVALE\\New Folder\\Tail.TXT", "Program Files/Korvale/New Folder/Tail.TXT"},
      {u"C:\\中文資料\\文件.txt", u8"中文資料/文件.txt"},
      {u"c:\\äPFEL", u8"Äpfel"},
      {u"C:\\DUP", "Dup"},  // several matches: the first in byte order
      {u"C:\\Program Files\\..\\Program Files\\.\\Korvale", "Program Files/Korvale"},
      {u"C:\\..\\..\\Escape", "Escape"},  // ".." stops at the drive's root
      {u"\\Program Files", "Program Files"},
      {u"\\\\?\\C:\\Program Files", "Program Files"},
      {u"C:\\", ""},
      {u"C:\\Program Files\\Korvale\\", "Program Files/Korvale"},
  };
  // Components that exist take the disk's spelling, and the ones that don't keep their own. For
  // example, "New Folder\\Tail.TXT" stays as written after the matched "Program Files/Korvale".
  for (const auto& tc : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(tc.windows));
    // An empty expected value means drive_c itself, because c / "" would add a trailing separator.
    fs::path expected = tc.expected.empty() ? c : c / tc.expected;
    // Both sides are normalized so only the location counts, not spelling such as dot components.
    EXPECT_EQ(hostPath(tc.windows).lexically_normal(), expected.lexically_normal());
  }
}

TEST_F(PathsTest, OtherDrivesAndHostPathsAndRelativePaths) {
  // Other drive letters map to drive_<letter> under the root, even when that folder does not
  // exist.
  EXPECT_EQ(hostPath(u"D:\\data\\f.txt"), root / "drive_d/data/f.txt");
  // Paths without a drive keep their form apart from separators: absolute host paths and relative
  // paths pass through, and empty stays empty.
  EXPECT_EQ(hostPath(u"/tmp/kv-not-here/x"), fs::path("/tmp/kv-not-here/x"));
  EXPECT_EQ(hostPath(u"sub\\file.txt"), fs::path("sub/file.txt"));
  EXPECT_EQ(hostPath(u"..\\up.txt"), fs::path("../up.txt"));
  EXPECT_EQ(hostPath(u""), fs::path());
  // A host path is matched ignoring case too (suite code joins names to the
  // program folder in its own spelling).
  EXPECT_EQ(hostPath(kv::win32::fromUtf8((c / "PROGRAM FILES/korvale").string())), c / "Program Files/Korvale");
}

TEST_F(PathsTest, AnsiPathKeepsBig5TrailByteBackslash) {
  // 許 is B3 5C in Big5: its trail byte is the code of '\'.
  const std::string name = kv::win32::toMultiByte(u"許", CP_ACP);
  // Stops here unless the ANSI code page gives these two bytes, since the test is about a trail
  // byte equal to '\\'.
  ASSERT_EQ(name, "\xB3\x5C");
  fs::create_directories(c / u8"許");
  // hostPathA must split on characters, not bytes; a byte split would cut the name at 0x5C into
  // two components.
  EXPECT_EQ(kv::win32::hostPathA("C:\\" + name + "\\x.txt"), c / u8"許" / "x.txt");
}

TEST_F(PathsTest, WindowsFormOfHostPaths) {
  struct Case {
    fs::path host;
    std::u16string expected;
  } cases[] = {
      {c / "Program Files/Korvale/x.ini", u"C:\\Program Files\\Korvale\\x.ini"},
      {c, u"C:\\"},
      {c / "Program Files/Korvale/", u"C:\\Program Files\\Korvale"},
      {c / u8"中文資料", u"C:\\中文資料"},
      {root / "drive_d/x", u"D:\\x"},
      {"/tmp/elsewhere/x", u"/tmp/elsewhere/x"},
      {root / "registry", kv::win32::fromUtf8((root / "registry").string())},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.host.string());
    EXPECT_EQ(windowsPath(tc.host), tc.expected);
    // The normalized host path without a trailing separator. For example, ".../Korvale/" / ""
    // stays ".../Korvale/" and parent_path gives ".../Korvale"; for ".../x.ini", / "" adds a
    // separator and parent_path removes it again.
    const fs::path folderForm = (tc.host.lexically_normal() / "").parent_path();
    EXPECT_EQ(hostPath(windowsPath(tc.host)), folderForm);
  }
}

TEST_F(PathsTest, WindowsFormThroughSymbolicLinkToRoot) {
  const fs::path link = fs::path(root).parent_path() / (fs::path(root).filename().string() + "-link");
  fs::create_directory_symlink(root, link);
  // The root is named through the link while the host path given is the resolved one, so
  // windowsPath must still see it inside drive C.
  setenv("KV_WINROOT", link.c_str(), 1);
  // The resolved path (as /proc/self/exe gives it) is still inside drive C.
  const std::u16string form = windowsPath(c / "Program Files/Korvale/x.ini");
  // Restored before the EXPECT, so a failed check does not leave later tests on the link.
  setenv("KV_WINROOT", root.c_str(), 1);
  fs::remove(link);
  EXPECT_EQ(form, u"C:\\Program Files\\Korvale\\x.ini");
}

TEST(MachineRootTest, LayoutHasTheStandardFolders) {
  std::string why;
  // ensureMachineLayout reports the reason for a failure through why.
  ASSERT_TRUE(kv::win32::ensureMachineLayout(&why)) << why;
  const fs::path root = kvtest::machineRoot();
  const std::string user = kv::win32::userName();
  for (const fs::path& rel :
       {fs::path("drive_c/Windows/System32"), fs::path("drive_c/ProgramData"), fs::path("drive_c/Program Files"),
        fs::path("drive_c/users") / user / "AppData/Roaming", fs::path("drive_c/users") / user / "Documents",
        fs::path("drive_c/users") / user / "Temp", fs::path("registry"), fs::path("objects")})
    EXPECT_TRUE(fs::is_directory(root / rel)) << rel;
  // The user name is used as a single folder component, so it must contain no '/'.
  EXPECT_EQ(user.find('/'), std::string::npos);
}

}  // namespace
