// Whole-file advisory locks (flock(2)) between processes of one machine.
// A lock belongs to the open file description, so two descriptors opened
// separately conflict even inside one process, and the kernel frees the lock
// when its holder dies.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "platform/base/unique_fd.h"

namespace kv {

enum class LockKind { Shared, Exclusive };
enum class LockWait { Block, Try };

// Holds a flock on a descriptor the caller keeps open, from construction
// until destruction or release(). Waiting is retried when a signal
// interrupts it; any other failure is reported, never taken for a lock.
class FileLock {
 public:
  FileLock() = default;
  FileLock(int fd, LockKind kind, LockWait wait = LockWait::Block);
  ~FileLock() { release(); }
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // The errno of a failed attempt: EWOULDBLOCK when LockWait::Try found the
  // lock taken; 0 while held.
  int error() const { return error_; }
  void release();

 private:
  int fd_ = -1;
  int error_ = 0;
};

// A lock file (or folder) opened and locked in one step; the descriptor and
// the lock live as long as the object.
class LockedFile {
 public:
  struct Options {
    bool create = true;   // create a missing lock file (never a folder)
    mode_t mode = 0644;   // for a created file, less the umask
    bool folder = false;  // lock a folder rather than a file
    LockKind kind = LockKind::Exclusive;
    LockWait wait = LockWait::Block;
  };
  LockedFile() = default;
  explicit LockedFile(const std::filesystem::path& path) : LockedFile(path, Options{}) {}
  LockedFile(const std::filesystem::path& path, const Options& options);
  LockedFile(LockedFile&&) noexcept = default;
  // Unlocks what is held before its descriptor is closed: the member-wise
  // default would close first and then unlock a number that another thread
  // may already have been given for a file of its own.
  LockedFile& operator=(LockedFile&& other) noexcept;

  bool held() const { return lock_.held(); }
  // The errno of the failed open or lock; 0 while held.
  int error() const { return error_; }
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;  // declared first: the lock is released before the close
  FileLock lock_;
  int error_ = 0;
};

}  // namespace kv
