// COrderedTable<N>: a table of N text fields whose records are ordered by a
// row of field indexes (the fields compared in turn, each shorter text first,
// then unit by unit) and searched in one field, its key field. The pinyin
// data tables and the romanization table are such tables; each names its
// header text, scramble key and order rows.
#pragma once

#include <array>
#include <string_view>

#include "shared/table_keys.h"
#include "shared/table_store.h"

template <int N>
class COrderedTable : public CTableFile<N> {
 public:
  using Order = std::array<int, N>;

  COrderedTable(std::u16string_view header, std::u16string_view scrambleKey)
      : CTableFile<N>(TableOrder::Plain), header_(header), scrambleKey_(scrambleKey) {
    for (int i = 0; i < N; ++i) order_[static_cast<size_t>(i)] = i;
  }

  std::u16string_view GetHeader() const override { return header_; }
  std::u16string_view GetScrambleKey() const override { return scrambleKey_; }

  // Records compare field by field in the order of the row.
  int CompareRecords(const FieldSlot* a, const FieldSlot* b) const override {
    for (int field : order_) {
      const int c = this->ComparePlainField(field, a, b);
      if (c != 0) return c;
    }
    return 0;
  }

  // The search field and the order; neither reorders the records.
  void SetSearch(int keyField, const Order& order) {
    this->keyField = keyField;
    order_ = order;
  }
  int SearchField() const { return this->keyField; }
  const Order& GetOrder() const { return order_; }

 private:
  std::u16string_view header_;
  std::u16string_view scrambleKey_;
  Order order_;
};
