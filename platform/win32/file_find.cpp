// FindFirstFileW / FindNextFileW: one folder listed by a wildcard pattern.
#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/handle.h"
#include "platform/win32/paths.h"

namespace fs = std::filesystem;

namespace kv::win32 {
namespace {

// A search: the matching entries, taken when the search starts.
class FindObject : public KernelObject {
 public:
  // FindFirstFileW copies the entries once, so files created or removed later never show up. next
  // is the index of the entry that FindNextFileW hands out next, and it is read and advanced only
  // under lock.
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
  std::mutex lock;
};

// Example: tv_sec 0 (the Unix epoch) gives 11644473600 × 10^7 = 116444736000000000 ticks. These
// are split into the low and high 32-bit halves of FILETIME.
FILETIME fileTime(const struct timespec& t) {
  // 100 ns ticks since 1601-01-01; 11644473600 s lie between 1601 and 1970.
  const ULONGLONG ticks =
      (static_cast<ULONGLONG>(t.tv_sec) + 11644473600ull) * 10000000ull + static_cast<ULONGLONG>(t.tv_nsec) / 100;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

bool describe(const fs::path& path, const std::u16string& name, WIN32_FIND_DATAW* data) {
  // cFileName holds MAX_PATH units including the terminator, which the zeroed struct supplies, so
  // longer names are skipped.
  if (name.size() >= MAX_PATH) return false;
  struct stat st;
  // stat follows links. The lstat fallback lets a broken symbolic link still be listed, described
  // by the link itself.
  if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) return false;
  *data = WIN32_FIND_DATAW{};
  if (S_ISDIR(st.st_mode))
    data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
  else
    data->dwFileAttributes = (st.st_mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  data->ftCreationTime = fileTime(st.st_ctim);
  data->ftLastAccessTime = fileTime(st.st_atim);
  data->ftLastWriteTime = fileTime(st.st_mtim);
  if (!S_ISDIR(st.st_mode)) {
    const auto size = static_cast<ULONGLONG>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
  }
  std::copy(name.begin(), name.end(), data->cFileName);
  return true;
}

bool matches(const std::u32string& pattern, const std::u32string& name) {
  // Example: "readme.*" does not match "readme" directly, but its stem "readme" does. Likewise
  // "*.*" falls back to "*".
  if (matchesWildcard(pattern, name)) return true;
  // "name.*" also finds "name" (and so "*.*" finds everything), as on Windows.
  return pattern.size() >= 2 && pattern.ends_with(U".*") &&
         matchesWildcard(std::u32string_view(pattern).substr(0, pattern.size() - 2), name);
}

}  // namespace
}  // namespace kv::win32

using namespace kv::win32;

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::u16string text(pattern);
  // Either separator ends the folder part; the folder text keeps its trailing separator.
  size_t cut = text.find_last_of(u"\\/");
  std::u16string folderText, namePattern;
  if (cut != std::u16string::npos) {
    folderText = text.substr(0, cut + 1);
    namePattern = text.substr(cut + 1);
  } else if (text.size() >= 2 && text[1] == u':') {
    folderText = text.substr(0, 2) + u"\\";
    namePattern = text.substr(2);
  } else {
    namePattern = text;
  }
  const fs::path folder = folderText.empty() ? fs::path(".") : hostPath(folderText);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A pattern ending in a separator, such as "dir\", has no name part and finds nothing.
  if (namePattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }

  // Matching and sorting both use case-folded names, so "ABC" and "abc" compare alike and the
  // listing order ignores case.
  const std::u32string wanted = foldCase(namePattern);
  struct Found {
    std::u32string key;
    WIN32_FIND_DATAW data;
  };
  auto consider = [&](std::vector<Found>& list, const fs::path& path, const std::u16string& name) {
    std::u32string key = foldCase(name);
    if (!matches(wanted, key)) return;
    Found entry{std::move(key), {}};
    if (describe(path, name, &entry.data)) list.push_back(std::move(entry));
  };
  std::vector<Found> found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    consider(found, it->path(), fromUtf8(it->path().filename().string()));
  // Names are folded in UTF-32, so the order compares code points, not UTF-16 units.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.key < b.key; });

  // A folder lists itself and its parent first, except a drive's root.
  std::vector<Found> dots;
  const std::u16string windowsFolder = windowsPath(folder);
  const bool driveRoot = windowsFolder.size() == 3 && windowsFolder[1] == u':';
  // "." and ".." go through consider like any entry, so they appear only when the pattern matches
  // them (for example "*"), and never for a drive root or the host's root "/".
  if (!driveRoot && fs::absolute(folder, ec).lexically_normal() != fs::path("/")) {
    consider(dots, folder / ".", u".");
    consider(dots, folder / "..", u"..");
  }

  auto search = std::make_shared<FindObject>();
  // Dot entries come first, then the sorted names; the first entry is returned here and next
  // starts at 1.
  for (auto& entry : dots) search->entries.push_back(entry.data);
  for (auto& entry : found) search->entries.push_back(entry.data);
  if (search->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = search->entries[0];
  search->next = 1;
  SetLastError(ERROR_SUCCESS);
  return registerHandle(std::move(search));
}

BOOL FindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
  auto search = lookupHandleAs<FindObject>(handle);
  if (!search || !data) {
    // A valid handle with a null data pointer reports ERROR_INVALID_PARAMETER rather than
    // ERROR_INVALID_HANDLE.
    SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The lock keeps two threads sharing one search handle from returning the same entry or skipping
  // one.
  std::lock_guard g(search->lock);
  if (search->next >= search->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = search->entries[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  // The type check makes FindClose refuse, and leave open, a handle of any other kind of object.
  if (!lookupHandleAs<FindObject>(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(handle);
}
