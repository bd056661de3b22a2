/*
 * Implements the table file cursor and writer. Reads are little-endian and go through
 * kv::ByteReader. Writes go straight to the AtomicFile and return its result, so a failed write
 * shows both in the return value and in Failed().
 */
#include "shared/table_io.h"

// The reader's calls check the room first, so that a failed read leaves the
// cursor where it was and a later, shorter read may still succeed.

bool CTableReader::ReadBytes(void* out, std::size_t size) { return bytes_.has(size) && bytes_.bytes(out, size); }

bool CTableReader::Skip(std::size_t size) { return bytes_.has(size) && bytes_.skip(size); }

bool CTableReader::ReadInt32(LONG& value) {
  if (!bytes_.has(4)) return false;
  value = bytes_.le32s();
  return true;
}

bool CTableReader::ReadUInt16(WORD& value) {
  if (!bytes_.has(2)) return false;
  value = bytes_.le16();
  return true;
}

bool CTableReader::ReadUnits(WCHAR* out, std::size_t count) {
  // Dividing the remaining bytes by two, rather than multiplying count by two, means a huge count
  // cannot overflow the check.
  if (count > bytes_.remaining() / 2) return false;
  const BYTE* p = bytes_.current();
  for (std::size_t i = 0; i < count; ++i) out[i] = kv::loadLe16(p + 2 * i);
  return bytes_.skip(count * 2);
}

bool CTableWriter::WriteInt32(LONG value) {
  BYTE bytes[4];
  kv::storeLe32(bytes, static_cast<DWORD>(value));
  return file_.write(bytes, sizeof bytes);
}

bool CTableWriter::WriteUInt16(WORD value) {
  BYTE bytes[2];
  kv::storeLe16(bytes, value);
  return file_.write(bytes, sizeof bytes);
}

bool CTableWriter::WriteUnits(const WCHAR* units, std::size_t count, WCHAR mask) {
  // Units go out 2048 at a time through a 4096-byte chunk; for example, 5000 units take three
  // writes of 2048, 2048 and 904 units.
  BYTE chunk[4096];
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = count - done < sizeof chunk / 2 ? count - done : sizeof chunk / 2;
    // The mask is applied to the copy in chunk, so the caller's pool is never changed.
    for (std::size_t i = 0; i < n; ++i) kv::storeLe16(&chunk[2 * i], static_cast<WCHAR>(units[done + i] ^ mask));
    if (!file_.write(chunk, n * 2)) return false;
    done += n;
  }
  return true;
}
