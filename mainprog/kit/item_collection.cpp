/*
 * Rows of text columns are stored in fixed-size pages and numbered from 1. CItemUI holds one row's
 * columns. CItemPool appends rows to pages of kPageRows and finds a row by page arithmetic or
 * through a moving cursor. CItemCollection sorts and searches through the CmpUI and CmpKey hooks.
 * It removes a range by moving the pool into backup_, copying the rows before the range into a
 * fresh pool, and then copying the rows after it.
 */
#include "mainprog/kit/item_collection.h"

#include <cmath>

#include "mainprog/kit/msg_box.h"
#include "platform/win32/message_box.h"

namespace {

// x rounded to the nearest whole number, halves to the even one.
int32_t roundHalfEven(double x) { return static_cast<int32_t>(std::nearbyint(x)); }

}  // namespace

// ---- CItemUI

void CItemUI::Max(int16_t MaxItem) {
  // A negative size shows a message and leaves the row unchanged.
  if (MaxItem < 0) {
    MsgBox(u"Subscript out of range", MB_OK);
    return;
  }
  // Resizing keeps the existing columns: MaxItem 3 gives columns 0 to 3.
  columns_.resize(static_cast<size_t>(MaxItem) + 1);
  max_ = MaxItem;
}

std::u16string CItemUI::GetVal(int16_t Index) const {
  // An index outside the columns reads as an empty string.
  if (Index < 0 || static_cast<size_t>(Index) >= columns_.size()) return {};
  return columns_[static_cast<size_t>(Index)];
}

void CItemUI::SetVal(std::u16string_view SzVal, int16_t Index) {
  if (Index < 0 || static_cast<size_t>(Index) >= columns_.size()) return;
  columns_[static_cast<size_t>(Index)] = SzVal;
}

void CItemUI::Copy(const CItemUI& Dst) {
  if (&Dst == this) return;
  // This copies indices up to this row's own max_. Columns that Dst lacks come back empty.
  for (int16_t i = 0; i <= max_; ++i) SetVal(Dst.GetVal(i), i);
}

// ---- CItemPool

CItemPool::CItemPool() : pages_(1) { scratch_.Max(elementN_); }

void CItemPool::ElementN(int16_t value) {
  elementN_ = value;
  // scratch_ is kept as wide as a row so SwapUI can hold a whole row in it.
  scratch_.Max(value);
}

int32_t CItemPool::Count() const {
  int32_t n = 0;
  for (const auto& page : pages_) n += static_cast<int32_t>(page.size());
  return n;
}

void CItemPool::PoolLoca(int32_t PLoca) {
  cursorPage_ = PLoca;
  // A page below 1 gives base 0.
  cursorBase_ = PLoca < 1 ? 0 : (PLoca - 1) * kPageRows;
}

void CItemPool::PoolLocaIndex(int32_t Index) {
  // Index 1 gives page 1 and base 0. Index kPageRows + 1 gives page 2 and base kPageRows.
  cursorPage_ = (Index - 1) / kPageRows + 1;
  cursorBase_ = (cursorPage_ - 1) * kPageRows;
}

const std::vector<ItemRow>* CItemPool::PoolUIs(int32_t PLoca) const {
  if (PLoca < 1 || PLoca > PoolN()) return nullptr;
  return &pages_[static_cast<size_t>(PLoca - 1)];
}

ItemRow CItemPool::PoolItems(int32_t PLoca, int32_t Index) const {
  const auto* page = PoolUIs(PLoca);
  if (!page || Index < 1 || Index > static_cast<int32_t>(page->size())) return nullptr;
  return (*page)[static_cast<size_t>(Index - 1)];
}

ItemRow CItemPool::ItemsEx(int32_t Index) {
  // This first tries Index - base on the cursor's page. If that fails, it moves to the next page
  // and returns that page's first row, wrapping to page 1 after the last page. Calls with rising
  // indices therefore walk the pages without dividing.
  if (ItemRow row = PoolItems(cursorPage_, Index - cursorBase_)) return row;
  cursorBase_ = cursorPage_ < 1 ? 0 : cursorPage_ * kPageRows;
  ++cursorPage_;
  if (cursorPage_ > PoolN() || cursorPage_ < 1) {
    cursorPage_ = 1;
    cursorBase_ = 0;
  }
  return PoolItems(cursorPage_, 1);
}

ItemRow CItemPool::Items(int32_t Index) const {
  if (Index < 1) return nullptr;
  int32_t page = 1;
  // For example, Index kPageRows + 1 becomes index 1 on page 2.
  while (Index > kPageRows) {
    Index -= kPageRows;
    ++page;
  }
  return PoolItems(page, Index);
}

void CItemPool::newPageIfFull() {
  // A new page starts only once the last page holds kPageRows rows. Every page but the last is
  // therefore full, which the arithmetic in Items needs.
  if (static_cast<int32_t>(pages_.back().size()) > kPageRows - 1) pages_.emplace_back();
}

void CItemPool::AppendItem() {
  newPageIfFull();
  auto row = std::make_shared<CItemUI>();
  row->Max(elementN_);
  pages_.back().push_back(std::move(row));
}

void CItemPool::AppendUI(ItemRow ItemUI) {
  if (!ItemUI) return;
  newPageIfFull();
  pages_.back().push_back(std::move(ItemUI));
}

void CItemPool::SwapUI(int32_t Index1, int32_t Index2) {
  // Rows swap their contents through scratch_, so each row object stays at its position.
  ItemRow a = Items(Index1), b = Items(Index2);
  if (!a || !b || a == b) return;
  scratch_.Copy(*a);
  a->Copy(*b);
  b->Copy(scratch_);
}

