// CKeyValueTable: the conversion library's two-field table of (key, value)
// texts, kept sorted on its key field for halving search. Field 0 is the key
// unless the owner sets keyField (the pinyin tables key on field 1). The
// empty header and the library's scramble key; the keyed order, a record
// with an empty key last.
#pragma once

#include <string_view>

#include "shared/table_store.h"

class CKeyValueTable : public CTableFile<2> {
 public:
  CKeyValueTable() : CTableFile<2>(TableOrder::Keyed) {}

  // Capacities asked of AllocReset are kept within these, so that a client
  // cannot make one table take all the memory of the process.
  static constexpr LONG kMaxRecords = 1 << 22;
  static constexpr LONG kMaxPoolUnits = 1 << 26;

  BOOL AppendPair(std::u16string_view key, std::u16string_view value) { return Append({key, value}); }
  std::u16string_view Key(LONG record) const { return GetField(record, 0); }
  std::u16string_view Value(LONG record) const { return GetField(record, 1); }

  // Frees the table, takes the new capacities (within the limits above) and
  // allocates the store at once.
  BOOL AllocReset(LONG maxTotal, LONG maxOffset);
};
