// The in-memory operations of the table store: allocation, growth, appends,
// removal, sorting, unique passes and searching.
#include "shared/table_store.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <string>

#include "shared/table_keys.h"

namespace {

// Upper bound for record and pool capacities: the largest LONG, which is also the largest value of
// the file's int32 counts.
constexpr LONG kMaxLong = 0x7FFFFFFF;

}  // namespace

// A field count of zero or less becomes one, so every record has at least one slot.
CTableStore::CTableStore(int fields, TableOrder order) : fields_(fields > 0 ? fields : 1), order_(order) {}

CTableStore::~CTableStore() = default;

void CTableStore::Fail(LONG code) {
  lastError_ = code;
  OnError(code);
}

std::u16string_view CTableStore::GetScrambleKey() const { return kTableScrambleKey; }

// Folding every key character together with exclusive-or leaves one 16-bit mask; for example, key
// units 0x0003 and 0x0005 give the mask 0x0006. A derived class changes the mask by overriding
// GetScrambleKey.
WCHAR CTableStore::ScrambleMask() const {
  WCHAR mask = 0;
  for (WCHAR c : GetScrambleKey()) mask = static_cast<WCHAR>(mask ^ c);
  return mask;
}

void CTableStore::SetCapacities(LONG records, LONG poolUnits) {
  recordCapacity_ = records > 0 ? records : 0;
  poolCapacity_ = poolUnits > 0 ? poolUnits : 0;
}

// An offset equal to poolCapacity_ is accepted, because the pool has capacity + 1 units and the
// last one is zero, which gives the empty text.
const WCHAR* CTableStore::GetString(LONG offset) const {
  if (pool_.empty() || offset < 0 || offset > poolCapacity_) return u"";
  return pool_.data() + offset;
}

// Drops any current table first, so the records and the pool restart empty at the capacities last
// set. Both vectors are zero-filled, and the extra pool unit keeps the last text terminated.
BOOL CTableStore::AllocStore() {
  FreeStore();
  lastError_ = 0;
  try {
    pool_.assign(static_cast<size_t>(poolCapacity_) + 1, 0);
    records_.assign(static_cast<size_t>(recordCapacity_) * static_cast<size_t>(fields_), FieldSlot{});
  } catch (const std::bad_alloc&) {
    FreeStore();
    Fail(codes_.allocStore);
    return FALSE;
  } catch (const std::length_error&) {
    FreeStore();
    Fail(codes_.allocStore);
    return FALSE;
  }
  allocated_ = true;
  return TRUE;
}

// Swapping with empty vectors releases the memory, which clear() would keep.
void CTableStore::FreeStore() {
  std::vector<WCHAR>().swap(pool_);
  std::vector<FieldSlot>().swap(records_);
  count_ = 0;
  poolUsed_ = 0;
  allocated_ = false;
}

// When nothing is allocated or no record is held, the store is allocated afresh at the current
// capacities.
BOOL CTableStore::EnsureRoom() {
  if (!allocated_ || count_ == 0) {
    if (!AllocStore()) return FALSE;
  }
  if (count_ >= recordCapacity_ && !GrowRecords(kRecordGrowth)) {
    Fail(codes_.growRecords);
    return FALSE;
  }
  return TRUE;
}

// The check before the addition keeps recordCapacity_ + n within a LONG; for example, a capacity
// of 0x7FFFFFF0 refuses n = 0x20. On failure recordCapacity_ is left unchanged.
BOOL CTableStore::GrowRecords(LONG n) {
  if (n <= 0 || recordCapacity_ > kMaxLong - n) return FALSE;
  LONG grown = recordCapacity_ + n;
  try {
    records_.resize(static_cast<size_t>(grown) * static_cast<size_t>(fields_), FieldSlot{});
  } catch (const std::exception&) {
    return FALSE;
  }
  recordCapacity_ = grown;
  return TRUE;
}

