/*
 * Takes and drops flock locks on a descriptor (FileLock), and opens a lock file or folder and
 * locks it in one step (LockedFile). A FileLock does not own its descriptor; LockedFile keeps the
 * descriptor in a UniqueFd beside the lock and releases the lock before the descriptor is closed.
 */
#include "platform/base/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <utility>

namespace kv {

FileLock::FileLock(int fd, LockKind kind, LockWait wait) {
  // A negative descriptor is reported as EBADF without calling flock.
  if (fd < 0) {
    error_ = EBADF;
    return;
  }
  const int op = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | (wait == LockWait::Try ? LOCK_NB : 0);
  // With LOCK_NB a taken lock fails at once with EWOULDBLOCK; without it flock waits, and a signal
  // that interrupts the wait only restarts it.
  while (::flock(fd, op) != 0) {
    if (errno == EINTR) continue;
    error_ = errno;
    return;
  }
  // fd_ is set only after success, so held() is false after any failure.
  fd_ = fd;
}

// The moved-from lock holds nothing, so its destructor unlocks nothing.
FileLock::FileLock(FileLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(std::exchange(other.error_, 0)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

void FileLock::release() {
  // Unlock explicitly: the descriptor may outlive the lock, or be shared
  // with a child that has not exec'ed yet.
  if (fd_ >= 0) ::flock(fd_, LOCK_UN);
  fd_ = -1;
}

LockedFile::LockedFile(const std::filesystem::path& path, const Options& options) {
  // An empty path locks the current folder.
  const char* name = path.empty() ? "." : path.c_str();
  int flags = O_CLOEXEC;
  if (options.folder)
    flags |= O_RDONLY | O_DIRECTORY;
  else
    flags |= O_RDWR | (options.create ? O_CREAT : 0);
  int fd;
  do {
    fd = ::open(name, flags, options.mode);
  } while (fd < 0 && errno == EINTR);
  // A lock file another user made read-only can still carry a lock.
  if (fd < 0 && errno == EACCES && !options.folder) fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error_ = errno;
    return;
  }
  fd_.reset(fd);
  // The lock's error, 0 on success, becomes the object's.
  lock_ = FileLock(fd, options.kind, options.wait);
  error_ = lock_.error();
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept {
  if (this != &other) {
    lock_.release();
    fd_ = std::move(other.fd_);
    lock_ = std::move(other.lock_);
    error_ = std::exchange(other.error_, 0);
  }
  return *this;
}

}  // namespace kv
