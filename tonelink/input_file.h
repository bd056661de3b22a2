// A binary input file read field by field, little-endian, with its size known
// up front so that readers can check counts against it before trusting them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/unique_fd.h"

namespace tonelink {

class InputFile {
 public:
  // Opens a host path for reading; false when it cannot be opened or is not
  // a regular file (a folder, a device, a FIFO: never waited on nor read).
  bool open(const std::string& path);

  std::uint64_t size() const { return size_; }
  std::uint64_t position() const { return position_; }
  std::uint64_t remaining() const { return size_ - position_; }

  // Each read fails (returns false) on a short read and then leaves the
  // position where it was not trusted any more; callers stop at the first.
  bool read(void* data, std::size_t size);
  bool readU16(std::uint16_t& value);
  bool readU32(std::uint32_t& value);
  bool readByte(std::uint8_t& value);
  // Passes over `size` bytes; false when fewer remain.
  bool skip(std::uint64_t size);

 private:
  kv::UniqueFd fd_;
  std::uint64_t size_ = 0;
  std::uint64_t position_ = 0;
  // Bytes read ahead from the file: buffer_[next_..] come next.
  std::vector<std::uint8_t> buffer_;
  std::size_t next_ = 0;
};

}  // namespace tonelink