// Copies every live text into a new pool in record order, so texts that no slot points at are
// dropped and each slot gets its own copy. Without force it does nothing unless modified is set.
BOOL CTableStore::RebuildPool(BOOL force) {
  if (!force && !modified) return TRUE;
  // Records may share texts (a file may point several slots at one text), so
  // the compact copy can need more room than the old pool used.
  ULONGLONG needed = 0;
  for (LONG r = 0; r < count_; ++r) {
    const FieldSlot* rec = Record(r);
    for (int f = 0; f < fields_; ++f) {
      int len = SignedLength(rec, f);
      if (len >= 0) needed += static_cast<ULONGLONG>(len) + 1;
    }
  }
  // Every text takes its length plus one zero unit; for example, two records of three fields with
  // lengths 2, 0 and 5 need (3 + 1 + 6) * 2 = 20 units.
  if (needed > static_cast<ULONGLONG>(kMaxLong)) {
    Fail(codes_.allocStore);
    return FALSE;
  }
  // The larger of the current capacity and the need is kept, so the capacity Append just raised
  // survives the rebuild.
  LONG capacity = std::max(poolCapacity_, static_cast<LONG>(needed));
  std::vector<WCHAR> pool;
  try {
    pool.assign(static_cast<size_t>(capacity) + 1, 0);
  } catch (const std::exception&) {
    Fail(codes_.allocStore);
    return FALSE;
  }
  LONG used = 0;
  for (LONG r = 0; r < count_; ++r) {
    FieldSlot* rec = &records_[static_cast<size_t>(r) * fields_];
    for (int f = 0; f < fields_; ++f) {
      int len = SignedLength(rec, f);
      // A removed mark keeps its kRemovedLength length and only gets an offset that lies in the
      // pool.
      if (len < 0) {
        rec[f].offset = used;  // a removed mark keeps no text
        continue;
      }
      std::copy_n(pool_.begin() + rec[f].offset, len, pool.begin() + used);
      rec[f].offset = used;
      used += len + 1;  // the zero unit is already there
    }
  }
  // The swap comes after all offsets were rewritten; any failure above returns before it, leaving
  // the slots and the pool as they were.
  pool_.swap(pool);
  poolCapacity_ = capacity;
  poolUsed_ = used;
  return TRUE;
}

BOOL CTableStore::Append(std::span<const std::u16string_view> texts) {
  if (!EnsureRoom()) return FALSE;
  // Every text takes its length plus one zero unit: room is counted for all
  // N of them, so tables of many short fields never overrun the pool.
  ULONGLONG needed = 0;
  for (int f = 0; f < fields_; ++f) {
    size_t len = static_cast<size_t>(f) < texts.size() ? texts[static_cast<size_t>(f)].size() : 0;
    // Lengths of 65535 units or more are refused, because the 16-bit slot cannot hold them and
    // 65535 is the removed mark.
    if (len >= kRemovedLength) {
      Fail(codes_.textTooLong);
      return FALSE;
    }
    needed += len + 1;
  }
  // Texts may be views into this pool (a record copied from another): keep
  // copies of them while the pool moves.
  std::vector<std::u16string> copies;
  std::vector<std::u16string_view> moved;
  // For example, with poolUsed_ 649990, a capacity of 650000 and a need of 15, the capacity grows
  // by kPoolGrowth once, to 850000.
  if (poolUsed_ + needed > static_cast<ULONGLONG>(poolCapacity_)) {
    try {
      for (size_t f = 0; f < texts.size() && f < static_cast<size_t>(fields_); ++f) copies.emplace_back(texts[f]);
      moved.assign(copies.begin(), copies.end());
    } catch (const std::exception&) {
      Fail(codes_.growPool);
      return FALSE;
    }
    // texts now refers to copies, which live until the function returns, so rebuilding the pool
    // cannot leave the views dangling.
    texts = moved;
    LONG oldCapacity = poolCapacity_;
    ULONGLONG capacity = static_cast<ULONGLONG>(poolCapacity_);
    while (poolUsed_ + needed > capacity) capacity += kPoolGrowth;
    bool grown = false;
    if (capacity <= static_cast<ULONGLONG>(kMaxLong)) {
      poolCapacity_ = static_cast<LONG>(capacity);
      grown = RebuildPool(TRUE);
    }
    // The old capacity is restored; RebuildPool changes nothing when it fails, so the store stays
    // as it was.
    if (!grown) {
      poolCapacity_ = oldCapacity;
      Fail(codes_.growPool);
      return FALSE;
    }
  }
  // EnsureRoom left a free record and the room check above left pool space, so the writes below
  // stay in bounds.
  FieldSlot* rec = &records_[static_cast<size_t>(count_) * fields_];
  for (int f = 0; f < fields_; ++f) {
    std::u16string_view text = static_cast<size_t>(f) < texts.size() ? texts[static_cast<size_t>(f)] : u"";
    std::copy(text.begin(), text.end(), pool_.begin() + poolUsed_);
    pool_[static_cast<size_t>(poolUsed_) + text.size()] = 0;
    rec[f] = FieldSlot{static_cast<WORD>(text.size()), 0, poolUsed_};
    poolUsed_ += static_cast<LONG>(text.size()) + 1;
  }
  ++count_;
  return TRUE;
}

