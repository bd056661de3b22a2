// The paged item container: rows of text cells kept in pages of at most 500
// rows (CItemPool), each row a CItemUI, used through CItemCollection, which
// sorts, searches and removes adjacent duplicates by asking its owner to
// compare rows through its events. Rows are numbered from 1.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/variant.h"
#include "platform/ui/forms/events.h"

// One row: texts numbered 0 to Max.
class CItemUI {
 public:
  CItemUI() : columns_(2) {}
  // Resizes the columns to 0..MaxItem, keeping the texts that remain; a
  // negative value shows the error and changes nothing.
  void Max(int16_t MaxItem);
  int16_t Max() const { return max_; }
  // The column's text; the empty text when there is no such column.
  std::u16string GetVal(int16_t Index) const;
  // Nothing when there is no such column.
  void SetVal(std::u16string_view SzVal, int16_t Index);
  // For every column 0..Max of this row, the text Dst's GetVal gives.
  void Copy(const CItemUI& Dst);

 private:
  std::vector<std::u16string> columns_;
  int16_t max_ = 0;
};

using ItemRow = std::shared_ptr<CItemUI>;

class CItemPool {
 public:
  static constexpr int32_t kPageRows = 500;

  CItemPool();
  int32_t PoolN() const { return static_cast<int32_t>(pages_.size()); }
  int16_t ElementN() const { return elementN_; }
  void ElementN(int16_t value);
  int32_t Count() const;
  // The sequential-reading cursor: page PLoca, or the page holding row Index.
  void PoolLoca(int32_t PLoca);
  void PoolLocaIndex(int32_t Index);
  // Page PLoca's rows, or none.
  const std::vector<ItemRow>* PoolUIs(int32_t PLoca) const;
  ItemRow PoolItems(int32_t PLoca, int32_t Index) const;
  // Row Index read from the cursor's page; past it, the cursor moves on to
  // the next page (after the last, page 1) and gives that page's first row.
  ItemRow ItemsEx(int32_t Index);
  // Row Index, or none.
  ItemRow Items(int32_t Index) const;
  // A new row with Max = ElementN on the last page (a new page when full).
  void AppendItem();
  void AppendUI(ItemRow ItemUI);
  // Exchanges the texts of two rows (the rows stay in their places).
  void SwapUI(int32_t Index1, int32_t Index2);

 private:
  void newPageIfFull();
  std::vector<std::vector<ItemRow>> pages_;
  int16_t elementN_ = 1;
  CItemUI scratch_;
  int32_t cursorPage_ = 0;
  int32_t cursorBase_ = 0;
};

class CItemCollection : public kv::ui::forms::EventSource {
 public:
  // The owner answers CmpVal < 0 when row Index1 comes first, 0 when equal,
  // > 0 when it comes after. CmpVal is the operation's own variable: left
  // untouched, it repeats the previous answer.
  kv::ui::forms::Event<int32_t, int32_t, int16_t> CmpUI{*this};  // 1: Index1, Index2, CmpVal
  // The same for the searched key against row Index1.
  kv::ui::forms::Event<kv::com::Variant, int32_t, int16_t> CmpKey{*this};  // 2: KeyX, Index1, CmpVal

  CItemCollection();
  // Removes every row, keeping ElementN.
  void Clear();
  // Removes Total rows from row Index on (Backup then Restore).
  void Remove(int32_t Index, int32_t Total);
  void ElementN(int16_t value) { pool_->ElementN(value); }
  int16_t ElementN() const { return pool_->ElementN(); }
  int32_t PoolN() const { return pool_->PoolN(); }
  int32_t Count() const { return pool_->Count(); }
  void PoolLoca(int32_t PLoca) { pool_->PoolLoca(PLoca); }
  const std::vector<ItemRow>* PoolUIs(int32_t PLoca) const { return pool_->PoolUIs(PLoca); }
  ItemRow PoolItems(int32_t PLoca, int32_t Index) const { return pool_->PoolItems(PLoca, Index); }
  ItemRow ItemsEx(int32_t Index) { return pool_->ItemsEx(Index); }
  ItemRow Items(int32_t Index) const { return pool_->Items(Index); }
  // Appends a row; its column ElementN is emptied.
  void AppendItem();
  void AppendUI(ItemRow ItemUI);
  // Keeps rows 1..Index-1 in a new current pool, the full list as backup.
  void Backup(int32_t Index);
  // Appends the backup's rows from Index + Total on and drops the backup.
  void Restore(int32_t Index, int32_t Total);
  // Sorts every row in the owner's order (any number of rows).
  void QSort();
  // The 0-based position of a row the owner calls equal to KeyX, or -1.
  int32_t BSearch(kv::com::Variant& KeyX);
  // Removes every row the owner calls equal to the row before it.
  void RemoveDuplicate();

 private:
  void sortRange(int32_t lo, int32_t hi, int16_t& cmpVal);
  int16_t compareRows(int32_t row1, int32_t row2, int16_t& cmpVal);

  std::unique_ptr<CItemPool> pool_;
  std::unique_ptr<CItemPool> backup_;
  std::minstd_rand random_{20240601u};
};
