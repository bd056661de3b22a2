/*
 * Checks that the special-folder, temp, Windows, system and current-directory calls report fixed
 * Windows-form paths on drive C. Each reported path, mapped through hostPath, must name an
 * existing directory, and the special folders must also lie inside the machine root. Buffer-size
 * tests follow one rule: a call returns the length without the terminator when the path fits, and
 * the needed size with the terminator when it does not. The current-directory tests save and
 * restore the process working directory through a fixture. The program-path tests compare
 * GetModuleFileNameW with /proc/self/exe, then copy this binary and its platform libraries into
 * Program Files and run the copy as a child that prints its own Windows-form path.
 */
#include "platform/win32/special_folders.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/library.h"
#include "platform/win32/machine_root.h"
#include "platform/win32/paths.h"

namespace fs = std::filesystem;
using kv::win32::fromUtf8;
using kv::win32::toUtf8;

namespace {

// Success value; kFail is the code expected for a folder that has no path.
constexpr HRESULT kOk = 0;
constexpr HRESULT kFail = static_cast<HRESULT>(0x80004005u);

// The per-user prefix of every profile-based expectation below.
std::u16string profile() { return u"C:\\users\\" + fromUtf8(kv::win32::userName()); }

TEST(SpecialFoldersTest, FoldersLieInTheMachineRootAndExist) {
  struct Case {
    int csidl;
    std::u16string expected;
  } cases[] = {
      {CSIDL_COMMON_APPDATA, u"C:\\ProgramData"},
      {CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, u"C:\\ProgramData"},
      {CSIDL_APPDATA, profile() + u"\\AppData\\Roaming"},
      {CSIDL_LOCAL_APPDATA, profile() + u"\\AppData\\Local"},
      {CSIDL_PERSONAL, profile() + u"\\Documents"},
      {CSIDL_DESKTOP, profile() + u"\\Desktop"},
      {CSIDL_PROFILE, profile()},
      {CSIDL_WINDOWS, u"C:\\Windows"},
      {CSIDL_SYSTEM, u"C:\\Windows\\System32"},
      {CSIDL_PROGRAM_FILES | CSIDL_FLAG_CREATE, u"C:\\Program Files"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.csidl);
    WCHAR path[MAX_PATH] = {};
    // With no token and SHGFP_TYPE_CURRENT, the call reports the current folder for this user.
    ASSERT_EQ(SHGetFolderPathW(nullptr, tc.csidl, nullptr, SHGFP_TYPE_CURRENT, path), kOk);
    EXPECT_EQ(std::u16string(path), tc.expected);
    // Maps the Windows path to the host file system, so std::filesystem can check it.
    const fs::path host = kv::win32::hostPath(path);
    EXPECT_TRUE(fs::is_directory(host));
    // rfind at position 0 matches only at the start, so this is a prefix test: the folder must lie
    // inside the machine root.
    EXPECT_EQ(host.string().rfind(kvtest::machineRoot(), 0), 0u) << host;

    char ansi[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathA(nullptr, tc.csidl, nullptr, SHGFP_TYPE_CURRENT, ansi), kOk);
    // The ANSI variant must give the wide path converted by toMultiByte.
    EXPECT_EQ(std::string(ansi), kv::win32::toMultiByte(tc.expected));
  }
}

TEST(SpecialFoldersTest, UnknownFolderFails) {
  // The buffer starts with 'x', so the test can see that the failing call wrote an empty string.
  WCHAR path[MAX_PATH] = {u'x'};
  EXPECT_EQ(SHGetFolderPathW(nullptr, 0x0003 /* control panel: no path */, nullptr, 0, path), kFail);
  EXPECT_EQ(path[0], 0);
  // A null output buffer must fail even for a folder that has a path.
  EXPECT_NE(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, 0, nullptr), kOk);
}

TEST(SpecialFoldersTest, FixedFoldersAndBufferSizes) {
  struct Case {
    const char* name;
    std::u16string expected;
    // A common signature; GetTempPathW takes the size first while the other two take the buffer
    // first.
    DWORD (*call)(LPWSTR, DWORD);
  } cases[] = {
      {"temp", profile() + u"\\Temp\\", [](LPWSTR b, DWORD n) { return GetTempPathW(n, b); }},
      {"windows", u"C:\\Windows", [](LPWSTR b, DWORD n) { return DWORD{GetWindowsDirectoryW(b, n)}; }},
      {"system", u"C:\\Windows\\System32", [](LPWSTR b, DWORD n) { return DWORD{GetSystemDirectoryW(b, n)}; }},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    WCHAR buffer[MAX_PATH];
    // A fitting call returns the length without the terminator, for example 10 for C:\Windows.
    const DWORD length = static_cast<DWORD>(tc.expected.size());
    ASSERT_EQ(tc.call(buffer, MAX_PATH), length);
    EXPECT_EQ(std::u16string(buffer), tc.expected);
    EXPECT_TRUE(fs::is_directory(kv::win32::hostPath(buffer)));
    // Exactly the length is one short (no room for the terminator): the size
    // needed comes back and the buffer is left alone.
    WCHAR small[MAX_PATH] = {u'#', 0};
    // For C:\Windows a size of 10 gives back 11, the size including the terminator.
    EXPECT_EQ(tc.call(small, length), length + 1);
    EXPECT_EQ(small[0], u'#');
    // A query with no buffer and size 0 returns the same needed size.
    EXPECT_EQ(tc.call(nullptr, 0), length + 1);
  }
  char ansi[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, ansi), 0u);
  // The ANSI temp path must decode to the same text as the wide one.
  EXPECT_EQ(fromUtf8(ansi), profile() + u"\\Temp\\");
}

