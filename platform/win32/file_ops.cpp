// Operations on files and folders by name, the temporary file names and the
// atomic replacement of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform/base/atomic_file.h"
#include "platform/base/unique_fd.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace fs = std::filesystem;

namespace kv::win32 {
namespace {

// Sets the thread's last error and returns FALSE, so each failing path is a single return.
BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Goes through the path-aware mapping, so ENOENT becomes ERROR_FILE_NOT_FOUND when the parent
// folder exists and ERROR_PATH_NOT_FOUND when it does not.
BOOL failOn(int err, const fs::path& path) { return fail(fileErrorFromErrno(err, path)); }

// A null ANSI string becomes an empty wide string, so callers that must keep null apart from empty
// test for it before calling.
std::u16string wide(LPCSTR text) { return text ? toWide(text, CP_ACP) : std::u16string(); }

// Flushes the folder itself so a rename in it is on disk; an empty parent (a bare file name) means
// the current folder. A folder that cannot be opened is skipped without error, because the move
// has already happened.
void syncFolder(const fs::path& folder) {
  kv::UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
}

// Renames `from` over `to`; with `noReplace` an existing `to` fails (EEXIST).
int renameFile(const fs::path& from, const fs::path& to, bool noReplace) {
  // A plain rename replaces an existing `to` in one step.
  if (!noReplace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  // RENAME_NOREPLACE makes the existence check and the rename one atomic step, failing with
  // EEXIST.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // EINVAL or ENOSYS mean the flag or the call is not available here; any other errno, EEXIST
  // included, is the real answer. link then fails with EEXIST on an existing target, which keeps
  // the no-replace rule.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without RENAME_NOREPLACE: link + unlink is atomic too.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Copies an open regular file over `to` through kv::AtomicFile, with the
// source's permissions and times. With `noReplace` the name is first taken
// with an empty file, as Windows creates the target anew (an existing one
// fails with EEXIST), and that file is what the copy replaces. Only a
// regular file is replaced (EACCES for anything else). Returns 0 or the
// errno of the failing step.
int copyInto(int source, const struct stat& st, const fs::path& to, bool noReplace) {
  struct stat existing;
  // A folder or any other non-regular target is refused before anything is created; a missing
  // target (stat fails) passes.
  if (::stat(to.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) return EACCES;
  kv::UniqueFd placeholder;
  struct stat reserved {};
  if (noReplace) {
    // O_EXCL claims the name atomically: an existing `to` makes open fail with EEXIST, which
    // callers turn into their "exists" error.
    placeholder.reset(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!placeholder) return errno;
    ::fstat(placeholder.get(), &reserved);
  }
  // On failure the placeholder goes again, unless someone replaced it.
  auto failed = [&](int err) {
    struct stat now;
    // The placeholder is removed only while the name still points at the very inode created above
    // (same device and inode), so a file that another process put there meanwhile is left alone.
    if (placeholder && ::lstat(to.c_str(), &now) == 0 && now.st_ino == reserved.st_ino && now.st_dev == reserved.st_dev)
      ::unlink(to.c_str());
    // A step that failed without setting an error code is still a failure: 0 becomes EIO.
    return err ? err : EIO;
  };
  kv::AtomicFile out;
  if (!out.open(to)) return failed(out.error());
  char buffer[64 * 1024];
  for (;;) {
    // The loop ends at the first read shorter than the buffer. For example, a 100 000-byte file is
    // read as 65 536 and then 34 464 bytes; a file of exactly 65 536 bytes takes one more read
    // that returns 0.
    const long long n = kv::readFull(source, buffer, sizeof buffer);
    if (n < 0) return failed(errno);
    if (n > 0 && !out.write(buffer, static_cast<size_t>(n))) return failed(out.error());
    if (n < static_cast<long long>(sizeof buffer)) break;
  }
  // Only commit puts the new content under the target name; every earlier failure leaves the old
  // target as it was.
  if (!out.commit()) return failed(out.error());
  ::chmod(out.target().c_str(), st.st_mode & 07777);
  // The mode was masked with 07777 to keep the permission, setuid, setgid and sticky bits without
  // the file-type bits. The access and modification times follow utimensat's order, and neither
  // call's result changes the outcome.
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ::utimensat(AT_FDCWD, out.target().c_str(), times, 0);
  return 0;
}

}  // namespace

// Turns the errno reported by the kv:: helper into the last error through the path-aware mapping.
bool writeFileAtomically(const fs::path& file, std::string_view bytes) {
  int err = 0;
  if (kv::writeFileAtomically(file, bytes, kv::FileAccess::Default, &err)) return true;
  SetLastError(fileErrorFromErrno(err, file));
  return false;
}

}  // namespace kv::win32

using namespace kv::win32;

BOOL DeleteFileW(LPCWSTR name) {
  if (!name || !*name) return fail(ERROR_PATH_NOT_FOUND);
  const fs::path path = hostPath(name);
  struct stat st;
  // lstat rather than stat, so a symbolic link is deleted itself, even a dangling link or one that
  // points to a folder.
  if (::lstat(path.c_str(), &st) != 0) return failOn(errno, path);
  // A folder is refused with access denied before unlink is tried.
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  if (::unlink(path.c_str()) != 0) return failOn(errno, path);
  return TRUE;
}

// The temporary from wide() lives until the end of the full expression, so its c_str() stays valid
// for the whole call; a null name stays null so DeleteFileW reports it.
BOOL DeleteFileA(LPCSTR name) { return DeleteFileW(name ? wide(name).c_str() : nullptr); }

BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  if (!from || !*from || !to || !*to) return fail(ERROR_INVALID_PARAMETER);
  const fs::path source = hostPath(from);
  fs::path target = hostPath(to);
  struct stat st;
  // A missing source fails here, before the target is examined; lstat lets a link be moved as a
  // link.
  if (::lstat(source.c_str(), &st) != 0) return failOn(errno, source);

  // "a.txt" -> "A.txt" names the same entry: rename it to the new spelling.
  if (target == source) {
    // Equal host paths mean that both names resolved to the same existing entry, for example
    // "C:\data\a.txt" to "C:\data\A.txt". The caller's own spelling of the last component then
    // becomes the new name in the source's folder.
    std::u16string toText(to);
    size_t cut = toText.find_last_of(u"\\/");
    std::u16string last = cut == std::u16string::npos ? toText : toText.substr(cut + 1);
    // A trailing separator leaves no last name, so there is nothing to rename.
    if (last.empty()) return TRUE;
    target = source.parent_path() / fs::path(toUtf8(last));
    // Same spelling: moving an entry onto itself succeeds without touching it.
    if (target == source) return TRUE;
    return ::rename(source.c_str(), target.c_str()) == 0 ? TRUE : failOn(errno, target);
  }

  const bool replace = flags & MOVEFILE_REPLACE_EXISTING;
  // Without MOVEFILE_REPLACE_EXISTING the rename must not replace, which is why noReplace is the
  // negated flag.
  int err = renameFile(source, target, !replace);
  // Copying is the fallback only for EXDEV (source and target on different file systems), only for
  // a regular file, and only with MOVEFILE_COPY_ALLOWED. Folders and links across file systems
  // fail with the rename's error.
  if (err == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && S_ISREG(st.st_mode)) {
    kv::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) return failOn(errno, source);
    err = copyInto(in.get(), st, target, !replace);
    // The source is removed only after a complete copy; if that unlink fails, the copy stays at
    // the target and the error is returned.
    if (err == 0 && ::unlink(source.c_str()) != 0) err = errno;
  }
  if (err == 0) {
    if (flags & MOVEFILE_WRITE_THROUGH) syncFolder(target.parent_path());
    return TRUE;
  }
  // EEXIST comes only from the no-replace path and is reported as ERROR_ALREADY_EXISTS, the error
  // documented for MoveFileEx.
  if (err == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  // Renaming onto a folder (EISDIR) or a non-empty folder (ENOTEMPTY) is reported as access
  // denied.
  if (err == EISDIR || err == ENOTEMPTY) return fail(ERROR_ACCESS_DENIED);
  return failOn(err, target);
}

BOOL MoveFileExA(LPCSTR from, LPCSTR to, DWORD flags) {
  // wide() would turn a null into an empty string; both cases fail with the same error in
  // MoveFileExW as well.
  if (!from || !to) return fail(ERROR_INVALID_PARAMETER);
  return MoveFileExW(wide(from).c_str(), wide(to).c_str(), flags);
}

// No MOVEFILE_REPLACE_EXISTING is passed, so MoveFile never replaces an existing target.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to) { return MoveFileExW(from, to, MOVEFILE_COPY_ALLOWED); }
BOOL MoveFileA(LPCSTR from, LPCSTR to) { return MoveFileExA(from, to, MOVEFILE_COPY_ALLOWED); }

BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
  if (!from || !*from || !to || !*to) return fail(ERROR_INVALID_PARAMETER);
  const fs::path source = hostPath(from);
  const fs::path target = hostPath(to);
  // The source is opened first, so a missing source is reported before any check on the target.
  kv::UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) return failOn(errno, source);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) return failOn(errno, source);
  if (S_ISDIR(st.st_mode)) return fail(ERROR_ACCESS_DENIED);
  std::error_code ec;
  // symlink_status makes a dangling link at the target count as existing. This early check only
  // picks the error code; the O_EXCL placeholder in copyInto repeats it atomically.
  if (failIfExists && fs::exists(fs::symlink_status(target, ec))) return fail(ERROR_FILE_EXISTS);
  // is_directory follows links, so a link to a folder is refused as well.
  if (fs::is_directory(target, ec)) return fail(ERROR_ACCESS_DENIED);
  int err = copyInto(in.get(), st, target, failIfExists);
  if (err == 0) return TRUE;
  // Here EEXIST becomes ERROR_FILE_EXISTS, unlike the ERROR_ALREADY_EXISTS of MoveFileEx.
  if (err == EEXIST) return fail(ERROR_FILE_EXISTS);
  return failOn(err, target);
}

