// Internal to the cross-process window part: little-endian field helpers
// shared by the list files and the request socket, and the request server.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kv::win32::remote {

inline void putU32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void putU64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads fields from a byte string, refusing to read past its end.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}
  size_t left() const { return bytes_.size() - pos_; }
  bool u8(std::uint8_t& v) {
    if (left() < 1) return false;
    v = static_cast<std::uint8_t>(bytes_[pos_++]);
    return true;
  }
  bool u32(std::uint32_t& v) { return little(v, 4); }
  bool u64(std::uint64_t& v) { return little(v, 8); }
  bool bytes(std::string& out, size_t n) {
    if (left() < n) return false;
    out.assign(bytes_.substr(pos_, n));
    pos_ += n;
    return true;
  }

 private:
  template <class T>
  bool little(T& v, int size) {
    if (left() < static_cast<size_t>(size)) return false;
    v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<T>(static_cast<std::uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += static_cast<size_t>(size);
    return true;
  }
  std::string_view bytes_;
  size_t pos_ = 0;
};

// Starts this process's request server once; later calls do nothing.
void startServer();

}  // namespace kv::win32::remote
