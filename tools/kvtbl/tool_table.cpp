/*
 * Adapts CTableStore to a kind picked at run time and keeps the optional header copy and stored
 * index that come before the pool in the file. ReadPool and WritePool handle those extras in the
 * same order, header copy then index, before passing the pool to CTableStore, so a read followed
 * by a write reproduces them. The remaining methods inspect a loaded table.
 */
#include "tools/kvtbl/tool_table.h"

#include <algorithm>
#include <numeric>

namespace kvtbl {

Kind defaultKind(const std::u16string& header, int fields) {
  // An entry with both the header and the field count wins at once. Otherwise the first entry with
  // the header is kept, and with no such entry the library key and no extras are used.
  const TableKind* match = nullptr;
  for (const auto& kind : KnownTableKinds()) {
    if (kind.header != header) continue;
    if (kind.fields == fields) {
      match = &kind;
      break;
    }
    if (!match) match = &kind;
  }
  Kind kind;
  kind.header = header;
  kind.fields = fields;
  kind.key = std::u16string(match ? match->scrambleKey : kTableScrambleKey);
  kind.extras = match ? match->extras : TableExtras::None;
  return kind;
}

ToolTable::ToolTable(Kind kind) : CTableStore(kind.fields, TableOrder::Plain), kind_(std::move(kind)) {}

BOOL ToolTable::ReadPool(CTableReader& file, WCHAR* pool, LONG units) {
  storedIndex.clear();
  headerCopy.clear();
  if (kind_.extras == TableExtras::HeaderCopyAndIndex) {
    // The copy has one unit per header unit and is stored XOR-ed with ScrambleMask.
    headerCopy.resize(kind_.header.size());
    if (!file.ReadUnits(headerCopy.data(), headerCopy.size())) {
      Fail(codes_.corrupt);
      return FALSE;
    }
    for (auto& unit : headerCopy) unit = static_cast<WCHAR>(unit ^ ScrambleMask());
  }
  if (kind_.extras != TableExtras::None) {
    // Each entry is two 32-bit words. Checking 8 bytes per entry against the bytes left, before
    // resizing, stops a corrupt count from allocating a huge vector.
    if (static_cast<unsigned long long>(GetCount()) * 8 > file.Remaining()) {
      Fail(codes_.corrupt);
      return FALSE;
    }
    storedIndex.resize(static_cast<size_t>(GetCount()));
    for (auto& entry : storedIndex) {
      file.ReadInt32(entry.first);
      file.ReadInt32(entry.second);
    }
  }
  return CTableStore::ReadPool(file, pool, units);
}

BOOL ToolTable::WritePool(CTableWriter& file, const WCHAR* pool, LONG units) {
  // Same order as ReadPool, with the copy scrambled again.
  if (kind_.extras == TableExtras::HeaderCopyAndIndex)
    file.WriteUnits(headerCopy.data(), headerCopy.size(), ScrambleMask());
  if (kind_.extras != TableExtras::None) {
    for (const auto& entry : storedIndex) {
      file.WriteInt32(entry.first);
      file.WriteInt32(entry.second);
    }
  }
  return CTableStore::WritePool(file, pool, units);
}

void ToolTable::MarkRemoved(LONG record) {
  if (record < 0 || record >= count_) return;
  records_[static_cast<size_t>(record) * fields_].length = kRemovedLength;
}

std::vector<LONG> ToolTable::DefaultIndex() const {
  std::vector<LONG> index(static_cast<size_t>(GetCount()));
  std::iota(index.begin(), index.end(), 0);
  if (kind_.header == u"KV-R ZuDictTBL 1.1" || fields_ <= 3) return index;
  // Stable sort on field 3, shorter texts first, then by unit values, with equal keys keeping
  // record order: texts "b", "aa", "a" give 2, 0, 1.
  std::stable_sort(index.begin(), index.end(), [this](LONG a, LONG b) {
    std::u16string_view ta = GetField(a, 3), tb = GetField(b, 3);
    if (ta.size() != tb.size()) return ta.size() < tb.size();
    return ta < tb;
  });
  return index;
}

bool ToolTable::IsCanonical(std::string& why) const {
  // pos is where the next text must start if the texts lie back to back in record order.
  LONG pos = 0;
  const WCHAR* pool = GetPool();
  for (LONG r = 0; r < count_; ++r) {
    const FieldSlot* rec = Record(r);
    for (int f = 0; f < fields_; ++f) {
      if (rec[f].reserved != 0) {
        why = "record " + std::to_string(r) + " has reserved bits set";
        return false;
      }
      if (rec[f].offset != pos) {
        why = "record " + std::to_string(r) + " field " + std::to_string(f) + " is not where a new table puts it";
        return false;
      }
      // A removed mark keeps the zero unit of the empty text it replaced.
      LONG len = SignedLength(rec, f) < 0 ? 0 : rec[f].length;
      if (pos + len >= poolUsed_ || pool[pos + len] != 0) {
        why = "record " + std::to_string(r) + " field " + std::to_string(f) + " has no zero unit after it";
        return false;
      }
      pos += len + 1;
    }
  }
  if (pos != poolUsed_) {
    why = "the pool holds " + std::to_string(poolUsed_ - pos) + " units no record uses";
    return false;
  }
  for (const auto& entry : storedIndex) {
    if (entry.first != 0) {
      why = "an index entry has its reserved word set";
      return false;
    }
  }
  return true;
}

unsigned long long ToolTable::FileSize() const {
  // Two bytes per header unit plus 8, then 8 bytes per field slot, the extras when the kind has
  // them, and two bytes per used pool unit. For example, 3 fields, 10 records, a 10-unit header,
  // no extras and 100 pool units give 28 + 240 + 200 = 468.
  unsigned long long size = 2ull * kind_.header.size() + 8;
  size += static_cast<unsigned long long>(count_) * static_cast<unsigned long long>(fields_) * 8;
  if (kind_.extras == TableExtras::HeaderCopyAndIndex) size += 2ull * kind_.header.size();
  if (kind_.extras != TableExtras::None) size += static_cast<unsigned long long>(count_) * 8;
  size += 2ull * static_cast<unsigned long long>(poolUsed_);
  return size;
}

}  // namespace kvtbl
