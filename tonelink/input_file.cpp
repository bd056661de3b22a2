/*
 * Reads a regular file through a 64 KiB read-ahead buffer. Its size comes from fstat at open, and
 * position_ counts the bytes handed out, so read and skip refuse any request larger than
 * remaining() before touching the file. The fixed-width readers build on read and decode
 * little-endian values.
 */
#include "tonelink/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/base/byte_io.h"

namespace tonelink {
namespace {

constexpr std::size_t kReadAhead = 64 * 1024;

}  // namespace

bool InputFile::open(const std::string& path) {
  // Reopening drops the old descriptor and any bytes read ahead from it.
  fd_.reset();
  buffer_.clear();
  next_ = 0;
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
  int fd;
  // An open cut short by a signal is retried.
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return false;
  fd_.reset(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    fd_.reset();
    return false;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  position_ = 0;
  return true;
}

bool InputFile::read(void* data, std::size_t size) {
  // An oversized request fails without consuming anything.
  if (!fd_ || size > remaining()) return false;
  auto* out = static_cast<std::uint8_t*>(data);
  std::size_t done = 0;
  while (done < size) {
    // The file is read again only when every buffered byte has been used.
    if (next_ == buffer_.size()) {
      buffer_.resize(kReadAhead);
      const long long n = kv::readFull(fd_.get(), buffer_.data(), buffer_.size());
      buffer_.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
      next_ = 0;
      if (n <= 0) return false;  // a read error, or the file shrank
    }
    const std::size_t take = std::min(size - done, buffer_.size() - next_);
    std::memcpy(out + done, buffer_.data() + next_, take);
    next_ += take;
    done += take;
  }
  // position_ advances only when the whole request was copied.
  position_ += size;
  return true;
}

bool InputFile::skip(std::uint64_t size) {
  if (!fd_ || size > remaining()) return false;
  const std::uint64_t buffered = buffer_.size() - next_;
  if (size <= buffered) {
    next_ += static_cast<std::size_t>(size);
  } else {
    // The buffered bytes count as skipped, so the seek covers the rest: 100 buffered and a skip of
    // 300 seek 200. The buffer is then emptied.
    if (::lseek(fd_.get(), static_cast<off_t>(size - buffered), SEEK_CUR) < 0) return false;
    buffer_.clear();
    next_ = 0;
  }
  position_ += size;
  return true;
}

bool InputFile::readByte(std::uint8_t& value) { return read(&value, 1); }

bool InputFile::readU16(std::uint16_t& value) {
  std::uint8_t b[2];
  if (!read(b, sizeof b)) return false;
  value = kv::loadLe16(b);
  return true;
}

bool InputFile::readU32(std::uint32_t& value) {
  std::uint8_t b[4];
  if (!read(b, sizeof b)) return false;
  value = kv::loadLe32(b);
  return true;
}

}  // namespace tonelink
