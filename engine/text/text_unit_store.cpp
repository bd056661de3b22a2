/*
 * Holds a sentence's text units in one vector and, in a second vector, the bookmark and silence
 * records kept aside from them. A unit points into the record array through firstMarkup, and
 * records link onward through next, so each unit carries a chain. Growth goes through Reserve and
 * AppendMarkup, which catch bad_alloc and answer false. RemoveUnits and ExpandMarkup move chains
 * or turn them into units so that records outlive the units they hung on, and JoinChains refuses
 * any join that would make a cycle.
 */
#include "engine/text/text_unit_store.h"

#include <algorithm>
#include <cstring>
#include <new>

// Value-initialisation zeroes every other field; firstMarkup -1 means no chain.
TextUnit MakeTextUnit(const UnitAttributes& attributes, std::int32_t textPosition) {
  TextUnit unit{};
  unit.type = UnitType::Text;
  unit.textPosition = textPosition;
  unit.textLength = 1;
  unit.attributes = attributes;
  unit.firstMarkup = -1;
  return unit;
}

CTextUnitStore::CTextUnitStore() = default;

CTextUnitStore::CTextUnitStore(bool eightBit) : eightBit_(eightBit ? 1 : 0) {}

TextUnit* CTextUnitStore::At(int index) {
  return (index >= 0 && index < Count()) ? &units_[static_cast<std::size_t>(index)] : nullptr;
}

const TextUnit* CTextUnitStore::At(int index) const {
  return (index >= 0 && index < Count()) ? &units_[static_cast<std::size_t>(index)] : nullptr;
}