BOOL CopyFileA(LPCSTR from, LPCSTR to, BOOL failIfExists) {
  if (!from || !to) return fail(ERROR_INVALID_PARAMETER);
  return CopyFileW(wide(from).c_str(), wide(to).c_str(), failIfExists);
}

BOOL CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) return fail(ERROR_PATH_NOT_FOUND);
  const fs::path folder = hostPath(path);
  // The mode 0777 is narrowed by the process umask.
  if (::mkdir(folder.c_str(), 0777) == 0) return TRUE;
  // EEXIST also covers a file that already has the name.
  if (errno == EEXIST) return fail(ERROR_ALREADY_EXISTS);
  return failOn(errno, folder);
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security) {
  return CreateDirectoryW(path ? wide(path).c_str() : nullptr, security);
}

BOOL RemoveDirectoryW(LPCWSTR path) {
  if (!path || !*path) return fail(ERROR_PATH_NOT_FOUND);
  const fs::path folder = hostPath(path);
  if (::rmdir(folder.c_str()) == 0) return TRUE;
  if (errno == ENOTDIR) {
    // The last component itself is a file (a missing folder on the way is
    // still ERROR_PATH_NOT_FOUND).
    struct stat st;
    // lstat succeeding means the whole path exists, so its last component is not a folder. For
    // example, rmdir on a link to a folder gives ENOTDIR, and the link itself is found, giving
    // ERROR_DIRECTORY.
    if (::lstat(folder.c_str(), &st) == 0) return fail(ERROR_DIRECTORY);
  }
  return failOn(errno, folder);
}

