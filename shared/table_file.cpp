// Reading and writing table files. A file is read whole and parsed from
// memory with every count, slot and extra checked against what the file
// holds, so a truncated or corrupt file is refused instead of read out of
// bounds. A save goes to a temporary file that replaces the old one only
// when it was written completely.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shared/host_file.h"
#include "shared/table_store.h"

BOOL CTableStore::Load(LPCWSTR path) {
  if (m_allocated) return TRUE;
  return LoadFile(path);
}

BOOL CTableStore::LoadFile(LPCWSTR path) {
  std::vector<BYTE> image;
  auto status = kv::shared::readHostFile(kv::shared::toHostPath(path ? path : u""), image);
  if (status != kv::shared::ReadStatus::Ok) return FALSE;
  return ParseImage(image);
}

int CTableStore::CompareHeader(std::u16string_view read, std::u16string_view header, LONG length) {
  for (LONG i = 0; i < length; ++i) {
    WCHAR a = static_cast<size_t>(i) < read.size() ? read[static_cast<size_t>(i)] : 0;
    WCHAR b = static_cast<size_t>(i) < header.size() ? header[static_cast<size_t>(i)] : 0;
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

BOOL CTableStore::ParseImage(const std::vector<BYTE>& image) {
  FreeStore();
  CTableReader file(image.data(), image.size());
  std::u16string_view header = GetHeader();
  const LONG headerLength = static_cast<LONG>(header.size());

  if (!BeforeHeader(file)) {
    Fail(m_codes.refused);
    return FALSE;
  }
  std::u16string read(static_cast<size_t>(headerLength), u'\0');
  if (!file.ReadUnits(read.data(), read.size()) || CompareHeader(read, header, headerLength) != 0) {
    Fail(m_codes.badHeader);
    return FALSE;
  }
  if (!BeforeCounts(file)) {
    Fail(m_codes.refused);
    return FALSE;
  }
  LONG records = 0, poolUnits = 0;
  if (!file.ReadInt32(records) || !file.ReadInt32(poolUnits) || records < 0 || poolUnits < 0) {
    Fail(m_codes.corrupt);
    return FALSE;
  }
  // The counts must fit in what is left of the file before anything is
  // allocated for them.
  const ULONGLONG slotBytes = static_cast<ULONGLONG>(records) * static_cast<ULONGLONG>(m_fields) * 8;
  const ULONGLONG poolBytes = static_cast<ULONGLONG>(poolUnits) * 2;
  if (slotBytes + poolBytes > file.Remaining()) {
    Fail(m_codes.corrupt);
    return FALSE;
  }
  if (records > m_recordCapacity) m_recordCapacity = records;
  if (poolUnits > m_poolCapacity) m_poolCapacity = poolUnits;
  if (!AllocStore()) return FALSE;

  for (size_t i = 0; i < static_cast<size_t>(records) * m_fields; ++i) {
    FieldSlot& slot = m_records[i];
    file.ReadUInt16(slot.length);
    file.ReadUInt16(slot.reserved);
    file.ReadInt32(slot.offset);
  }
  m_count = records;
  m_poolUsed = poolUnits;
  if (!SlotsFitPool()) {
    FreeStore();
    Fail(m_codes.corrupt);
    return FALSE;
  }
  m_lastError = 0;
  if (!ReadPool(file, m_pool.data(), poolUnits)) {
    FreeStore();
    if (m_lastError == 0) Fail(m_codes.corrupt);
    return FALSE;
  }
  return TRUE;
}

bool CTableStore::SlotsFitPool() const {
  for (LONG r = 0; r < m_count; ++r) {
    const FieldSlot* rec = Record(r);
    for (int f = 0; f < m_fields; ++f) {
      LONG offset = rec[f].offset;
      if (offset < 0 || offset > m_poolUsed) return false;
      if (SignedLength(rec, f) < 0) continue;  // the removed mark is not a length
      if (static_cast<ULONGLONG>(offset) + rec[f].length > static_cast<ULONGLONG>(m_poolUsed)) return false;
    }
  }
  return true;
}

bool CTableStore::ReadPoolUnits(CTableReader& file, WCHAR* pool, LONG units) {
  if (!file.ReadUnits(pool, static_cast<size_t>(units))) {
    Fail(m_codes.corrupt);
    return false;
  }
  const WCHAR mask = ScrambleMask();
  OnProgress(0, units);
  for (LONG i = 0; i < units; ++i) {
    pool[i] = static_cast<WCHAR>(pool[i] ^ mask);
    OnProgress(i, units);
  }
  OnProgressEnd();
  return true;
}

BOOL CTableStore::ReadPool(CTableReader& file, WCHAR* pool, LONG units) {
  return ReadPoolUnits(file, pool, units) ? TRUE : FALSE;
}

bool CTableStore::WritePoolUnits(CTableWriter& file, const WCHAR* pool, LONG units) {
  const WCHAR mask = ScrambleMask();
  OnProgress(0, units);
  // In blocks, so that progress is told as the pool goes out.
  constexpr LONG kBlock = 4096;
  for (LONG done = 0; done < units; done += kBlock) {
    LONG n = units - done < kBlock ? units - done : kBlock;
    if (!file.WriteUnits(pool + done, static_cast<size_t>(n), mask)) return false;
    for (LONG i = done; i < done + n; ++i) OnProgress(i, units);
  }
  OnProgressEnd();
  return true;
}

BOOL CTableStore::WritePool(CTableWriter& file, const WCHAR* pool, LONG units) {
  return WritePoolUnits(file, pool, units) ? TRUE : FALSE;
}

BOOL CTableStore::Save(LPCWSTR path, BOOL sortFirst) {
  if (sortFirst) SortRecords();
  auto target = kv::shared::toHostPath(path ? path : u"");
  if (!path || !*path || !kv::shared::parentFolderExists(target)) {
    Fail(m_codes.folderMissing);
    return FALSE;
  }
  kv::shared::AtomicFile out;
  if (!out.open(target)) {
    std::fprintf(stderr, "File could not be opened %d (%s: %s)\n", out.error(), target.c_str(),
                 std::strerror(out.error()));
    Fail(m_codes.cannotCreate);
    return FALSE;
  }
  CTableWriter file(out);
  std::u16string_view header = GetHeader();
  BeforeWriteHeader(file);
  file.WriteUnits(header.data(), header.size());
  AfterWriteHeader(file);
  file.WriteInt32(m_count);
  file.WriteInt32(m_poolUsed);
  for (LONG r = 0; r < m_count; ++r) {
    const FieldSlot* rec = Record(r);
    for (int f = 0; f < m_fields; ++f) {
      file.WriteUInt16(rec[f].length);
      file.WriteUInt16(rec[f].reserved);
      file.WriteInt32(rec[f].offset);
    }
  }
  bool ok = WritePool(file, m_pool.empty() ? u"" : m_pool.data(), m_poolUsed) && !file.Failed();
  if (!ok || !out.commit()) {
    out.abort();
    std::fprintf(stderr, "File could not be opened %d (%s: %s)\n", out.error(), target.c_str(),
                 std::strerror(out.error()));
    Fail(m_codes.cannotWrite);
    return FALSE;
  }
  return TRUE;
}
