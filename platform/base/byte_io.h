// Fixed-width numbers in byte buffers, little- or big-endian, read and
// written byte by byte so that neither alignment nor the host's byte order
// matters. The load/store functions are for offsets already checked against
// the buffer's size; ByteReader and ByteWriter check as they go.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// ---- At a position known to be inside the buffer

template <class T>
constexpr T loadLe(const std::uint8_t* p) {
  T v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
  return v;
}
template <class T>
constexpr T loadBe(const std::uint8_t* p) {
  T v = 0;
  for (std::size_t i = 0; i < sizeof(T); ++i) v = static_cast<T>((v << 8) | p[i]);
  return v;
}
template <class T>
constexpr void storeLe(std::uint8_t* p, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
template <class T>
constexpr void storeBe(std::uint8_t* p, T v) {
  for (std::size_t i = 0; i < sizeof(T); ++i) p[sizeof(T) - 1 - i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint16_t loadLe16(const void* p) { return loadLe<std::uint16_t>(static_cast<const std::uint8_t*>(p)); }
inline std::uint32_t loadLe32(const void* p) { return loadLe<std::uint32_t>(static_cast<const std::uint8_t*>(p)); }
inline std::uint64_t loadLe64(const void* p) { return loadLe<std::uint64_t>(static_cast<const std::uint8_t*>(p)); }
inline std::uint16_t loadBe16(const void* p) { return loadBe<std::uint16_t>(static_cast<const std::uint8_t*>(p)); }
inline std::uint32_t loadBe32(const void* p) { return loadBe<std::uint32_t>(static_cast<const std::uint8_t*>(p)); }
inline std::uint64_t loadBe64(const void* p) { return loadBe<std::uint64_t>(static_cast<const std::uint8_t*>(p)); }
inline float loadLeFloat(const void* p) { return std::bit_cast<float>(loadLe32(p)); }
inline float loadBeFloat(const void* p) { return std::bit_cast<float>(loadBe32(p)); }
inline double loadLeDouble(const void* p) { return std::bit_cast<double>(loadLe64(p)); }

inline void storeLe16(void* p, std::uint16_t v) { storeLe(static_cast<std::uint8_t*>(p), v); }
inline void storeLe32(void* p, std::uint32_t v) { storeLe(static_cast<std::uint8_t*>(p), v); }
inline void storeLe64(void* p, std::uint64_t v) { storeLe(static_cast<std::uint8_t*>(p), v); }
inline void storeBe16(void* p, std::uint16_t v) { storeBe(static_cast<std::uint8_t*>(p), v); }
inline void storeBe32(void* p, std::uint32_t v) { storeBe(static_cast<std::uint8_t*>(p), v); }

// ---- Reading with checks

// Reads fields in order from a byte buffer it does not own. A read past the
// end returns 0 (or nothing) and makes ok() false for good, so a parser may
// read a whole header and check once.
class ByteReader {
 public:
  ByteReader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  explicit ByteReader(std::string_view bytes) : ByteReader(bytes.data(), bytes.size()) {}
  explicit ByteReader(const std::vector<std::uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

  bool ok() const { return ok_; }
  std::size_t size() const { return size_; }
  std::size_t position() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  // Pointer to the next unread byte; the bytes up to size() are readable.
  const std::uint8_t* current() const { return data_ + pos_; }

  // Moves to an absolute offset; past the end fails.
  bool seek(std::size_t offset) {
    if (offset > size_) return fail();
    pos_ = offset;
    return true;
  }
  bool skip(std::size_t count) { return count <= remaining() ? (pos_ += count, true) : fail(); }
  // True when `count` more bytes can be read (and nothing is consumed).
  bool has(std::size_t count) const { return ok_ && count <= remaining(); }

  std::uint8_t u8() { return take<std::uint8_t>(false); }
  std::uint16_t le16() { return take<std::uint16_t>(false); }
  std::uint32_t le32() { return take<std::uint32_t>(false); }
  std::uint64_t le64() { return take<std::uint64_t>(false); }
  std::uint16_t be16() { return take<std::uint16_t>(true); }
  std::uint32_t be32() { return take<std::uint32_t>(true); }
  std::uint64_t be64() { return take<std::uint64_t>(true); }
  std::int16_t le16s() { return static_cast<std::int16_t>(le16()); }
  std::int32_t le32s() { return static_cast<std::int32_t>(le32()); }
  float leFloat() { return std::bit_cast<float>(le32()); }
  float beFloat() { return std::bit_cast<float>(be32()); }
  double leDouble() { return std::bit_cast<double>(le64()); }

  // Copies `count` bytes out; fails (copying nothing) past the end.
  bool bytes(void* out, std::size_t count) {
    if (!has(count)) return fail();
    if (count) std::memcpy(out, data_ + pos_, count);
    pos_ += count;
    return true;
  }
  // The next `count` bytes as a view into the buffer; empty past the end.
  std::string_view view(std::size_t count) {
    if (!has(count)) {
      fail();
      return {};
    }
    std::string_view v(reinterpret_cast<const char*>(data_ + pos_), count);
    pos_ += count;
    return v;
  }

 private:
  bool fail() {
    ok_ = false;
    return false;
  }
  template <class T>
  T take(bool bigEndian) {
    if (!has(sizeof(T))) {
      fail();
      return 0;
    }
    const T v = bigEndian ? loadBe<T>(data_ + pos_) : loadLe<T>(data_ + pos_);
    pos_ += sizeof(T);
    return v;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  bool ok_ = true;
};

// ---- Writing

// Appends fields to a byte buffer it does not own: a std::string or a
// std::vector of bytes.
template <class Buffer>
class ByteWriter {
 public:
  explicit ByteWriter(Buffer& out) : out_(out) {}

  std::size_t size() const { return out_.size(); }

  void u8(std::uint8_t v) { out_.push_back(static_cast<typename Buffer::value_type>(v)); }
  void le16(std::uint16_t v) { put(v, false); }
  void le32(std::uint32_t v) { put(v, false); }
  void le64(std::uint64_t v) { put(v, false); }
  void be16(std::uint16_t v) { put(v, true); }
  void be32(std::uint32_t v) { put(v, true); }
  void leFloat(float v) { le32(std::bit_cast<std::uint32_t>(v)); }
  void beFloat(float v) { be32(std::bit_cast<std::uint32_t>(v)); }
  void leDouble(double v) { le64(std::bit_cast<std::uint64_t>(v)); }
  void bytes(const void* data, std::size_t count) {
    const auto* p = static_cast<const typename Buffer::value_type*>(data);
    out_.insert(out_.end(), p, p + count);
  }
  void bytes(std::string_view text) { bytes(text.data(), text.size()); }
  // `count` zero bytes.
  void zeros(std::size_t count) { out_.resize(out_.size() + count); }

  // Overwrites a field written earlier (a size known only at the end).
  // False when it would reach past what was written.
  bool patchLe32(std::size_t at, std::uint32_t v) {
    if (at > out_.size() || out_.size() - at < 4) return false;
    storeLe32(reinterpret_cast<std::uint8_t*>(out_.data()) + at, v);
    return true;
  }
  bool patchBe32(std::size_t at, std::uint32_t v) {
    if (at > out_.size() || out_.size() - at < 4) return false;
    storeBe32(reinterpret_cast<std::uint8_t*>(out_.data()) + at, v);
    return true;
  }

 private:
  template <class T>
  void put(T v, bool bigEndian) {
    std::uint8_t raw[sizeof(T)];
    if (bigEndian)
      storeBe(raw, v);
    else
      storeLe(raw, v);
    bytes(raw, sizeof raw);
  }

  Buffer& out_;
};

}  // namespace kv
