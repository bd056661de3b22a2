/*
 * Tests the emulated file API against a host folder. SetUp wipes and recreates the test folder's
 * host path, giving each test an empty folder. Tests then drive CreateFile, reads and writes,
 * seeks, moves, copies, deletes, folder calls, wildcard searches and temporary names through
 * Windows-style paths. Results are checked with std::filesystem on the host side. Names match
 * regardless of case, while a file keeps the case it was stored with. writeFileAtomically must
 * either replace a whole file, also through a link, or leave it untouched.
 */
#include "platform/win32/files.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <fstream>
#include <iterator>
#include <set>

#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/paths.h"
#include "platform/win32/special_folders.h"

namespace fs = std::filesystem;
using kv::win32::fromUtf8;
using kv::win32::toUtf8;

namespace {

// Reads the whole host file as bytes; a file that cannot be opened yields an empty string.
std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Converts a path to the ANSI code page, so the narrow A functions can be tested with the same
// names.
std::string ansi(const std::u16string& text) { return kv::win32::toMultiByte(text, CP_ACP); }

void writeAll(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Every test works in its own folder C:\ProgramData\FilesTest of the test's root.
class FilesTest : public ::testing::Test {
 protected:
  // remove_all before create_directories gives each test an empty folder, even when an earlier run
  // left files behind.
  void SetUp() override {
    WCHAR data[MAX_PATH];
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data), 0);
    folder = std::u16string(data) + u"\\FilesTest";
    host = kv::win32::hostPath(folder);
    fs::remove_all(host);
    fs::create_directories(host);
  }
  std::u16string in(const std::u16string& name) const { return folder + u"\\" + name; }
  // Host entry names exactly as stored, so a test can tell which case a file was saved with.
  std::set<std::string> entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(host)) names.insert(e.path().filename().string());
    return names;
  }

  std::u16string folder;
  fs::path host;
};