// Appends the new texts as a fresh record, then marks the record at index removed and resorts; the
// removed record is dropped from the array only when purge is set.
BOOL CTableStore::Update(LONG index, std::span<const std::u16string_view> texts, BOOL purge) {
  if (index < 0) return FALSE;
  if (!Append(texts)) return FALSE;
  if (index < count_) {
    records_[static_cast<size_t>(index) * fields_ + UniqueField()].length = kRemovedLength;
    if (purge) {
      SortAndUnique();
    } else {
      Sort();
    }
    modified = true;
  }
  return TRUE;
}

// Only marks the record. It stays in the array, sorted among its equals, until a SortAndUnique
// pass drops it.
void CTableStore::Remove(LONG index) {
  if (index < 0 || index >= count_) return;
  records_[static_cast<size_t>(index) * fields_ + UniqueField()].length = kRemovedLength;
  modified = true;
  Sort();
}

void CTableStore::RemoveAndPurge(LONG index) {
  if (index < 0 || index >= count_) return;
  records_[static_cast<size_t>(index) * fields_ + UniqueField()].length = kRemovedLength;
  modified = true;
  SortAndUnique();
}

// Zeroing the slots makes every field the empty text at offset 0; the record still counts.
void CTableStore::ClearRecord(LONG index) {
  if (index < 0 || index >= count_) return;
  FieldSlot* rec = &records_[static_cast<size_t>(index) * fields_];
  for (int f = 0; f < fields_; ++f) rec[f] = FieldSlot{};
}

// Sorts an array of record numbers, then copies the slots into a new array in that order, so
// records move whole and equal records keep their order.
bool CTableStore::SortRecords() {
  if (count_ < 2) return true;
  try {
    std::vector<LONG> order(static_cast<size_t>(count_));
    std::iota(order.begin(), order.end(), 0);
    // A merge sort: it never reads outside the array, whatever a derived
    // class's comparison answers.
    std::stable_sort(order.begin(), order.end(),
                     [this](LONG a, LONG b) { return CompareRecords(Record(a), Record(b)) < 0; });
    std::vector<FieldSlot> sorted(static_cast<size_t>(count_) * fields_);
    for (LONG i = 0; i < count_; ++i)
      std::copy_n(Record(order[static_cast<size_t>(i)]), fields_, &sorted[static_cast<size_t>(i) * fields_]);
    std::copy(sorted.begin(), sorted.end(), records_.begin());
  } catch (const std::exception&) {
    Fail(codes_.uniqueArray);
    return false;
  }
  return true;
}