// SetCurrentDirectory changes the directory of the whole process, so each test restores the one it
// started with.
class CurrentDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { saved = fs::current_path(); }
  void TearDown() override { fs::current_path(saved); }
  fs::path saved;
};

TEST_F(CurrentDirectoryTest, WindowsFormInsideDriveCAndHostFormOutside) {
  // Lower-case input; the result below comes back in the folder's stored case.
  ASSERT_TRUE(SetCurrentDirectoryW(u"c:\\programdata"));
  WCHAR buffer[MAX_PATH];
  // C:\ProgramData is 14 characters.
  ASSERT_EQ(GetCurrentDirectoryW(MAX_PATH, buffer), 14u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\ProgramData");
  // A buffer of 5 is too small, so the call returns 15: the 14 characters plus the terminator.
  EXPECT_EQ(GetCurrentDirectoryW(5, buffer), 15u);

  // A host path outside drive C is accepted and reported unchanged in host form: 4 characters for
  // /tmp.
  ASSERT_TRUE(SetCurrentDirectoryA("/tmp"));
  char ansi[MAX_PATH];
  ASSERT_EQ(GetCurrentDirectoryA(MAX_PATH, ansi), 4u);
  EXPECT_STREQ(ansi, "/tmp");

  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\ProgramData\\NoSuchFolder"));
  // The last component is missing, so the error is ERROR_FILE_NOT_FOUND.
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetCurrentDirectoryW(u"C:\\NoSuchFolder\\Below"));
  // A missing parent gives ERROR_PATH_NOT_FOUND instead.
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(ProgramPathTest, RunningFromTheBuildGivesTheHostPath) {
  WCHAR buffer[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 4);
  ASSERT_GT(n, 0u);
  // The host path of the running executable, which the module file name must match when the
  // program is run from the build.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(std::u16string(buffer, n), fromUtf8(exe.string()));
  EXPECT_EQ(kv::win32::programFolder(), exe.parent_path());

  // A short buffer: cut, terminated, the full size returned.
  WCHAR small[6];
  // With size 6, five characters and a terminator are copied, and the return value equals the
  // buffer size.
  EXPECT_EQ(GetModuleFileNameW(nullptr, small, 6), 6u);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(small), std::u16string(buffer, 5));
}

// Child entry: prints the module file name and the program folder, both in Windows form and
// separated by '|', on one line for the parent to read.
KV_TEST_CHILD(ReportProgramPath) {
  WCHAR buffer[MAX_PATH];
  if (!GetModuleFileNameW(nullptr, buffer, MAX_PATH)) return 1;
  std::printf("%s|%s\n", toUtf8(buffer).c_str(), toUtf8(kv::win32::windowsPath(kv::win32::programFolder())).c_str());
  return 0;
}

TEST(ProgramPathTest, InstalledProgramHasAWindowsPath) {
  // Install a copy of this test program (and the platform library it loads
  // from its own folder) into C:\Program Files\Korvale and ask it.
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  // The host location of the install folder inside the machine root.
  const fs::path folder = kv::win32::hostPath(u"C:\\Program Files\\Korvale");
  fs::create_directories(folder);
  fs::copy_file(exe, folder / exe.filename());
  // Only the files whose names begin with libkvplatform are copied next to the binary.
  for (const auto& entry : fs::directory_iterator(exe.parent_path()))
    if (entry.path().filename().string().starts_with("libkvplatform"))
      fs::copy_file(entry.path(), folder / entry.path().filename());

  // The path is quoted because Program Files contains a space; --kv-child selects the
  // ReportProgramPath entry.
  const std::string command = "'" + (folder / exe.filename()).string() + "' --kv-child ReportProgramPath";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char line[1024] = {};
  // Reads only the first line; fgets keeps the newline, which the expected string includes.
  const bool got = std::fgets(line, sizeof line, out) != nullptr;
  // pclose returns 0 only when the child exited with code 0.
  EXPECT_EQ(pclose(out), 0);
  ASSERT_TRUE(got);
  const std::string expected =
      "C:\\Program Files\\Korvale\\" + exe.filename().string() + "|C:\\Program Files\\Korvale\n";
  EXPECT_EQ(std::string(line), expected);
}

}  // namespace
