#include "tonelink/input_file.h"

#include <sys/stat.h>

namespace tonelink {

bool InputFile::open(const std::string& path) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_) return false;
  struct stat st {};
  if (::fstat(::fileno(file_.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
    file_.reset();
    return false;
  }
  size_ = static_cast<std::uint64_t>(st.st_size);
  position_ = 0;
  return true;
}

bool InputFile::read(void* data, std::size_t size) {
  if (!file_ || size > remaining()) return false;
  if (std::fread(data, 1, size, file_.get()) != size) return false;
  position_ += size;
  return true;
}

bool InputFile::readByte(std::uint8_t& value) { return read(&value, 1); }

bool InputFile::readU16(std::uint16_t& value) {
  std::uint8_t b[2];
  if (!read(b, sizeof b)) return false;
  value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool InputFile::readU32(std::uint32_t& value) {
  std::uint8_t b[4];
  if (!read(b, sizeof b)) return false;
  value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
          (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  return true;
}

}  // namespace tonelink