BOOL RemoveDirectoryA(LPCSTR path) { return RemoveDirectoryW(path ? wide(path).c_str() : nullptr); }

DWORD GetFileAttributesW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  const fs::path path = hostPath(name);
  struct stat st;
  // stat follows links, so a link reports its target's attributes and a dangling link fails.
  if (::stat(path.c_str(), &st) != 0) {
    SetLastError(fileErrorFromErrno(errno, path));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  // Any write bit for owner, group or others counts as writable: mode 0444 gives
  // FILE_ATTRIBUTE_READONLY, 0644 gives FILE_ATTRIBUTE_NORMAL.
  return (st.st_mode & 0222) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}

DWORD GetFileAttributesA(LPCSTR name) { return GetFileAttributesW(name ? wide(name).c_str() : nullptr); }

UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName) {
  if (!path || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string base(path);
  // A separator is added unless the path already ends in one; an empty path gives names with no
  // folder part.
  if (!base.empty() && base.back() != u'\\' && base.back() != u'/') base += u'\\';
  std::u16string pre = prefix ? std::u16string(prefix).substr(0, 3) : std::u16string();
  auto nameFor = [&](UINT number) {
    char hex[8];
    // Numbers are at most 0xFFFF, so at most four hex digits plus the terminator fit in 8 chars:
    // 0x1A2B with prefix "abc" in "C:\tmp" gives "C:\tmp\abc1A2B.tmp".
    std::snprintf(hex, sizeof hex, "%X", number);
    std::u16string name = base + pre;
    for (const char* c = hex; *c; ++c) name += static_cast<char16_t>(*c);
    return name + u".tmp";
  };
  auto deliver = [&](const std::u16string& name, UINT number) -> UINT {
    // MAX_PATH counts the terminator, so the name must be shorter than MAX_PATH.
    if (name.size() >= MAX_PATH) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return 0;
    }
    std::copy(name.begin(), name.end(), tempFileName);
    tempFileName[name.size()] = 0;
    return number;
  };

  // With a caller's number, only the name is formed: the folder is not checked and no file is
  // created.
  if (unique != 0) {
    // Only the low 16 bits count: 0x12345 gives 0x2345, and 0x10000 gives 0, which becomes 1.
    unique &= 0xFFFF;
    if (unique == 0) unique = 1;  // Windows never forms the number 0
    return deliver(nameFor(unique), unique);
  }
  const fs::path folder = hostPath(path);
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  std::random_device seed;
  // The start lies in 1..0xFFFF.
  const UINT start = (seed() % 0xFFFF) + 1;
  for (UINT i = 0; i < 0xFFFF; ++i) {
    // Walks all 65 535 numbers once, wrapping past 0xFFFF back to 1. For example, start 0xFFFE
    // gives 0xFFFE, then 0xFFFF, then 1, and 0 is never produced.
    const UINT number = (start + i - 1) % 0xFFFF + 1;
    const std::u16string name = nameFor(number);
    // A name already too long is handed to deliver only to report ERROR_FILENAME_EXCED_RANGE;
    // nothing is created.
    if (name.size() >= MAX_PATH) return deliver(name, number);
    const fs::path file = hostPath(name);
    // O_EXCL claims the name atomically against other processes; the empty file is kept so the
    // name stays taken.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return deliver(name, number);
    }
    // Any error other than the name being taken stops the search.
    if (errno != EEXIST) {
      SetLastError(fileErrorFromErrno(errno, file));
      return 0;
    }
  }
  // Every one of the 65 535 names already exists.
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR tempFileName) {
  if (!path || !tempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WCHAR name[MAX_PATH];
  const std::u16string widePrefix = wide(prefix);
  // widePrefix is kept in a variable so that its buffer outlives the call; a null prefix is passed
  // on as null.
  UINT number = GetTempFileNameW(wide(path).c_str(), prefix ? widePrefix.c_str() : nullptr, unique, name);
  if (number == 0) return 0;
  const std::string bytes = toMultiByte(name, CP_ACP);
  // In a multi-byte code page the ANSI form can take more bytes than the UTF-16 name has units, so
  // the length limit is checked again.
  if (bytes.size() >= MAX_PATH) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  std::copy(bytes.begin(), bytes.end(), tempFileName);
  tempFileName[bytes.size()] = 0;
  return number;
}
