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
      : CTableFile<N>(TableOrder::Plain), m_header(header), m_scrambleKey(scrambleKey) {
    for (int i = 0; i < N; ++i) m_order[static_cast<size_t>(i)] = i;
  }

  std::u16string_view GetHeader() const override { return m_header; }
  std::u16string_view GetScrambleKey() const override { return m_scrambleKey; }

  // Records compare field by field in the order of the row.
  int CompareRecords(const FieldSlot* a, const FieldSlot* b) const override {
    for (int field : m_order) {
      const int c = this->ComparePlainField(field, a, b);
      if (c != 0) return c;
    }
    return 0;
  }

  // The search field and the order; neither reorders the records.
  void SetSearch(int keyField, const Order& order) {
    this->m_keyField = keyField;
    m_order = order;
  }
  int SearchField() const { return this->m_keyField; }
  const Order& GetOrder() const { return m_order; }

 private:
  std::u16string_view m_header;
  std::u16string_view m_scrambleKey;
  Order m_order;
};
