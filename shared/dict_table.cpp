#include "shared/dict_table.h"

#include <algorithm>
#include <numeric>

#include "platform/win32/text.h"

namespace {

constexpr std::u16string_view kDict11Header = u"KV-R ZuDictTBL 1.1";

}  // namespace

int CDictTable::CompareHeader(std::u16string_view read, std::u16string_view header, LONG length) {
  if (CTableStore::CompareHeader(read, header, length) == 0) {
    m_version11 = false;
    return 0;
  }
  int result = CTableStore::CompareHeader(read, kDict11Header, length);
  m_version11 = result == 0;
  return result;
}

BOOL CDictTable::ReadIndex(CTableReader& file) {
  m_index.clear();
  const LONG count = GetCount();
  if (static_cast<ULONGLONG>(count) * 8 > file.Remaining()) {
    Fail(m_codes.corrupt);
    return FALSE;
  }
  try {
    m_index.resize(static_cast<size_t>(count));
  } catch (const std::exception&) {
    Fail(m_codes.allocStore);
    return FALSE;
  }
  for (LONG i = 0; i < count; ++i) {
    LONG reserved = 0, record = 0;
    file.ReadInt32(reserved);
    file.ReadInt32(record);
    // Only a 1.1 file's index is used as stored: its entries must name records.
    if (m_version11 && (record < 0 || record >= count)) {
      m_index.clear();
      Fail(m_codes.corrupt);
      return FALSE;
    }
    m_index[static_cast<size_t>(i)] = record;
  }
  return TRUE;
}

BOOL CDictTable::ReadPool(CTableReader& file, WCHAR* pool, LONG units) {
  if (!ReadIndex(file)) return FALSE;
  return CTableStore::ReadPool(file, pool, units);
}

BOOL CDictTable::WritePool(CTableWriter& file, const WCHAR* pool, LONG units) {
  // Records appended since the load have no entry yet: index them all.
  if (m_index.size() != static_cast<size_t>(GetCount())) BuildIndexByField3();
  for (LONG record : m_index) {
    file.WriteInt32(0);
    file.WriteInt32(record);
  }
  return CTableStore::WritePool(file, pool, units);
}

void CDictTable::BuildIndexByField3() {
  try {
    m_index.resize(static_cast<size_t>(GetCount()));
  } catch (const std::exception&) {
    m_index.clear();
    Fail(m_codes.allocStore);
    return;
  }
  std::iota(m_index.begin(), m_index.end(), 0);
  std::stable_sort(m_index.begin(), m_index.end(), [this](LONG a, LONG b) {
    std::u16string_view ta = GetField(a, 3), tb = GetField(b, 3);
    if (ta.size() != tb.size()) return ta.size() < tb.size();
    return ta < tb;
  });
}

BOOL CDictTable::Load(LPCWSTR path) {
  if (!CTableStore::Load(path)) return FALSE;
  if (!m_version11) BuildIndexByField3();
  return TRUE;
}

int CUserTBL13::CompareHeader(std::u16string_view read, std::u16string_view header, LONG length) {
  m_version11 = false;
  return CTableStore::CompareHeader(read, header, length);
}

BOOL CUserTBL13::ReadPool(CTableReader& file, WCHAR* pool, LONG units) {
  m_headerCheck = 1;
  std::u16string_view header = GetHeader();
  std::u16string copy(header.size(), u'\0');
  if (!file.ReadUnits(copy.data(), copy.size())) {
    Fail(m_codes.corrupt);
    return FALSE;
  }
  const WCHAR mask = ScrambleMask();
  for (auto& unit : copy) unit = static_cast<WCHAR>(unit ^ mask);
  if (!kv::text::equalsNoCase(copy, header)) m_headerCheck = 0;
  return CDictTable::ReadPool(file, pool, units);
}

BOOL CUserTBL13::WritePool(CTableWriter& file, const WCHAR* pool, LONG units) {
  std::u16string_view header = GetHeader();
  file.WriteUnits(header.data(), header.size(), ScrambleMask());
  m_headerCheck = 1;
  return CDictTable::WritePool(file, pool, units);
}
