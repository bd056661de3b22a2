// Reading and writing table files. A file is read whole and parsed from
// memory with every count, slot and extra checked against what the file
// holds, so a truncated or corrupt file is refused instead of read out of
// bounds. A save goes to a temporary file that replaces the old one only
// when it was written completely.
#include <cstring>

#include "platform/base/atomic_file.h"
#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"
#include "shared/host_file.h"
#include "shared/table_store.h"

BOOL CTableStore::Load(LPCWSTR path) {
  if (allocated_) return TRUE;
  return LoadFile(path);
}

BOOL CTableStore::LoadFile(LPCWSTR path) {
  std::string image;
  const kv::win32::ReadError error =
      kv::win32::readWholeFile(kv::shared::toHostPath(path ? path : u""), image, kMaxTableFileBytes);
  if (error) {
    // A file that cannot be opened gives 0 without a code; say why when it
    // is there but is no file to read (a folder, a device) or too large.
    if (error.code != ERROR_FILE_NOT_FOUND && error.code != ERROR_PATH_NOT_FOUND)
      kv::diagnostic("shared", kv::win32::toUtf8(path ? path : u"") + ": " + error.reason +
                                   (error.code == ERROR_FILE_TOO_LARGE ? ", larger than any table file" : ""));
    return FALSE;
  }
  return ParseImage(std::span(reinterpret_cast<const BYTE*>(image.data()), image.size()));
}

int CTableStore::CompareHeader(std::u16string_view read, std::u16string_view header, LONG length) {
  for (LONG i = 0; i < length; ++i) {
    WCHAR a = static_cast<size_t>(i) < read.size() ? read[static_cast<size_t>(i)] : 0;
    WCHAR b = static_cast<size_t>(i) < header.size() ? header[static_cast<size_t>(i)] : 0;
    if (a != b) return a < b ? -1 : 1;
  }
  return 0;
}

BOOL CTableStore::ParseImage(std::span<const BYTE> image) {
  FreeStore();
  CTableReader file(image.data(), image.size());
  std::u16string_view header = GetHeader();
  const LONG headerLength = static_cast<LONG>(header.size());

  if (!BeforeHeader(file)) {
    Fail(codes_.refused);
    return FALSE;
  }
  std::u16string read(static_cast<size_t>(headerLength), u'\0');
  if (!file.ReadUnits(read.data(), read.size()) || CompareHeader(read, header, headerLength) != 0) {
    Fail(codes_.badHeader);
    return FALSE;
  }
  if (!BeforeCounts(file)) {
    Fail(codes_.refused);
    return FALSE;
  }
  LONG records = 0, poolUnits = 0;
  if (!file.ReadInt32(records) || !file.ReadInt32(poolUnits) || records < 0 || poolUnits < 0) {
    Fail(codes_.corrupt);
    return FALSE;
  }
  // The counts must fit in what is left of the file before anything is
  // allocated for them.
  const ULONGLONG slotBytes = static_cast<ULONGLONG>(records) * static_cast<ULONGLONG>(fields_) * 8;
  const ULONGLONG poolBytes = static_cast<ULONGLONG>(poolUnits) * 2;
  if (slotBytes + poolBytes > file.Remaining()) {
    Fail(codes_.corrupt);
    return FALSE;
  }
  if (records > recordCapacity_) recordCapacity_ = records;
  if (poolUnits > poolCapacity_) poolCapacity_ = poolUnits;
  if (!AllocStore()) return FALSE;

  for (size_t i = 0; i < static_cast<size_t>(records) * fields_; ++i) {
    FieldSlot& slot = records_[i];
    file.ReadUInt16(slot.length);
    file.ReadUInt16(slot.reserved);
    file.ReadInt32(slot.offset);
  }
  count_ = records;
  poolUsed_ = poolUnits;
  if (!SlotsFitPool()) {
    FreeStore();
    Fail(codes_.corrupt);
    return FALSE;
  }
  lastError_ = 0;
  if (!ReadPool(file, pool_.data(), poolUnits)) {
    FreeStore();
    if (lastError_ == 0) Fail(codes_.corrupt);
    return FALSE;
  }
  return TRUE;
}

bool CTableStore::SlotsFitPool() const {
  for (LONG r = 0; r < count_; ++r) {
    const FieldSlot* rec = Record(r);
    for (int f = 0; f < fields_; ++f) {
      LONG offset = rec[f].offset;
      if (offset < 0 || offset > poolUsed_) return false;
      if (SignedLength(rec, f) < 0) continue;  // the removed mark is not a length
      if (static_cast<ULONGLONG>(offset) + rec[f].length > static_cast<ULONGLONG>(poolUsed_)) return false;
    }
  }
  return true;
}

bool CTableStore::ReadPoolUnits(CTableReader& file, WCHAR* pool, LONG units) {
  if (!file.ReadUnits(pool, static_cast<size_t>(units))) {
    Fail(codes_.corrupt);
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
    Fail(codes_.folderMissing);
    return FALSE;
  }
  kv::AtomicFile out;
  if (!out.open(target)) {
    kv::diagnosticf("shared", "File could not be opened %d (%s)", out.error(), out.message().c_str());
    Fail(codes_.cannotCreate);
    return FALSE;
  }
  CTableWriter file(out);
  std::u16string_view header = GetHeader();
  BeforeWriteHeader(file);
  file.WriteUnits(header.data(), header.size());
  AfterWriteHeader(file);
  file.WriteInt32(count_);
  file.WriteInt32(poolUsed_);
  for (LONG r = 0; r < count_; ++r) {
    const FieldSlot* rec = Record(r);
    for (int f = 0; f < fields_; ++f) {
      file.WriteUInt16(rec[f].length);
      file.WriteUInt16(rec[f].reserved);
      file.WriteInt32(rec[f].offset);
    }
  }
  const bool written = WritePool(file, pool_.empty() ? u"" : pool_.data(), poolUsed_) && !file.Failed();
  if (!written || !out.commit()) {
    out.abandon();
    kv::diagnosticf("shared", "File could not be opened %d (%s)", out.error(),
                    out.error() ? out.message().c_str() : target.c_str());
    Fail(codes_.cannotWrite);
    return FALSE;
  }
  return TRUE;
}
