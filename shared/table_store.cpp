// The in-memory operations of the table store: allocation, growth, appends,
// removal, sorting, unique passes and searching.
#include <algorithm>
#include <new>
#include <numeric>
#include <string>

#include "shared/table_keys.h"
#include "shared/table_store.h"

namespace {

constexpr LONG kMaxLong = 0x7FFFFFFF;

}  // namespace

CTableStore::CTableStore(int fields, TableOrder order) : m_fields(fields > 0 ? fields : 1), m_order(order) {}

CTableStore::~CTableStore() = default;

void CTableStore::Fail(LONG code) {
  m_lastError = code;
  OnError(code);
}

std::u16string_view CTableStore::GetScrambleKey() const { return kTableScrambleKey; }

WCHAR CTableStore::ScrambleMask() const {
  WCHAR mask = 0;
  for (WCHAR c : GetScrambleKey()) mask = static_cast<WCHAR>(mask ^ c);
  return mask;
}

void CTableStore::SetCapacities(LONG records, LONG poolUnits) {
  m_recordCapacity = records > 0 ? records : 0;
  m_poolCapacity = poolUnits > 0 ? poolUnits : 0;
}

const WCHAR* CTableStore::GetString(LONG offset) const {
  if (m_pool.empty() || offset < 0 || offset > m_poolCapacity) return u"";
  return m_pool.data() + offset;
}

BOOL CTableStore::AllocStore() {
  FreeStore();
  m_lastError = 0;
  try {
    m_pool.assign(static_cast<size_t>(m_poolCapacity) + 1, 0);
    m_records.assign(static_cast<size_t>(m_recordCapacity) * static_cast<size_t>(m_fields), FieldSlot{});
  } catch (const std::bad_alloc&) {
    FreeStore();
    Fail(m_codes.allocStore);
    return FALSE;
  } catch (const std::length_error&) {
    FreeStore();
    Fail(m_codes.allocStore);
    return FALSE;
  }
  m_allocated = true;
  return TRUE;
}

void CTableStore::FreeStore() {
  std::vector<WCHAR>().swap(m_pool);
  std::vector<FieldSlot>().swap(m_records);
  m_count = 0;
  m_poolUsed = 0;
  m_allocated = false;
}

BOOL CTableStore::EnsureRoom() {
  if (!m_allocated || m_count == 0) {
    if (!AllocStore()) return FALSE;
  }
  if (m_count >= m_recordCapacity && !GrowRecords(kRecordGrowth)) {
    Fail(m_codes.growRecords);
    return FALSE;
  }
  return TRUE;
}

BOOL CTableStore::GrowRecords(LONG n) {
  if (n <= 0 || m_recordCapacity > kMaxLong - n) return FALSE;
  LONG grown = m_recordCapacity + n;
  try {
    m_records.resize(static_cast<size_t>(grown) * static_cast<size_t>(m_fields), FieldSlot{});
  } catch (const std::exception&) {
    return FALSE;
  }
  m_recordCapacity = grown;
  return TRUE;
}

BOOL CTableStore::RebuildPool(BOOL force) {
  if (!force && !m_modified) return TRUE;
  // Records may share texts (a file may point several slots at one text), so
  // the compact copy can need more room than the old pool used.
  ULONGLONG needed = 0;
  for (LONG r = 0; r < m_count; ++r) {
    const FieldSlot* rec = Record(r);
    for (int f = 0; f < m_fields; ++f) {
      int len = SignedLength(rec, f);
      if (len >= 0) needed += static_cast<ULONGLONG>(len) + 1;
    }
  }
  if (needed > static_cast<ULONGLONG>(kMaxLong)) {
    Fail(m_codes.allocStore);
    return FALSE;
  }
  LONG capacity = std::max(m_poolCapacity, static_cast<LONG>(needed));
  std::vector<WCHAR> pool;
  try {
    pool.assign(static_cast<size_t>(capacity) + 1, 0);
  } catch (const std::exception&) {
    Fail(m_codes.allocStore);
    return FALSE;
  }
  LONG used = 0;
  for (LONG r = 0; r < m_count; ++r) {
    FieldSlot* rec = &m_records[static_cast<size_t>(r) * m_fields];
    for (int f = 0; f < m_fields; ++f) {
      int len = SignedLength(rec, f);
      if (len < 0) {
        rec[f].offset = used;  // a removed mark keeps no text
        continue;
      }
      std::copy_n(m_pool.begin() + rec[f].offset, len, pool.begin() + used);
      rec[f].offset = used;
      used += len + 1;  // the zero unit is already there
    }
  }
  m_pool.swap(pool);
  m_poolCapacity = capacity;
  m_poolUsed = used;
  return TRUE;
}