// Grows in steps of an eighth of the count (4..1024 units), at least to
// `count`, so that a sentence built unit by unit reallocates rarely.
bool CTextUnitStore::Reserve(std::size_t count) {
  if (count <= units_.capacity()) return true;
  // For example, 40 units give a step of 5, 3 units a step of 4, and 20000 units a step of 1024.
  const std::size_t step = std::clamp<std::size_t>(units_.size() / 8, 4, 1024);
  try {
    // Taking the max makes capacity cover `count` and also grow by at least one step, so Append's
    // size+1 still buys room for several units.
    units_.reserve(std::max(count, units_.capacity() + step));
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CTextUnitStore::Append(const TextUnit& unit) {
  if (!Reserve(units_.size() + 1)) return false;
  units_.push_back(unit);
  return true;
}

bool CTextUnitStore::Insert(int position, std::span<const TextUnit> units) {
  if (position < 0 || position > Count()) return false;
  if (!Reserve(units_.size() + units.size())) return false;
  units_.insert(units_.begin() + position, units.begin(), units.end());
  return true;
}

void CTextUnitStore::Truncate(int count) {
  // A negative count, or one at or above Count(), leaves the units as they are.
  if (count >= 0 && count < Count()) units_.resize(static_cast<std::size_t>(count));
}

// Records go too, so any chain index kept outside the store becomes meaningless.
void CTextUnitStore::Clear() {
  units_.clear();
  markup_.clear();
}

const MarkupRecord* CTextUnitStore::Markup(int index) const {
  return (index >= 0 && index < MarkupCount()) ? &markup_[static_cast<std::size_t>(index)] : nullptr;
}

bool CTextUnitStore::AppendMarkup(const MarkupRecord& record, int* index) {
  try {
    // Uses the same eighth-of-the-count step as Reserve, but only when the vector is full.
    if (markup_.size() == markup_.capacity())
      markup_.reserve(markup_.size() + std::clamp<std::size_t>(markup_.size() / 8, 4, 1024));
    markup_.push_back(record);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A new record always ends its chain, whatever next the caller's copy held.
  markup_.back().next = -1;
  *index = MarkupCount() - 1;
  return true;
}

// Walks head to its last record, then checks that no tail record is in head. For example, head 0→2
// and tail 5 set record 2's next to 5 and answer 0; a tail of 2 links nothing and answers 0.
int CTextUnitStore::JoinChains(int head, int tail) {
  if (head < 0 || head >= MarkupCount()) return tail;
  if (tail < 0 || tail >= MarkupCount()) return head;
  // Chains are lists through the record array. Joining two chains that
  // share a record would make a cycle (and endless bookmarks): refuse it.
  std::vector<bool> inHead(markup_.size(), false);
  int last = head;
  inHead[static_cast<std::size_t>(head)] = true;
  for (;;) {
    const int next = markup_[static_cast<std::size_t>(last)].next;
    // Also stops if head already loops back on itself.
    if (next < 0 || next >= MarkupCount() || inHead[static_cast<std::size_t>(next)]) break;
    inHead[static_cast<std::size_t>(next)] = true;
    last = next;
  }
  std::vector<bool> inTail(markup_.size(), false);
  for (int r = tail; r >= 0 && r < MarkupCount() && !inTail[static_cast<std::size_t>(r)];
       r = markup_[static_cast<std::size_t>(r)].next) {
    if (inHead[static_cast<std::size_t>(r)]) return head;
    inTail[static_cast<std::size_t>(r)] = true;
  }
  markup_[static_cast<std::size_t>(last)].next = tail;
  return head;
}

bool CTextUnitStore::AttachMarkup(int unitIndex, const MarkupRecord& record) {
  TextUnit* unit = At(unitIndex);
  if (!unit) return false;
  int index;
  if (!AppendMarkup(record, &index)) return false;
  unit = At(unitIndex);
  // The new record becomes the last one in the unit's chain.
  unit->firstMarkup = JoinChains(unit->firstMarkup, index);
  return true;
}

// Such a unit spans no source text, hence length 0. A silence keeps its milliseconds as a float,
// and a bookmark name is copied whole with its last byte forced to 0 so it stays terminated.
TextUnit UnitFromRecord(const MarkupRecord& r) {
  TextUnit unit = MakeTextUnit(r.attributes, r.textPosition);
  unit.type = r.kind;
  unit.textLength = 0;
  unit.code = kPlaceholderCode;
  if (r.kind == UnitType::Silence) {
    unit.silenceLength = static_cast<float>(r.payload.silenceMs);
  } else {
    std::memcpy(unit.bookmarkName, r.payload.bookmarkName, sizeof unit.bookmarkName);
    unit.bookmarkName[kBookmarkNameSize - 1] = 0;
  }
  return unit;
}

TextUnit CTextUnitStore::UnitFromMarkup(int record) const {
  // No range check here: `record` must be a valid record index.
  return UnitFromRecord(markup_[static_cast<std::size_t>(record)]);
}

bool CTextUnitStore::ExpandMarkup() {
  std::vector<TextUnit> expanded;
  try {
    expanded.reserve(units_.size() + markup_.size());
    for (const TextUnit& unit : units_) {
      expanded.push_back(unit);
      const int chain = unit.firstMarkup;
      expanded.back().firstMarkup = -1;
      // The step count is bounded by MarkupCount, so even a looping chain ends. For example, a
      // unit with chain 3→1 becomes the unit, then units from records 3 and 1.
      for (int r = chain, steps = 0; r >= 0 && r < MarkupCount() && steps < MarkupCount(); ++steps) {
        expanded.push_back(UnitFromMarkup(r));
        r = markup_[static_cast<std::size_t>(r)].next;
      }
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  // The swap happens only after the whole list is built, so a failed allocation leaves the units
  // unchanged. The records themselves stay in markup_.
  units_.swap(expanded);
  return true;
}

bool CTextUnitStore::RemoveUnits(int first, int count) {
  if (first < 0 || count <= 0 || count > Count()) return false;
  // Example: with 10 units, first 8 and count 3 give 8 > 7, so nothing is removed.
  if (first > Count() - count) return true;
  // The removed units' chains are joined in unit order, so a bookmark is
  // never lost, doubled or moved past another one.
  int chain = -1;
  for (int i = first; i < first + count; ++i) {
    TextUnit& unit = units_[static_cast<std::size_t>(i)];
    chain = JoinChains(chain, unit.firstMarkup);
    unit.firstMarkup = -1;
  }
  units_.erase(units_.begin() + first, units_.begin() + first + count);
  if (chain < 0) return true;
  if (first > 0) {
    TextUnit& before = units_[static_cast<std::size_t>(first - 1)];
    before.firstMarkup = JoinChains(before.firstMarkup, chain);
    return true;
  }
  // No unit before: the first record becomes a unit at the front, and the rest of its chain hangs
  // on that unit.
  TextUnit front = UnitFromMarkup(chain);
  front.firstMarkup = markup_[static_cast<std::size_t>(chain)].next;
  Insert(0, std::span<const TextUnit>(&front, 1));
  return true;
}