// ---- CItemCollection

CItemCollection::CItemCollection() : pool_(std::make_unique<CItemPool>()) {}

// This removes every row through the same rebuild as Remove.
void CItemCollection::Clear() { Remove(1, Count()); }

void CItemCollection::Remove(int32_t Index, int32_t Total) {
  Backup(Index);
  Restore(Index, Total);
}

void CItemCollection::AppendItem() {
  pool_->AppendItem();
  // Max(elementN_) makes ElementN + 1 columns, so this clears the last one.
  if (ItemRow last = pool_->Items(Count())) last->SetVal(u"", pool_->ElementN());
}

void CItemCollection::AppendUI(ItemRow ItemUI) {
  if (!ItemUI) return;
  pool_->AppendUI(ItemUI);
  // The pool shares the caller's row object, so this write is seen through both.
  ItemUI->SetVal(u"", pool_->ElementN());
}

// The pool moves to backup_, and rows 1 to Index - 1 are shared into a fresh pool. If Index is
// past Count, the pool stays as it is and no backup is kept.
void CItemCollection::Backup(int32_t Index) {
  if (Index < 0) return;
  backup_.reset();
  if (Index > Count()) return;
  backup_ = std::move(pool_);
  pool_ = std::make_unique<CItemPool>();
  pool_->ElementN(backup_->ElementN());
  backup_->PoolLoca(1);
  // Starting the cursor on page 1 lets ItemsEx walk these rows in order.
  for (int32_t i = 1; i <= Index - 1; ++i) pool_->AppendUI(backup_->ItemsEx(i));
}

void CItemCollection::Restore(int32_t Index, int32_t Total) {
  // With no backup, for instance after Backup returned early, the pool is left as it is.
  if (Index == -1 || !backup_ || Index > backup_->Count()) return;
  const int32_t k = Index + Total;
  const int32_t last = backup_->Count();
  // k is the first row after the removed range. With 10 rows, Remove(3, 2) keeps rows 1 and 2 and
  // then appends rows 5 to 10. If k is past the last row, nothing is appended.
  if (k >= 1 && k <= last) {
    backup_->PoolLocaIndex(k);
    for (int32_t i = k; i <= last; ++i) pool_->AppendUI(backup_->ItemsEx(i));
  }
  // The backup pool is released. The rows carried over live on in the new pool through their
  // shared pointers.
  backup_.reset();
}

// CmpUI fills cmpVal, and that value is returned.
int16_t CItemCollection::compareRows(int32_t row1, int32_t row2, int16_t& cmpVal) {
  CmpUI(row1, row2, cmpVal);
  return cmpVal;
}

void CItemCollection::QSort() {
  int16_t cmpVal = 0;
  sortRange(0, Count() - 1, cmpVal);
}

// Positions are 0-based (row = position + 1) and 32-bit, so any number of
// rows can be sorted.
void CItemCollection::sortRange(int32_t lo, int32_t hi, int16_t& cmpVal) {
  // A quicksort that puts a random pivot at hi and partitions around it.
  while (lo < hi) {
    cmpVal = 0;
    if (hi - lo == 1) {
      if (compareRows(lo + 1, hi + 1, cmpVal) > 0) pool_->SwapUI(lo + 1, hi + 1);
      return;
    }
    const double r = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
    // With lo 0 and hi 4, r = 0.95 gives 4.75, which rounds to 5 and is then clamped to 4.
    int32_t p = lo + roundHalfEven(r * (hi - lo + 1));
    if (p > hi) p = hi;
    if (p != hi) pool_->SwapUI(p + 1, hi + 1);
    int32_t i = lo, j = hi;
    for (;;) {
      while (i < j && compareRows(i + 1, hi + 1, cmpVal) <= 0) ++i;
      while (i < j && compareRows(j + 1, hi + 1, cmpVal) >= 0) --j;
      if (i < j) {
        pool_->SwapUI(i + 1, j + 1);
      } else {
        break;
      }
    }
    // The pivot moves to position i, its final place.
    if (i != hi) pool_->SwapUI(i + 1, hi + 1);
    // The smaller side first, as a call; the larger one by the loop.
    if (i - lo < hi - i) {
      sortRange(lo, i - 1, cmpVal);
      lo = i + 1;
    } else {
      sortRange(i + 1, hi, cmpVal);
      hi = i - 1;
    }
  }
}

int32_t CItemCollection::BSearch(kv::com::Variant& KeyX) {
  int32_t lo = 0, hi = Count() - 1;
  int16_t cmpVal = 0;
  while (hi >= lo) {
    // Rows are 1-based, so mid is checked as row mid + 1. The result is a 0-based position, or -1.
    const int32_t mid = roundHalfEven((static_cast<double>(lo) + hi) / 2);
    int32_t row = mid + 1;
    CmpKey(KeyX, row, cmpVal);
    if (cmpVal == 0) return mid;
    // A negative comparison moves the search to the lower half.
    if (cmpVal < 0) {
      hi = mid - 1;
    } else {
      lo = mid + 1;
    }
  }
  return -1;
}

void CItemCollection::RemoveDuplicate() {
  const int32_t n = Count();
  int16_t cmpVal = 0;
  for (int32_t i = 1; i <= n;) {
    // Count shrinks as duplicates are removed, so this check, not n, ends the loop.
    if (Count() < i + 1) break;
    if (compareRows(i, i + 1, cmpVal) == 0) {
      // Each removal rebuilds the pool. i stays put so that the next row is compared with the same
      // row.
      Remove(i + 1, 1);
    } else {
      ++i;
    }
  }
}
