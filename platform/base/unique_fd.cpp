/*
 * Implements UniqueFd::reset and loops around write, pwrite and read that retry after EINTR and
 * continue after short transfers. They stop when all bytes are moved, on an error, or, for reads,
 * at end of file.
 */
#include "platform/base/unique_fd.h"

#include <unistd.h>
#include <cerrno>

namespace kv {

void UniqueFd::reset(int fd) noexcept {
  // close(2) must not be retried on EINTR: the descriptor is gone either way.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

bool writeAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // A short write moves p forward and shrinks size. For example, 10 bytes with a write of 6
    // leads to a second call for the last 4.
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero return is not an error for write, so EIO is set to give callers an errno.
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool writeAllAt(int fd, const void* data, std::size_t size, long long offset) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    // pwrite leaves the file position alone, so the loop advances offset itself.
    const ssize_t n = ::pwrite(fd, p, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    offset += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

long long readFull(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // An error returns -1 even after earlier bytes were read, so that partial count is not
    // reported.
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

}  // namespace kv
