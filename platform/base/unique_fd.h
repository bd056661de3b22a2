// Ownership of POSIX file descriptors, and whole reads and writes on them
// that go on after a signal interrupts them.
#pragma once

#include <cstddef>
#include <utility>

namespace kv {

// Owns one file descriptor and closes it once. -1 means none.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }
  int release() noexcept { return std::exchange(fd_, -1); }
  // Closes the descriptor held (if any) and takes `fd`.
  void reset(int fd = -1) noexcept;

 private:
  int fd_ = -1;
};

// Writes all `size` bytes. False with errno set when a write fails (EIO for a
// write that makes no progress).
bool writeAll(int fd, const void* data, std::size_t size);

// Writes all `size` bytes at `offset` without moving the file position.
bool writeAllAt(int fd, const void* data, std::size_t size, long long offset);

// Reads up to `size` bytes, stopping early only at the end of the file.
// Returns the count read, or -1 with errno set.
long long readFull(int fd, void* data, std::size_t size);

}  // namespace kv
