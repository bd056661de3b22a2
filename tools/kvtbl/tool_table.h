// The table kvtbl works on: any field count, header, scramble key and class
// extras, chosen at run time, with the stored index and header copy kept as
// they are in the file so that a dump and a make give the same bytes back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "shared/table_keys.h"
#include "shared/table_store.h"

namespace kvtbl {

struct Kind {
  std::u16string header;
  int fields = 0;
  std::u16string key;
  TableExtras extras = TableExtras::None;
};

// The key and extras a header stands for: the suite's kind with that header
// and field count, else with that header, else the library key and no extras.
Kind defaultKind(const std::u16string& header, int fields);

class ToolTable : public CTableStore {
 public:
  explicit ToolTable(Kind kind);

  std::u16string_view GetHeader() const override { return kind_.header; }
  std::u16string_view GetScrambleKey() const override { return kind_.key; }
  BOOL ReadPool(CTableReader& file, WCHAR* pool, LONG units) override;
  BOOL WritePool(CTableWriter& file, const WCHAR* pool, LONG units) override;

  const Kind& GetKind() const { return kind_; }
  // Marks field 0 of a record as removed (length 0xFFFF).
  void MarkRemoved(LONG record);
  // The index a dictionary reader would build: stored order for a 1.1
  // header, else ordered by field 3.
  std::vector<LONG> DefaultIndex() const;
  // Whether the file is laid out as a make would write it: texts in record
  // order, each followed by one zero unit, nothing else in the pool, and no
  // reserved bits set. `why` names the first difference.
  bool IsCanonical(std::string& why) const;
  // Bytes of a file with this table's content and layout.
  unsigned long long FileSize() const;

  std::vector<std::pair<LONG, LONG>> storedIndex;  // {reserved, record number}
  std::u16string headerCopy;

 private:
  Kind kind_;
};

}  // namespace kvtbl
