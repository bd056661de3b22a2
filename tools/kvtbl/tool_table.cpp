#include "tools/kvtbl/tool_table.h"

#include <algorithm>
#include <numeric>

namespace kvtbl {

Kind defaultKind(const std::u16string& header, int fields) {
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

ToolTable::ToolTable(Kind kind) : CTableStore(kind.fields, TableOrder::Plain), m_kind(std::move(kind)) {}

BOOL ToolTable::ReadPool(CTableReader& file, WCHAR* pool, LONG units) {
  m_index.clear();
  m_headerCopy.clear();
  if (m_kind.extras == TableExtras::HeaderCopyAndIndex) {
    m_headerCopy.resize(m_kind.header.size());
    if (!file.ReadUnits(m_headerCopy.data(), m_headerCopy.size())) {
      Fail(m_codes.corrupt);
      return FALSE;
    }
    for (auto& unit : m_headerCopy) unit = static_cast<WCHAR>(unit ^ ScrambleMask());
  }
  if (m_kind.extras != TableExtras::None) {
    if (static_cast<unsigned long long>(GetCount()) * 8 > file.Remaining()) {
      Fail(m_codes.corrupt);
      return FALSE;
    }
    m_index.resize(static_cast<size_t>(GetCount()));
    for (auto& entry : m_index) {
      file.ReadInt32(entry.first);
      file.ReadInt32(entry.second);
    }
  }
  return CTableStore::ReadPool(file, pool, units);
}

BOOL ToolTable::WritePool(CTableWriter& file, const WCHAR* pool, LONG units) {
  if (m_kind.extras == TableExtras::HeaderCopyAndIndex)
    file.WriteUnits(m_headerCopy.data(), m_headerCopy.size(), ScrambleMask());
  if (m_kind.extras != TableExtras::None) {
    for (const auto& entry : m_index) {
      file.WriteInt32(entry.first);
      file.WriteInt32(entry.second);
    }
  }
  return CTableStore::WritePool(file, pool, units);
}

void ToolTable::MarkRemoved(LONG record) {
  if (record < 0 || record >= m_count) return;
  m_records[static_cast<size_t>(record) * m_fields].length = kRemovedLength;
}

std::vector<LONG> ToolTable::DefaultIndex() const {
  std::vector<LONG> index(static_cast<size_t>(GetCount()));
  std::iota(index.begin(), index.end(), 0);
  if (m_kind.header == u"KV-R ZuDictTBL 1.1" || m_fields <= 3) return index;
  std::stable_sort(index.begin(), index.end(), [this](LONG a, LONG b) {
    std::u16string_view ta = GetField(a, 3), tb = GetField(b, 3);
    if (ta.size() != tb.size()) return ta.size() < tb.size();
    return ta < tb;
  });
  return index;
}

bool ToolTable::IsCanonical(std::string& why) const {
  LONG pos = 0;
  const WCHAR* pool = GetPool();
  for (LONG r = 0; r < m_count; ++r) {
    const FieldSlot* rec = Record(r);
    for (int f = 0; f < m_fields; ++f) {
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
      if (pos + len >= m_poolUsed || pool[pos + len] != 0) {
        why = "record " + std::to_string(r) + " field " + std::to_string(f) + " has no zero unit after it";
        return false;
      }
      pos += len + 1;
    }
  }
  if (pos != m_poolUsed) {
    why = "the pool holds " + std::to_string(m_poolUsed - pos) + " units no record uses";
    return false;
  }
  for (const auto& entry : m_index) {
    if (entry.first != 0) {
      why = "an index entry has its reserved word set";
      return false;
    }
  }
  return true;
}

unsigned long long ToolTable::FileSize() const {
  unsigned long long size = 2ull * m_kind.header.size() + 8;
  size += static_cast<unsigned long long>(m_count) * static_cast<unsigned long long>(m_fields) * 8;
  if (m_kind.extras == TableExtras::HeaderCopyAndIndex) size += 2ull * m_kind.header.size();
  if (m_kind.extras != TableExtras::None) size += static_cast<unsigned long long>(m_count) * 8;
  size += 2ull * static_cast<unsigned long long>(m_poolUsed);
  return size;
}

}  // namespace kvtbl
