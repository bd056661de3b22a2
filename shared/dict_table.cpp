/*
 * Adds a per-record index to the table store's file hooks. CompareHeader decides whether the file
 * is the 1.1 form. ReadPool reads the index ahead of the pool, and WritePool writes it ahead of
 * the pool. Load keeps a 1.1 file's stored index and rebuilds any other from field 3. ReadIndex
 * and Load rely on version11_ having been set by CompareHeader first. CUserTBL13 puts a masked
 * copy of its header in front of the index and never takes the 1.1 path.
 */
#include "shared/dict_table.h"

#include <algorithm>
#include <numeric>

#include "platform/win32/text.h"

namespace {

constexpr std::u16string_view kDict11Header = u"KV-R ZuDictTBL 1.1";

}  // namespace

int CDictTable::CompareHeader(std::u16string_view read, std::u16string_view header, LONG length) {
  if (CTableStore::CompareHeader(read, header, length) == 0) {
    version11_ = false;
    return 0;
  }
  int result = CTableStore::CompareHeader(read, kDict11Header, length);
  version11_ = result == 0;
  return result;
}

BOOL CDictTable::ReadIndex(CTableReader& file) {
  index_.clear();
  const LONG count = GetCount();
  // Each entry is two 32-bit values, so 1000 records need 8000 bytes; a count the rest of the file
  // cannot hold is refused before anything is allocated.
  if (static_cast<ULONGLONG>(count) * 8 > file.Remaining()) {
    Fail(codes_.corrupt);
    return FALSE;
  }
  try {
    index_.resize(static_cast<size_t>(count));
  } catch (const std::exception&) {
    Fail(codes_.allocStore);
    return FALSE;
  }
  for (LONG i = 0; i < count; ++i) {
    LONG reserved = 0, record = 0;
    // The first value of each pair is read and dropped; WritePool writes 0 there.
    file.ReadInt32(reserved);
    file.ReadInt32(record);
    // Only a 1.1 file's index is used as stored: its entries must name records.
    if (version11_ && (record < 0 || record >= count)) {
      index_.clear();
      Fail(codes_.corrupt);
      return FALSE;
    }
    // A non-1.1 file's entries go in unchecked because Load replaces them with BuildIndexByField3.
    index_[static_cast<size_t>(i)] = record;
  }
  return TRUE;
}

BOOL CDictTable::ReadPool(CTableReader& file, WCHAR* pool, LONG units) {
  if (!ReadIndex(file)) return FALSE;
  return CTableStore::ReadPool(file, pool, units);
}

BOOL CDictTable::WritePool(CTableWriter& file, const WCHAR* pool, LONG units) {
  // Records appended since the load have no entry yet: index them all.
  if (index_.size() != static_cast<size_t>(GetCount())) BuildIndexByField3();
  for (LONG record : index_) {
    file.WriteInt32(0);
    file.WriteInt32(record);
  }
  return CTableStore::WritePool(file, pool, units);
}

void CDictTable::BuildIndexByField3() {
  try {
    index_.resize(static_cast<size_t>(GetCount()));
  } catch (const std::exception&) {
    index_.clear();
    Fail(codes_.allocStore);
    return;
  }
  std::iota(index_.begin(), index_.end(), 0);
  // Equal field-3 texts keep record order; fields "ab", "c", "ab" give the index 1, 0, 2.
  std::stable_sort(index_.begin(), index_.end(), [this](LONG a, LONG b) {
    std::u16string_view ta = GetField(a, 3), tb = GetField(b, 3);
    if (ta.size() != tb.size()) return ta.size() < tb.size();
    return ta < tb;
  });
}

BOOL CDictTable::Load(LPCWSTR path) {
  if (!CTableStore::Load(path)) return FALSE;
  if (!version11_) BuildIndexByField3();
  return TRUE;
}

int CUserTBL13::CompareHeader(std::u16string_view read, std::u16string_view header, LONG length) {
  // The 1.1 header is never accepted here, so Load always rebuilds a user table's index.
  version11_ = false;
  return CTableStore::CompareHeader(read, header, length);
}

BOOL CUserTBL13::ReadPool(CTableReader& file, WCHAR* pool, LONG units) {
  // headerCheck drops to 0 only on a mismatch; a short read fails the whole read instead.
  headerCheck = 1;
  std::u16string_view header = GetHeader();
  std::u16string copy(header.size(), u'\0');
  if (!file.ReadUnits(copy.data(), copy.size())) {
    Fail(codes_.corrupt);
    return FALSE;
  }
  const WCHAR mask = ScrambleMask();
  // The copy is unmasked unit by unit with the same mask WritePool applies, then compared.
  for (auto& unit : copy) unit = static_cast<WCHAR>(unit ^ mask);
  if (!kv::text::equalsNoCase(copy, header)) headerCheck = 0;
  return CDictTable::ReadPool(file, pool, units);
}

BOOL CUserTBL13::WritePool(CTableWriter& file, const WCHAR* pool, LONG units) {
  std::u16string_view header = GetHeader();
  // The masked copy goes before the index, in the order ReadPool expects it.
  file.WriteUnits(header.data(), header.size(), ScrambleMask());
  headerCheck = 1;
  return CDictTable::WritePool(file, pool, units);
}
