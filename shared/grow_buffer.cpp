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
  return std::unique_ptr<BYTE[]>(new (std::nothrow) BYTE[bytes == 0 ? 1 : bytes]());
}

}  // namespace

void CGrowBuffer::Release() {
  m_buffer.reset();
  m_used = 0;
  m_capacity = 0;
  m_elementSize = 1;
}

BOOL CGrowBuffer::Alloc(DWORD count, DWORD elementSize) {
  Release();
  m_elementSize = elementSize;
  ULONGLONG bytes = ULONGLONG{count} * elementSize;
  auto block = allocZeroed(bytes);
  if (!block) {
    m_error.Fail(KV_ERR_OUT_OF_MEMORY);
    OnAllocFailed();
    return FALSE;
  }
  m_buffer = std::move(block);
  m_capacity = static_cast<DWORD>(bytes);
  return TRUE;
}

BOOL CGrowBuffer::Resize(DWORD count, int mode) {
  if (mode == 1) return Alloc(count, 1);
  ULONGLONG newSize = ULONGLONG{m_elementSize} * count;
  std::unique_ptr<BYTE[]> block;
  if (newSize > m_capacity) block = allocZeroed(newSize);
  if (!block) {
    m_error.Fail(KV_ERR_RESIZE);
    OnResizeFailed(static_cast<DWORD>(newSize > kMaxBytes ? kMaxBytes : newSize));
    return FALSE;
  }
  if (m_buffer && m_capacity) std::memcpy(block.get(), m_buffer.get(), m_capacity);
  m_buffer = std::move(block);
  m_capacity = static_cast<DWORD>(newSize);
  return TRUE;
}

void CGrowBuffer::AdjustGrowth(DWORD needed, DWORD& size) {
  // A plain buffer past its step would otherwise try sizes it already has and
  // fail; keep it growing geometrically instead.
  if (size <= m_capacity) {
    ULONGLONG grown = ULONGLONG{m_capacity} * 2;
    if (grown < needed) grown = needed;
    size = static_cast<DWORD>(grown > kMaxBytes ? kMaxBytes : grown);
  }
}

BOOL CGrowBuffer::Set(const void* data, LONG bytes) {
  m_used = 0;
  return Append(data, bytes);
}

BOOL CGrowBuffer::Append(const void* data, LONG bytes) {
  if (bytes <= 0 || !data) return FALSE;
  ULONGLONG needed = ULONGLONG{m_used} + static_cast<ULONGLONG>(bytes) + 1;
  if (needed > kMaxBytes) {
    m_error.Fail(KV_ERR_RESIZE);
    OnResizeFailed(static_cast<DWORD>(kMaxBytes));
    return FALSE;
  }
  DWORD size = m_step;
  DWORD passes = 0;
  while (m_capacity < needed) {
    AdjustGrowth(static_cast<DWORD>(needed), size);
    if (!Resize(size / m_elementSize, 0)) return FALSE;
    if (++passes >= m_passes) {
      m_step = size;
      passes = 0;
    }
    size = size > kMaxBytes / 2 ? static_cast<DWORD>(kMaxBytes) : size * 2;
  }
  std::memcpy(m_buffer.get() + m_used, data, static_cast<size_t>(bytes));
  m_used += static_cast<DWORD>(bytes);
  return TRUE;
}

void CGrowBuffer::Attach(std::unique_ptr<BYTE[]> buffer, DWORD capacity, DWORD elementSize) {
  Release();
  m_buffer = std::move(buffer);
  m_capacity = m_buffer ? capacity : 0;
  m_elementSize = elementSize;
  m_used = 0;
}

void CStringBuffer::AdjustGrowth(DWORD needed, DWORD& size) { size = needed + 2; }

BOOL CStringBuffer::Set(const WCHAR* text, LONG length) {
  m_used = 0;
  return Append(text, length);
}

BOOL CStringBuffer::Append(const WCHAR* text, LONG length) {
  m_elementSize = 2;
  if (!text) return FALSE;
  if (length < 0) length = static_cast<LONG>(std::char_traits<char16_t>::length(text));
  if (length > static_cast<LONG>(kMaxBytes / 2)) return FALSE;
  if (!CGrowBuffer::Append(text, length * 2)) return FALSE;
  // Set() rewinds over older, longer text: terminate right after this one.
  if (m_capacity >= m_used + 2) {
    m_buffer[m_used] = 0;
    m_buffer[m_used + 1] = 0;
  }
  return TRUE;
}

const WCHAR* CStringBuffer::GetString() const {
  if (!m_buffer || m_used == 0) return u"";
  return reinterpret_cast<const WCHAR*>(m_buffer.get());
}
