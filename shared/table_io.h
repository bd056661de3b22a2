// Byte-level reading and writing of table files: a bounds-checked cursor over
// a file image in memory, and a writer over a kv::AtomicFile. Every integer is
// little-endian; UTF-16 units are read and written as two bytes, low first.
#pragma once

#include <cstddef>

#include "platform/base/atomic_file.h"
#include "platform/base/byte_io.h"
#include "platform/win32/types.h"

class CTableReader {
 public:
  CTableReader(const BYTE* data, std::size_t size) : bytes_(data, size) {}

  std::size_t Remaining() const { return bytes_.remaining(); }
  std::size_t Position() const { return bytes_.position(); }
  // Each fails, reading nothing, when the image holds fewer bytes.
  bool ReadBytes(void* out, std::size_t size);
  bool ReadInt32(LONG& value);
  bool ReadUInt16(WORD& value);
  bool ReadUnits(WCHAR* out, std::size_t count);
  bool Skip(std::size_t size);

 private:
  kv::ByteReader bytes_;
};

class CTableWriter {
 public:
  explicit CTableWriter(kv::AtomicFile& file) : file_(file) {}

  bool WriteBytes(const void* data, std::size_t size) { return file_.write(data, size); }
  bool WriteInt32(LONG value);
  bool WriteUInt16(WORD value);
  // Units exclusive-or'ed with `mask` (0: as they are).
  bool WriteUnits(const WCHAR* units, std::size_t count, WCHAR mask = 0);
  bool Failed() const { return file_.error() != 0; }

 private:
  kv::AtomicFile& file_;
};