TEST_F(FilesTest, WritesSeeksReadsAndTruncates) {
  HANDLE file = CreateFileW(in(u"data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  ASSERT_TRUE(WriteFile(file, "hello world", 11, &done, nullptr));
  EXPECT_EQ(done, 11u);
  EXPECT_EQ(GetFileSize(file, nullptr), 11u);

  EXPECT_EQ(SetFilePointer(file, 6, nullptr, FILE_BEGIN), 6u);
  char buffer[32] = {};
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
  EXPECT_EQ(std::string(buffer, done), "world");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));  // at the end: success, nothing read
  EXPECT_EQ(done, 0u);

  LARGE_INTEGER move{}, position{};
  // Moving -5 from the end of the 11-byte file lands at 6, so SetEndOfFile cuts the content to
  // "hello ".
  move.QuadPart = -5;
  ASSERT_TRUE(SetFilePointerEx(file, move, &position, FILE_END));
  EXPECT_EQ(position.QuadPart, 6);
  ASSERT_TRUE(SetEndOfFile(file));
  LARGE_INTEGER size{};
  ASSERT_TRUE(GetFileSizeEx(file, &size));
  EXPECT_EQ(size.QuadPart, 6);

  // From position 6, moving back 10 would reach -4. The call fails with INVALID_SET_FILE_POINTER
  // and ERROR_NEGATIVE_SEEK instead of clamping.
  EXPECT_EQ(SetFilePointer(file, -10, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_TRUE(FlushFileBuffers(file));
  ASSERT_TRUE(CloseHandle(file));
  EXPECT_EQ(readAll(host / "data.bin"), "hello ");

  // The handle closed above can no longer be used.
  EXPECT_FALSE(ReadFile(file, buffer, 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FilesTest, DispositionsFollowWindows) {
  struct Case {
    DWORD disposition;
    bool exists;
    bool opens;
    DWORD error;
    std::string contentAfter;  // "-" when no file should be there
  } cases[] = {
      {CREATE_NEW, false, true, ERROR_SUCCESS, ""},
      {CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
      {CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
      {OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
      {OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
      {OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
      {TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, "-"},
      {TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""},
  };
  // Each case starts from an empty folder, plus f.txt holding "old" when the file should exist.
  // The file is opened as F.TXT to exercise case-insensitive lookup.
  for (const auto& tc : cases) {
    SCOPED_TRACE(::testing::Message() << "disposition " << tc.disposition << (tc.exists ? " existing" : " missing"));
    fs::remove_all(host);
    fs::create_directories(host);
    if (tc.exists) writeAll(host / "f.txt", "old");
    HANDLE file = CreateFileW(in(u"F.TXT").c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                              tc.disposition, 0, nullptr);
    // Captured before CloseHandle, so the checked code belongs to CreateFileW. Successful opens
    // set it too: the ALWAYS dispositions report ERROR_ALREADY_EXISTS when they found a file.
    const DWORD error = GetLastError();
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, tc.opens);
    EXPECT_EQ(error, tc.error);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    const std::set<std::string> names = entries();
    if (tc.contentAfter == "-") {
      EXPECT_TRUE(names.empty());
      continue;
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(readAll(host / *names.begin()), tc.contentAfter);
    // A name of another case opens the existing file, never a second one.
    if (tc.exists) {
      EXPECT_EQ(*names.begin(), "f.txt");
    }
  }
}

TEST_F(FilesTest, OpenErrors) {
  // A missing parent folder gives ERROR_PATH_NOT_FOUND even with CREATE_ALWAYS.
  HANDLE file = CreateFileW(in(u"Missing\\x.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  EXPECT_EQ(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

  fs::create_directory(host / "Sub");
  // Opening a folder as a file is refused with ERROR_ACCESS_DENIED.
  EXPECT_EQ(CreateFileW(in(u"Sub").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  writeAll(host / "ro.txt", "abc");
  // Opened with GENERIC_READ only, so writing and truncating fail, and the content stays "abc".
  HANDLE readOnly = CreateFileA(ansi(in(u"ro.txt")).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
  DWORD done = 0;
  EXPECT_FALSE(WriteFile(readOnly, "x", 1, &done, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(SetEndOfFile(readOnly));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  CloseHandle(readOnly);
  EXPECT_EQ(readAll(host / "ro.txt"), "abc");
}

TEST_F(FilesTest, DeletesMovesAndCopies) {
  writeAll(host / "a.txt", "A");
  writeAll(host / "b.txt", "B");

  // Without MOVEFILE_REPLACE_EXISTING, a target that differs only in case counts as an existing
  // file, so the move fails and b.txt is untouched.
  EXPECT_FALSE(MoveFileExW(in(u"a.txt").c_str(), in(u"B.TXT").c_str(), 0));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(readAll(host / "b.txt"), "B");

  // Replacing keeps the existing entry name b.txt rather than the B.TXT asked for.
  ASSERT_TRUE(MoveFileExW(in(u"a.txt").c_str(), in(u"B.TXT").c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(entries(), (std::set<std::string>{"b.txt"}));
  EXPECT_EQ(readAll(host / "b.txt"), "A");

  ASSERT_TRUE(MoveFileW(in(u"b.txt").c_str(), in(u"Renamed.TXT").c_str()));
  // Renaming to a name that differs only in case is allowed and changes the stored name, even
  // though the source is given in yet another case.
  ASSERT_TRUE(MoveFileW(in(u"renamed.txt").c_str(), in(u"RENAMED.txt").c_str()));  // a change of case only
  EXPECT_EQ(entries(), (std::set<std::string>{"RENAMED.txt"}));

  writeAll(host / "c.txt", "C");
  // With bFailIfExists TRUE the copy fails with ERROR_FILE_EXISTS, a different code from
  // MoveFileExW's ERROR_ALREADY_EXISTS above.
  EXPECT_FALSE(CopyFileW(in(u"c.txt").c_str(), in(u"renamed.txt").c_str(), TRUE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(readAll(host / "RENAMED.txt"), "A");
  // Overwriting copies into the existing RENAMED.txt rather than creating renamed.txt.
  ASSERT_TRUE(CopyFileW(in(u"c.txt").c_str(), in(u"renamed.txt").c_str(), FALSE));
  EXPECT_EQ(readAll(host / "RENAMED.txt"), "C");
  // The narrow names pass through the ANSI code page, and the non-ASCII name must arrive on the
  // host with the expected spelling.
  ASSERT_TRUE(CopyFileA(ansi(in(u"c.txt")).c_str(), ansi(in(u"複本.txt")).c_str(), TRUE));
  EXPECT_EQ(readAll(host / "複本.txt"), "C");
  EXPECT_FALSE(CopyFileW(in(u"none.txt").c_str(), in(u"x.txt").c_str(), FALSE));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

  // Deleting by C.TXT removes c.txt, so the second delete and the move both find nothing.
  ASSERT_TRUE(DeleteFileW(in(u"C.TXT").c_str()));
  EXPECT_FALSE(DeleteFileW(in(u"c.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(MoveFileW(in(u"c.txt").c_str(), in(u"d.txt").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  // No temporary files stay behind.
  EXPECT_EQ(entries(), (std::set<std::string>{"RENAMED.txt", "複本.txt"}));
}

TEST_F(FilesTest, FoldersAndAttributes) {
  ASSERT_TRUE(CreateDirectoryW(in(u"Sub").c_str(), nullptr));
  // A folder name that differs only in case already exists.
  EXPECT_FALSE(CreateDirectoryW(in(u"SUB").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // Only the last component may be missing; a missing parent gives ERROR_PATH_NOT_FOUND.
  EXPECT_FALSE(CreateDirectoryW(in(u"No\\Such").c_str(), nullptr));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  writeAll(host / "Sub/f.txt", "x");

  struct Case {
    std::u16string name;
    DWORD attributes;
    DWORD error;
  } cases[] = {
      {in(u"sub"), FILE_ATTRIBUTE_DIRECTORY, 0},
      {in(u"SUB\\F.TXT"), FILE_ATTRIBUTE_NORMAL, 0},
      {in(u"sub\\missing.txt"), INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND},
      {in(u"missing\\x.txt"), INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(toUtf8(tc.name));
    EXPECT_EQ(GetFileAttributesW(tc.name.c_str()), tc.attributes);
    // Last error is checked only for failures, where the missing component decides between file
    // not found and path not found.
    if (tc.error) {
      EXPECT_EQ(GetLastError(), tc.error);
    }
  }

  // A folder holding a file is not removed, and RemoveDirectoryW refuses a file. Once the file is
  // deleted through the narrow call, the folder goes.
  EXPECT_FALSE(RemoveDirectoryW(in(u"sub").c_str()));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(RemoveDirectoryW(in(u"sub\\f.txt").c_str()));
  ASSERT_TRUE(DeleteFileA(ansi(in(u"sub\\f.txt")).c_str()));
  EXPECT_TRUE(RemoveDirectoryW(in(u"sub").c_str()));
  EXPECT_EQ(GetFileAttributesW(in(u"sub").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, FindsByWildcardIgnoringCase) {
  for (const char* name : {"Alpha.txt", "beta.TXT", "gamma.ini", "noext", "中文.txt"}) writeAll(host / name, "12345");
  fs::create_directory(host / "Sub");

  struct Case {
    std::u16string pattern;
    std::vector<std::u16string> found;  // empty: ERROR_FILE_NOT_FOUND
  } cases[] = {
      {u"*.txt", {u"Alpha.txt", u"beta.TXT", u"中文.txt"}},
      {u"?ETA.*", {u"beta.TXT"}},
      {u"noext.*", {u"noext"}},
      {u"ALPHA.TXT", {u"Alpha.txt"}},
      {u"*", {u".", u"..", u"Alpha.txt", u"beta.TXT", u"gamma.ini", u"noext", u"Sub", u"中文.txt"}},
      {u"*.*", {u".", u"..", u"Alpha.txt", u"beta.TXT", u"gamma.ini", u"noext", u"Sub", u"中文.txt"}},
      {u"zzz*", {}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(toUtf8(tc.pattern));
    WIN32_FIND_DATAW data;
    // Matching ignores case. "noext.*" also matches a name without a dot, and "*" and "*.*" both
    // include the . and .. entries.
    HANDLE search = FindFirstFileW(in(tc.pattern).c_str(), &data);
    if (tc.found.empty()) {
      EXPECT_EQ(search, INVALID_HANDLE_VALUE);
      EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
      continue;
    }
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::u16string> names;
    do {
      names.emplace_back(data.cFileName);
      // Folders, including . and .., report only FILE_ATTRIBUTE_DIRECTORY. Files report
      // FILE_ATTRIBUTE_NORMAL and their 5-byte size.
      const bool folder = names.back() == u"Sub" || names.back() == u"." || names.back() == u"..";
      EXPECT_EQ(data.dwFileAttributes, folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL);
      if (!folder) {
        EXPECT_EQ(data.nFileSizeLow, 5u);
      }
    } while (FindNextFileW(search, &data));
    // A finished search ends with FindNextFileW failing and setting ERROR_NO_MORE_FILES.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    // Compared as sequences, so order matters: . and .. come first, then names in case-insensitive
    // order, with Sub among the files.
    EXPECT_EQ(names, tc.found);
  }

  WIN32_FIND_DATAW data;
  EXPECT_EQ(FindFirstFileW(in(u"Nowhere\\*").c_str(), &data), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  // An arbitrary handle value is refused by FindClose.
  EXPECT_FALSE(FindClose(reinterpret_cast<HANDLE>(0x12345)));
}

TEST_F(FilesTest, TempFileNames) {
  WCHAR name[MAX_PATH];
  // The prefix has four letters, yet the name starts with only KVC: at most three prefix
  // characters are used.
  const UINT number = GetTempFileNameW(folder.c_str(), u"KVCX", 0, name);
  ASSERT_NE(number, 0u);
  const std::u16string text(name);
  EXPECT_TRUE(text.starts_with(folder + u"\\KVC"));
  EXPECT_TRUE(text.ends_with(u".tmp"));
  // With unique number 0, the call picks a number and creates an empty file. A second call must
  // pick a different number.
  EXPECT_TRUE(fs::is_regular_file(kv::win32::hostPath(text)));  // made, empty
  EXPECT_NE(GetTempFileNameW(folder.c_str(), u"KVC", 0, name), number);

  // A given number keeps only its low 16 bits: 0x1ABCD becomes 0xABCD, written as hex digits after
  // the prefix. The folder's trailing backslash is not doubled.
  ASSERT_EQ(GetTempFileNameW((folder + u"\\").c_str(), u"KVC", 0x1ABCD, name), 0xABCDu);
  EXPECT_EQ(std::u16string(name), folder + u"\\KVCABCD.tmp");
  EXPECT_FALSE(fs::exists(kv::win32::hostPath(name)));  // with a number given, only the name is formed
}

TEST_F(FilesTest, AtomicWriteReplacesTheWholeFile) {
  const fs::path target = host / "settings.txt";
  writeAll(target, std::string(1000, 'o'));
  // A non-default mode lets the test see that the replacement keeps the old file's permissions.
  fs::permissions(target, fs::perms(0640));
  ASSERT_TRUE(kv::win32::writeFileAtomically(target, "new"));
  EXPECT_EQ(readAll(target), "new");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640));

  // Through a symbolic link the linked file is replaced, the link kept.
  fs::create_symlink("settings.txt", host / "link.txt");
  ASSERT_TRUE(kv::win32::writeFileAtomically(host / "link.txt", "via link"));
  EXPECT_TRUE(fs::is_symlink(host / "link.txt"));
  EXPECT_EQ(readAll(target), "via link");

  // A missing folder fails with ERROR_PATH_NOT_FOUND. The entries check then shows that no
  // temporary file was left in the test folder.
  EXPECT_FALSE(kv::win32::writeFileAtomically(host / "no/such/file", "x"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(entries(), (std::set<std::string>{"link.txt", "settings.txt"}));
}

// Runs as a child process, so that the lowered file-size limit and the ignored signal stay out of
// the test binary. Exit 0 means the write reported failure, 1 that it reported success, and 3 that
// the limit could not be set.
KV_TEST_CHILD(WriteBeyondFileSizeLimit) {
  // Writes past RLIMIT_FSIZE fail (EFBIG) once the limit is reached: the
  // replacement cannot be written whole.
  std::signal(SIGXFSZ, SIG_IGN);
  // 100 bytes, far below the 5000 to be written.
  rlimit limit{100, 100};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
  return kv::win32::writeFileAtomically(args.at(0), std::string(5000, 'n')) ? 1 : 0;
}

TEST_F(FilesTest, FailedAtomicWriteKeepsTheOldFile) {
  const fs::path target = host / "keep.txt";
  writeAll(target, "old content");
  // The target path is passed as the child's first argument.
  ASSERT_EQ(kvtest::runChild("WriteBeyondFileSizeLimit", {target.string()}), 0);
  // The old content and the absence of any other entry show that the partial replacement was
  // discarded.
  EXPECT_EQ(readAll(target), "old content");
  EXPECT_EQ(entries(), (std::set<std::string>{"keep.txt"}));
}

}  // namespace