BOOL CTableStore::Append(std::span<const std::u16string_view> texts) {
  if (!EnsureRoom()) return FALSE;
  // Every text takes its length plus one zero unit: room is counted for all
  // N of them, so tables of many short fields never overrun the pool.
  ULONGLONG needed = 0;
  for (int f = 0; f < m_fields; ++f) {
    size_t len = static_cast<size_t>(f) < texts.size() ? texts[static_cast<size_t>(f)].size() : 0;
    if (len >= kRemovedLength) {
      Fail(m_codes.textTooLong);
      return FALSE;
    }
    needed += len + 1;
  }
  // Texts may be views into this pool (a record copied from another): keep
  // copies of them while the pool moves.
  std::vector<std::u16string> copies;
  std::vector<std::u16string_view> moved;
  if (m_poolUsed + needed > static_cast<ULONGLONG>(m_poolCapacity)) {
    try {
      for (size_t f = 0; f < texts.size() && f < static_cast<size_t>(m_fields); ++f) copies.emplace_back(texts[f]);
      moved.assign(copies.begin(), copies.end());
    } catch (const std::exception&) {
      Fail(m_codes.growPool);
      return FALSE;
    }
    texts = moved;
    LONG oldCapacity = m_poolCapacity;
    ULONGLONG capacity = static_cast<ULONGLONG>(m_poolCapacity);
    while (m_poolUsed + needed > capacity) capacity += kPoolGrowth;
    bool grown = false;
    if (capacity <= static_cast<ULONGLONG>(kMaxLong)) {
      m_poolCapacity = static_cast<LONG>(capacity);
      grown = RebuildPool(TRUE);
    }
    if (!grown) {
      m_poolCapacity = oldCapacity;
      Fail(m_codes.growPool);
      return FALSE;
    }
  }
  FieldSlot* rec = &m_records[static_cast<size_t>(m_count) * m_fields];
  for (int f = 0; f < m_fields; ++f) {
    std::u16string_view text = static_cast<size_t>(f) < texts.size() ? texts[static_cast<size_t>(f)] : u"";
    std::copy(text.begin(), text.end(), m_pool.begin() + m_poolUsed);
    m_pool[static_cast<size_t>(m_poolUsed) + text.size()] = 0;
    rec[f] = FieldSlot{static_cast<WORD>(text.size()), 0, m_poolUsed};
    m_poolUsed += static_cast<LONG>(text.size()) + 1;
  }
  ++m_count;
  return TRUE;
}

BOOL CTableStore::Update(LONG index, std::span<const std::u16string_view> texts, BOOL purge) {
  if (index < 0) return FALSE;
  if (!Append(texts)) return FALSE;
  if (index < m_count) {
    m_records[static_cast<size_t>(index) * m_fields + UniqueField()].length = kRemovedLength;
    if (purge) {
      SortAndUnique();
    } else {
      Sort();
    }
    m_modified = true;
  }
  return TRUE;
}

void CTableStore::Remove(LONG index) {
  if (index < 0 || index >= m_count) return;
  m_records[static_cast<size_t>(index) * m_fields + UniqueField()].length = kRemovedLength;
  m_modified = true;
  Sort();
}

void CTableStore::RemoveAndPurge(LONG index) {
  if (index < 0 || index >= m_count) return;
  m_records[static_cast<size_t>(index) * m_fields + UniqueField()].length = kRemovedLength;
  m_modified = true;
  SortAndUnique();
}

void CTableStore::ClearRecord(LONG index) {
  if (index < 0 || index >= m_count) return;
  FieldSlot* rec = &m_records[static_cast<size_t>(index) * m_fields];
  for (int f = 0; f < m_fields; ++f) rec[f] = FieldSlot{};
}

