/*
 * Keeps one text in a named shared-memory block laid out as a 4-byte little-endian count followed
 * by that many bytes. Create maps the block and records its real region size in size_; write
 * checks every count against that size before copying, and Data checks the stored count the same
 * way before decoding. Blocks from earlier Create calls stay mapped in earlier_ until Destroy,
 * which the destructor also calls. lastErr_ holds the Win32 code of the last failure, or 0 after a
 * successful Create.
 */
#include "mainprog/kit/mem_map.h"

#include <cstring>

#include "platform/base/byte_io.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/file_mapping.h"
#include "platform/win32/handle.h"

namespace {
// Size of the count field; the text starts at this offset, so a block of size_ bytes holds at most
// size_ - 4 text bytes.
constexpr uint32_t kHeader = 4;
}

CMemMap::~CMemMap() { Destroy(); }

// Unmaps the view before closing its mapping handle, then clears both, so releasing the same Block
// twice does nothing.
void CMemMap::release(Block& block) {
  if (block.view) UnmapViewOfFile(block.view);
  if (block.mapping) CloseHandle(block.mapping);
  block = Block{};
}

// Afterwards current_.view is null, so write and Data fail with ERROR_INVALID_DATA until the next
// successful Create.
void CMemMap::Destroy() {
  release(current_);
  for (Block& b : earlier_) release(b);
  earlier_.clear();
  size_ = 0;
}

VARIANT_BOOL CMemMap::Create(std::u16string_view MapName, int32_t MemLen) {
  if (MapName.empty()) return VARIANT_FALSE;
  if (MemLen <= 0) {  // not a size: it would read as 4 GB
    lastErr_ = ERROR_INVALID_PARAMETER;
    return VARIANT_FALSE;
  }
  // The previous block's handles move to earlier_ instead of being closed, and current_ is cleared
  // so a failure below leaves no view.
  if (current_.mapping) earlier_.push_back(current_);
  current_ = Block{};
  size_ = 0;
  const std::u16string name(MapName);
  current_.mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(MemLen), name.c_str());
  // Read right after the call: on success the code is ERROR_ALREADY_EXISTS when the name was
  // already taken, and that decides below whether the count is reset.
  lastErr_ = static_cast<int32_t>(GetLastError());
  if (!current_.mapping) {
    release(current_);
    return VARIANT_FALSE;
  }
  const bool existed = lastErr_ == ERROR_ALREADY_EXISTS;
  current_.view = MapViewOfFile(current_.mapping, FILE_MAP_WRITE, 0, 0, 0);
  if (!current_.view) {
    lastErr_ = static_cast<int32_t>(GetLastError());
    return VARIANT_FALSE;  // the mapping stays held until Destroy
  }
  MEMORY_BASIC_INFORMATION info{};
  // RegionSize is the mapped size in whole pages, so it can exceed MemLen; for example MemLen 100
  // with 4096-byte pages gives 4096.
  if (VirtualQuery(current_.view, &info, sizeof info) == 0 || info.RegionSize < kHeader) {
    lastErr_ = ERROR_INVALID_DATA;  // too small to hold even the count
    release(current_);
    return VARIANT_FALSE;
  }
  size_ = info.RegionSize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(info.RegionSize);
  // Only a block this call made gets its count zeroed; a found block keeps the count its writer
  // left.
  if (!existed) kv::storeLe32(static_cast<uint8_t*>(current_.view), 0);
  lastErr_ = 0;
  return VARIANT_TRUE;
}

bool CMemMap::write(const void* bytes, uint32_t count) {
  if (!current_.view) {
    lastErr_ = ERROR_INVALID_DATA;
    return false;
  }
  // Create guarantees size_ >= 4, so the subtraction cannot wrap; for example a 4096-byte block
  // accepts at most 4092 bytes.
  if (count > size_ - kHeader) {
    lastErr_ = ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  auto* block = static_cast<uint8_t*>(current_.view);
  if (count) std::memcpy(block + kHeader, bytes, count);
  // The count is stored even for zero bytes, so an empty text overwrites the old count and the
  // block reads as empty.
  kv::storeLe32(block, count);
  return true;
}

std::u16string CMemMap::Data() {
  if (!current_.view) {
    lastErr_ = ERROR_INVALID_DATA;
    return {};
  }
  const auto* block = static_cast<const uint8_t*>(current_.view);
  const uint32_t count = kv::loadLe32(block);  // read once: another process may change it
  // A count the block cannot hold is refused; for example 5000 in a 4096-byte block gives the
  // empty text.
  if (count > size_ - kHeader) {
    lastErr_ = ERROR_INVALID_DATA;
    return {};
  }
  return kv::win32::toWide(std::string_view(reinterpret_cast<const char*>(block + kHeader), count));
}

bool CMemMap::Data(std::u16string_view text) {
  const std::string bytes = kv::win32::toMultiByte(text);
  // The code-page form can be longer than the UTF-16 text, so its length is checked before the
  // 32-bit cast.
  if (bytes.size() > UINT32_MAX) {
    lastErr_ = ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  return write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

bool CMemMap::DataPtr(std::u16string_view text) {
  // Two bytes per character; this bound keeps text.size() * 2 plus the header within 32 bits.
  if (text.size() > (UINT32_MAX - kHeader) / 2) {
    lastErr_ = ERROR_INSUFFICIENT_BUFFER;
    return false;
  }
  std::string bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    // Low byte first, then high byte, which gives UTF-16LE.
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return write(bytes.data(), static_cast<uint32_t>(bytes.size()));
}
