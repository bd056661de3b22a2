// Byte-level reading and writing of table files: a bounds-checked cursor over
// a file image in memory, and a writer over an AtomicFile. Every integer is
// little-endian; UTF-16 units are read and written as two bytes, low first.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/types.h"
#include "shared/host_file.h"

class CTableReader {
 public:
  CTableReader(const BYTE* data, std::size_t size) : m_data(data), m_size(size) {}

  std::size_t Remaining() const { return m_size - m_pos; }
  std::size_t Position() const { return m_pos; }
  // Each fails, reading nothing, when the image holds fewer bytes.
  bool ReadBytes(void* out, std::size_t size);
  bool ReadInt32(LONG& value);
  bool ReadUInt16(WORD& value);
  bool ReadUnits(WCHAR* out, std::size_t count);
  bool Skip(std::size_t size);

 private:
  const BYTE* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
};

class CTableWriter {
 public:
  explicit CTableWriter(kv::shared::AtomicFile& file) : m_file(file) {}

  bool WriteBytes(const void* data, std::size_t size) { return m_file.write(data, size); }
  bool WriteInt32(LONG value);
  bool WriteUInt16(WORD value);
  // Units exclusive-or'ed with `mask` (0: as they are).
  bool WriteUnits(const WCHAR* units, std::size_t count, WCHAR mask = 0);
  bool Failed() const { return m_file.failed(); }

 private:
  kv::shared::AtomicFile& m_file;
};
