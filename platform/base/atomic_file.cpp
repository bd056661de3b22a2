/*
 * Replaces a file whole by writing to a temporary sibling and renaming it over the target on
 * commit. open() resolves links, sweeps stale temporaries and creates the temporary exclusively,
 * or opens a character device or FIFO in place; write() and writeAt() buffer and place the bytes;
 * commit() or abandon() ends each open. The first failure is latched by fail(), after which writes
 * and the commit refuse.
 */
#include "platform/base/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

namespace fs = std::filesystem;

namespace kv {
namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
constexpr char kTempMark[] = ".kvtmp-";

// ".<name>.kvtmp-": the name cut to 200 bytes on a UTF-8 boundary, so the
// whole temporary name stays within NAME_MAX.
std::string tempPrefix(const fs::path& target) {
  std::string name = target.filename().string();
  if (name.size() > 200) {
    // Backs up off UTF-8 continuation bytes (10xxxxxx) so no character is split: if byte 200
    // continues a character that began at byte 198, the cut lands at 198 and that whole character
    // is dropped.
    std::size_t cut = 200;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return "." + name + kTempMark;
}

// A bare file name has an empty parent, so "." stands for the current folder.
fs::path folderOf(const fs::path& path) { return path.parent_path().empty() ? fs::path(".") : path.parent_path(); }

void syncFolder(const fs::path& folder) {
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder that cannot be opened is skipped, and fsync's result is ignored.
  if (dir) ::fsync(dir.get());
}

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder";
  if (S_ISBLK(mode)) return "is a block device";
  if (S_ISSOCK(mode)) return "is a socket";
  return "is not a regular file";
}

}  // namespace

bool resolveLinks(const fs::path& path, fs::path& resolved) {
  fs::path current = path;
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    // A missing name or one that is not a link ends the walk with that name, so a dangling link
    // resolves to the file it names.
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      resolved = current;
      return true;
    }
    // When lstat gives no size for the link, 256 bytes are offered instead.
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) {
      resolved = current;
      return true;
    }
    link.resize(static_cast<std::size_t>(n));
    const fs::path next(link);
    // A relative link is taken from the folder holding the link, not from the working folder.
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  // Still finding a link after 40 hops counts as a loop.
  errno = ELOOP;
  return false;
}

void removeStaleTemporaries(const fs::path& target) {
  const std::string prefix = tempPrefix(target);
  const fs::path folder = folderOf(target);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(prefix)) continue;
    const std::string_view rest = name.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    // Names not made of the prefix, a positive pid and "-" belong to no writer and are left alone;
    // a pid found is probed with signal 0, and its file is removed only on ESRCH.
    if (ec != std::errc() || end == rest.data() || *end != '-' || pid <= 0) continue;
    // EPERM means the process lives under another user: leave its file.
    if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

bool AtomicFile::fail(int err, std::string why) {
  if (error_ == 0) {
    // Only the first failure is kept, and later calls find it latched; an err of 0 is still
    // recorded as a failure, as EIO.
    error_ = err ? err : EIO;
    message_ = target_.string() + ": " + (why.empty() ? std::strerror(error_) : why);
  }
  return false;
}