void CTableStore::Sort() {
  SortRecords();
  OnSort(0);
}

// Copies the live records into a fresh array of full capacity, skipping removed ones and any
// record equal to the last one kept. Comparing against the copy just kept drops a whole run of
// duplicates, leaving its first record.
void CTableStore::SortAndUnique() {
  if (count_ == 0) return;
  Sort();
  std::vector<FieldSlot> kept;
  try {
    kept.assign(static_cast<size_t>(recordCapacity_) * fields_, FieldSlot{});
  } catch (const std::exception&) {
    Fail(codes_.uniqueArray);
    return;
  }
  LONG count = 0;
  const FieldSlot* last = nullptr;
  for (LONG r = 0; r < count_; ++r) {
    const FieldSlot* rec = Record(r);
    if (SignedLength(rec, UniqueField()) < 0) continue;  // removed
    if (last && CompareRecords(last, rec) == 0) continue;
    FieldSlot* dst = &kept[static_cast<size_t>(count) * fields_];
    std::copy_n(rec, fields_, dst);
    last = dst;
    ++count;
  }
  records_.swap(kept);
  count_ = count;
  SortRecords();
  // OnSort is told 1 here and 0 by Sort, so a derived class can tell the final pass of a unique
  // run.
  OnSort(1);
}

// SearchStart lets a derived class leave leading records out of the search; a negative start is
// treated as 0.
LONG CTableStore::Find(const CSearchKey& key) const {
  LONG lo = SearchStart();
  LONG hi = count_ - 1;
  if (lo < 0) lo = 0;
  while (lo <= hi) {
    // The midpoint is taken this way so that lo + hi cannot overflow a LONG.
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
      // Reached only when no live record precedes among the equal keys.
      for (LONG i = mid + 1; i < count_ && CompareKey(key, Record(i)) == 0; ++i)
        if (!IsRemoved(i)) return i;
      return -1;
    }
  }
  return -1;
}

// The key only views text, and Find does not keep it past this call.
LONG CTableStore::Find(std::u16string_view text) const {
  CSearchKey key(fields_);
  key.Set(keyField, text);
  return Find(key);
}

bool CTableStore::IsRemoved(LONG record) const {
  if (record < 0 || record >= count_) return false;
  return Record(record)[UniqueField()].length == kRemovedLength;
}

// The removed mark is reported as 0, never as -1.
LONG CTableStore::GetFieldLength(LONG record, int field) const {
  if (record < 0 || record >= count_ || field < 0 || field >= fields_) return 0;
  int len = SignedLength(Record(record), field);
  return len < 0 ? 0 : len;
}

std::u16string_view CTableStore::GetField(LONG record, int field) const {
  if (record < 0 || record >= count_ || field < 0 || field >= fields_) return {};
  return FieldText(Record(record), field);
}

// Builds a small XML description with the header as table ID and the field count; the ASCII digits
// from to_string are widened unit by unit.
void CTableStore::GetDescriptor(std::u16string& out) const {
  out = u"<?xml version=\"1.0\" encoding=\"big5\"?>\n";
  out += u"<p:TableInfo xmlns:p=\"urn:NvxTable\">\n";
  out += u"  <p:TableID>";
  out += GetHeader();
  out += u"</p:TableID>\n";
  out += u"  <p:FiedlTotal>";
  std::string digits = std::to_string(fields_);
  out.append(digits.begin(), digits.end());
  out += u"</p:FiedlTotal>\n";
  out += u"</p:TableInfo>";
}

void CTableStore::WriteDescriptor(CStringBuffer& out) const {
  std::u16string text;
  GetDescriptor(text);
  out.Append(text.c_str(), static_cast<LONG>(text.size()));
}

// Load returns at once when a table is held, so the store is freed first to make the file be read
// again.
BOOL CTableStore::Reload(LPCWSTR path) {
  FreeStore();
  return Load(path);
}
