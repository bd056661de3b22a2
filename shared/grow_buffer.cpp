/*
 * Append drives all growth. It checks the total against kMaxBytes, then loops: AdjustGrowth picks
 * a byte size and Resize allocates a larger zeroed block and copies the old bytes, until the
 * capacity covers the data plus one spare byte. Alloc and Attach start the buffer over; Release
 * empties it. CStringBuffer narrows growth to an exact fit and writes a wide terminator after each
 * append. Failures store a code in error_ and call the matching failure hook.
 */
#include "shared/grow_buffer.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// Sizes beyond this are refused rather than risking 32-bit overflow in the
// arithmetic of the callers (who count bytes in DWORDs).
constexpr ULONGLONG kMaxBytes = 0x7FFFFFF0;

std::unique_ptr<BYTE[]> allocZeroed(ULONGLONG bytes) {
  if (bytes > kMaxBytes) return nullptr;
  // A zero-byte request gets one byte so that a non-null block always means success; nothrow turns
  // a failed allocation into null.
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[bytes == 0 ? 1 : bytes]());
}

}  // namespace

void CGrowBuffer::Release() {
  buffer_.reset();
  used_ = 0;
  capacity_ = 0;
  elementSize_ = 1;
}

BOOL CGrowBuffer::Alloc(DWORD count, DWORD elementSize) {
  Release();
  elementSize_ = elementSize;
  // The 64-bit product cannot wrap, so 0x40000000 elements of 4 bytes are refused by allocZeroed
  // rather than shrinking to a small size.
  ULONGLONG bytes = ULONGLONG{count} * elementSize;
  auto block = allocZeroed(bytes);
  if (!block) {
    error_.Fail(KV_ERR_OUT_OF_MEMORY);
    OnAllocFailed();
    return FALSE;
  }
  buffer_ = std::move(block);
  capacity_ = static_cast<DWORD>(bytes);
  return TRUE;
}

BOOL CGrowBuffer::Resize(DWORD count, int mode) {
  if (mode == 1) return Alloc(count, 1);
  ULONGLONG newSize = ULONGLONG{elementSize_} * count;
  std::unique_ptr<BYTE[]> block;
  // block stays null when the size is not above the capacity, so the failure branch handles both
  // shrink requests and failed allocations.
  if (newSize > capacity_) block = allocZeroed(newSize);
  if (!block) {
    error_.Fail(KV_ERR_RESIZE);
    OnResizeFailed(static_cast<DWORD>(newSize > kMaxBytes ? kMaxBytes : newSize));
    return FALSE;
  }
  if (buffer_ && capacity_) std::memcpy(block.get(), buffer_.get(), capacity_);
  buffer_ = std::move(block);
  capacity_ = static_cast<DWORD>(newSize);
  return TRUE;
}

void CGrowBuffer::AdjustGrowth(DWORD needed, DWORD& size) {
  // A plain buffer past its step would otherwise try sizes it already has and
  // fail; keep it growing geometrically instead.
  if (size <= capacity_) {
    ULONGLONG grown = ULONGLONG{capacity_} * 2;
    if (grown < needed) grown = needed;
    size = static_cast<DWORD>(grown > kMaxBytes ? kMaxBytes : grown);
  }
}

BOOL CGrowBuffer::Set(const void* data, LONG bytes) {
  used_ = 0;
  return Append(data, bytes);
}

BOOL CGrowBuffer::Append(const void* data, LONG bytes) {
  if (bytes <= 0 || !data) return FALSE;
  // The +1 keeps a spare byte past the data: 100 used plus 50 appended needs 151.
  ULONGLONG needed = ULONGLONG{used_} + static_cast<ULONGLONG>(bytes) + 1;
  if (needed > kMaxBytes) {
    error_.Fail(KV_ERR_RESIZE);
    OnResizeFailed(static_cast<DWORD>(kMaxBytes));
    return FALSE;
  }
  DWORD size = step_;
  DWORD passes = 0;
  while (capacity_ < needed) {
    AdjustGrowth(static_cast<DWORD>(needed), size);
    // size is in bytes, and Resize multiplies the element count back by the element size.
    if (!Resize(size / elementSize_, 0)) return FALSE;
    if (++passes >= passes_) {
      // After passes_ rounds within one append, the size reached becomes the starting step for
      // later appends.
      step_ = size;
      passes = 0;
    }
    size = size > kMaxBytes / 2 ? static_cast<DWORD>(kMaxBytes) : size * 2;
  }
  std::memcpy(buffer_.get() + used_, data, static_cast<size_t>(bytes));
  used_ += static_cast<DWORD>(bytes);
  return TRUE;
}

void CGrowBuffer::Attach(std::unique_ptr<BYTE[]> buffer, DWORD capacity, DWORD elementSize) {
  Release();
  buffer_ = std::move(buffer);
  capacity_ = buffer_ ? capacity : 0;
  elementSize_ = elementSize;
  used_ = 0;
}

// For 151 bytes needed the size is 153, Resize(76) gives 152 bytes, so the result covers the text
// and its terminator.
void CStringBuffer::AdjustGrowth(DWORD needed, DWORD& size) { size = needed + 2; }

BOOL CStringBuffer::Set(const WCHAR* text, LONG length) {
  used_ = 0;
  return Append(text, length);
}

BOOL CStringBuffer::Append(const WCHAR* text, LONG length) {
  elementSize_ = 2;
  if (!text) return FALSE;
  if (length < 0) length = static_cast<LONG>(std::char_traits<char16_t>::length(text));
  // This bound keeps length * 2 within a LONG and within kMaxBytes.
  if (length > static_cast<LONG>(kMaxBytes / 2)) return FALSE;
  if (!CGrowBuffer::Append(text, length * 2)) return FALSE;
  // Set() rewinds over older, longer text: terminate right after this one.
  if (capacity_ >= used_ + 2) {
    buffer_[used_] = 0;
    buffer_[used_ + 1] = 0;
  }
  return TRUE;
}

const WCHAR* CStringBuffer::GetString() const {
  if (!buffer_ || used_ == 0) return u"";
  return reinterpret_cast<const WCHAR*>(buffer_.get());
}