bool CTableStore::SortRecords() {
  if (m_count < 2) return true;
  try {
    std::vector<LONG> order(static_cast<size_t>(m_count));
    std::iota(order.begin(), order.end(), 0);
    // A merge sort: it never reads outside the array, whatever a derived
    // class's comparison answers.
    std::stable_sort(order.begin(), order.end(),
                     [this](LONG a, LONG b) { return CompareRecords(Record(a), Record(b)) < 0; });
    std::vector<FieldSlot> sorted(static_cast<size_t>(m_count) * m_fields);
    for (LONG i = 0; i < m_count; ++i) std::copy_n(Record(order[static_cast<size_t>(i)]), m_fields, &sorted[static_cast<size_t>(i) * m_fields]);
    std::copy(sorted.begin(), sorted.end(), m_records.begin());
  } catch (const std::exception&) {
    Fail(m_codes.uniqueArray);
    return false;
  }
  return true;
}

void CTableStore::Sort() {
  SortRecords();
  OnSort(0);
}

void CTableStore::SortAndUnique() {
  if (m_count == 0) return;
  Sort();
  std::vector<FieldSlot> kept;
  try {
    kept.assign(static_cast<size_t>(m_recordCapacity) * m_fields, FieldSlot{});
  } catch (const std::exception&) {
    Fail(m_codes.uniqueArray);
    return;
  }
  LONG count = 0;
  const FieldSlot* last = nullptr;
  for (LONG r = 0; r < m_count; ++r) {
    const FieldSlot* rec = Record(r);
    if (SignedLength(rec, UniqueField()) < 0) continue;  // removed
    if (last && CompareRecords(last, rec) == 0) continue;
    FieldSlot* dst = &kept[static_cast<size_t>(count) * m_fields];
    std::copy_n(rec, m_fields, dst);
    last = dst;
    ++count;
  }
  m_records.swap(kept);
  m_count = count;
  SortRecords();
  OnSort(1);
}

LONG CTableStore::Find(const CSearchKey& key) const {
  LONG lo = SearchStart();
  LONG hi = m_count - 1;
  if (lo < 0) lo = 0;
  while (lo <= hi) {
    LONG mid = lo + (hi - lo) / 2;
    int c = CompareKey(key, Record(mid));
    if (c < 0) {
      hi = mid - 1;
    } else if (c > 0) {
      lo = mid + 1;
    } else {
      if (!IsRemoved(mid)) return mid;
      // A removed record still sorts among its equals: look at its neighbours.
      for (LONG i = mid - 1; i >= SearchStart() && CompareKey(key, Record(i)) == 0; --i)
        if (!IsRemoved(i)) return i;
      for (LONG i = mid + 1; i < m_count && CompareKey(key, Record(i)) == 0; ++i)
        if (!IsRemoved(i)) return i;
      return -1;
    }
  }
  return -1;
}

LONG CTableStore::Find(std::u16string_view text) const {
  CSearchKey key(m_fields);
  key.Set(m_keyField, text);
  return Find(key);
}

bool CTableStore::IsRemoved(LONG record) const {
  if (record < 0 || record >= m_count) return false;
  return Record(record)[UniqueField()].length == kRemovedLength;
}

LONG CTableStore::GetFieldLength(LONG record, int field) const {
  if (record < 0 || record >= m_count || field < 0 || field >= m_fields) return 0;
  int len = SignedLength(Record(record), field);
  return len < 0 ? 0 : len;
}

std::u16string_view CTableStore::GetField(LONG record, int field) const {
  if (record < 0 || record >= m_count || field < 0 || field >= m_fields) return {};
  return FieldText(Record(record), field);
}

void CTableStore::GetDescriptor(std::u16string& out) const {
  out = u"<?xml version=\"1.0\" encoding=\"big5\"?>\n";
  out += u"<p:TableInfo xmlns:p=\"urn:NvxTable\">\n";
  out += u"  <p:TableID>";
  out += GetHeader();
  out += u"</p:TableID>\n";
  out += u"  <p:FiedlTotal>";
  std::string digits = std::to_string(m_fields);
  out.append(digits.begin(), digits.end());
  out += u"</p:FiedlTotal>\n";
  out += u"</p:TableInfo>";
}

void CTableStore::WriteDescriptor(CStringBuffer& out) const {
  std::u16string text;
  GetDescriptor(text);
  out.Append(text.c_str(), static_cast<LONG>(text.size()));
}

BOOL CTableStore::Reload(LPCWSTR path) {
  FreeStore();
  return Load(path);
}
