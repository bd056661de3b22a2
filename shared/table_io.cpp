#include "shared/table_io.h"

#include <cstring>

bool CTableReader::ReadBytes(void* out, std::size_t size) {
  if (size > Remaining()) return false;
  if (size) std::memcpy(out, m_data + m_pos, size);
  m_pos += size;
  return true;
}

bool CTableReader::Skip(std::size_t size) {
  if (size > Remaining()) return false;
  m_pos += size;
  return true;
}

bool CTableReader::ReadInt32(LONG& value) {
  if (Remaining() < 4) return false;
  const BYTE* p = m_data + m_pos;
  value = static_cast<LONG>(DWORD{p[0]} | (DWORD{p[1]} << 8) | (DWORD{p[2]} << 16) | (DWORD{p[3]} << 24));
  m_pos += 4;
  return true;
}

bool CTableReader::ReadUInt16(WORD& value) {
  if (Remaining() < 2) return false;
  value = static_cast<WORD>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
  m_pos += 2;
  return true;
}

bool CTableReader::ReadUnits(WCHAR* out, std::size_t count) {
  if (count > Remaining() / 2) return false;
  const BYTE* p = m_data + m_pos;
  for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<WCHAR>(p[2 * i] | (p[2 * i + 1] << 8));
  m_pos += count * 2;
  return true;
}

bool CTableWriter::WriteInt32(LONG value) {
  DWORD v = static_cast<DWORD>(value);
  BYTE bytes[4] = {static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16),
                   static_cast<BYTE>(v >> 24)};
  return m_file.write(bytes, 4);
}

bool CTableWriter::WriteUInt16(WORD value) {
  BYTE bytes[2] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8)};
  return m_file.write(bytes, 2);
}

bool CTableWriter::WriteUnits(const WCHAR* units, std::size_t count, WCHAR mask) {
  BYTE chunk[4096];
  std::size_t done = 0;
  while (done < count) {
    std::size_t n = count - done < sizeof chunk / 2 ? count - done : sizeof chunk / 2;
    for (std::size_t i = 0; i < n; ++i) {
      WCHAR u = static_cast<WCHAR>(units[done + i] ^ mask);
      chunk[2 * i] = static_cast<BYTE>(u & 0xFF);
      chunk[2 * i + 1] = static_cast<BYTE>(u >> 8);
    }
    if (!m_file.write(chunk, n * 2)) return false;
    done += n;
  }
  return true;
}