bool AtomicFile::open(const fs::path& target, FileAccess access) {
  // Reopening drops the previous temporary file and descriptor and clears the last error, so one
  // object can be used again.
  abandon();
  error_ = 0;
  message_.clear();
  size_ = 0;
  direct_ = false;
  target_ = target;
  if (target.empty()) return fail(ENOENT, "no file name");
  // target_ now holds the resolved name, which the messages and the rename use.
  if (!resolveLinks(target, target_)) return fail(errno);

  struct stat st;
  const bool exists = ::stat(target_.c_str(), &st) == 0;
  // A missing target is fine, since it will be created; any other stat error stops.
  if (!exists && errno != ENOENT) return fail(errno);
  if (exists && !S_ISREG(st.st_mode)) {
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode))
      return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, kindOf(st.st_mode));
    // A device or pipe is written where it is; replacing it would put a
    // regular file in its place (run as root, /dev/null itself).
    int fd;
    do {
      // Retried on EINTR; O_NOCTTY keeps a terminal from becoming the controlling terminal.
      fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(errno);
    fd_.reset(fd);
    direct_ = true;
    buffer_.reserve(kBufferSize);
    return true;
  }

  removeStaleTemporaries(target_);
  // The counter is shared by every AtomicFile of the process, so two objects never reach for the
  // same name, while the pid keeps processes apart.
  static std::atomic<unsigned> counter{0};
  const std::string prefix = tempPrefix(target_) + std::to_string(::getpid()) + "-";
  const mode_t mode = access == FileAccess::Private ? 0600 : 0666;
  int fd = -1;
  // O_EXCL fails on an existing name rather than reuse it; EEXIST and EINTR try the next number,
  // up to 100 times, and any other error stops at once.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp_ = folderOf(target_) / (prefix + std::to_string(counter.fetch_add(1)));
    fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0 && errno != EEXIST && errno != EINTR) break;
  }
  if (fd < 0) {
    const int err = errno;
    temp_.clear();
    return fail(err, std::string("cannot create a file beside it: ") + std::strerror(err));
  }
  fd_.reset(fd);
  // O_CREAT applied the umask; a file being replaced keeps its own mode.
  if (exists && access == FileAccess::Default) ::fchmod(fd, st.st_mode & 07777);
  // Sets exactly 0600, whatever the umask did at creation.
  if (access == FileAccess::Private) ::fchmod(fd, 0600);
  buffer_.reserve(kBufferSize);
  return true;
}

bool AtomicFile::flush() {
  if (buffer_.empty()) return true;
  const bool ok = writeAll(fd_.get(), buffer_.data(), buffer_.size());
  // The buffer is dropped even when the write fails; the failure is latched, so nothing more is
  // written.
  buffer_.clear();
  return ok || fail(errno);
}

bool AtomicFile::write(const void* data, std::size_t size) {
  if (!fd_ || error_) return false;
  const char* p = static_cast<const char*>(data);
  // size_ counts bytes accepted, before they reach the file.
  size_ += size;
  // A write of 64 KiB or more goes straight to the file after the buffer is flushed, keeping bytes
  // in order; a smaller one is appended, flushing first if it would overflow: 60 KiB buffered plus
  // 8 KiB flushes the 60 and then buffers the 8.
  if (size >= kBufferSize) return flush() && (writeAll(fd_.get(), p, size) || fail(errno));
  if (buffer_.size() + size > kBufferSize && !flush()) return false;
  buffer_.insert(buffer_.end(), p, p + size);
  return true;
}

bool AtomicFile::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
  if (!fd_ || error_) return false;
  // Buffered bytes must reach the file before a positioned write can overwrite them.
  if (!flush()) return false;
  if (!writeAllAt(fd_.get(), data, size, static_cast<long long>(offset))) return fail(errno);
  // A write past the end extends size_: 8 bytes at offset 100 after 50 written makes it 108.
  if (offset + size > size_) size_ = offset + size;
  return true;
}

bool AtomicFile::commit() {
  if (!fd_) return false;
  bool ok = !error_ && flush();
  // On a device or FIFO, closing is the whole commit, with no sync and no rename.
  if (direct_) {
    fd_.reset();
    direct_ = false;
    return ok;
  }
  // The data is synced before the rename so the target never names unsynced bytes; release() hands
  // the descriptor to close so fd_ does not close it again, and close's error is still checked.
  if (ok && ::fsync(fd_.get()) != 0) ok = fail(errno);
  if (ok && ::close(fd_.release()) != 0) ok = fail(errno);
  if (ok && ::rename(temp_.c_str(), target_.c_str()) != 0) ok = fail(errno);
  if (!ok) {
    // abandon() removes the temporary file; the target was never touched.
    abandon();
    return false;
  }
  temp_.clear();
  // Syncing the folder makes the rename itself durable; its failure is not reported.
  syncFolder(folderOf(target_));
  return true;
}

void AtomicFile::abandon() {
  fd_.reset();
  direct_ = false;
  buffer_.clear();
  if (!temp_.empty()) {
    ::unlink(temp_.c_str());
    temp_.clear();
  }
}

bool writeFileAtomically(const fs::path& target, std::string_view bytes, FileAccess access, int* error,
                         std::string* message) {
  AtomicFile file;
  // Each step runs only if the previous one succeeded; on failure the destructor abandons the
  // temporary file.
  const bool ok = file.open(target, access) && file.write(bytes) && file.commit();
  if (error) *error = ok ? 0 : file.error();
  if (message) *message = ok ? std::string() : file.message();
  return ok;
}

}  // namespace kv
