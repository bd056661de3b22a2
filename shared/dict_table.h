// The ten-field tables of the pronunciation dictionary editor: CDictTable
// reads dictionary files "KV-R ZuDictTBL 1.2" (and 1.1), CUserTBL13 user table
// files "KV-R ZuUserTBL 1.3", which hold their header a second time,
// scrambled. Both keep an index of the records stored after them in the file.
#pragma once

#include <vector>

#include "shared/table_store.h"

class CDictTable : public CTableFile<10> {
 public:
  CDictTable() : CTableFile<10>(TableOrder::Plain) {}

  // The library's Load, then the index: a 1.2 file gets its records indexed
  // in the order of field 3; a 1.1 file keeps its stored index.
  BOOL Load(LPCWSTR path) override;
  std::u16string_view GetHeader() const override { return u"KV-R ZuDictTBL 1.2"; }
  // The class header, or the 1.1 header (which sets the version-1.1 flag).
  int CompareHeader(std::u16string_view read, std::u16string_view header, LONG length) override;
  BOOL ReadPool(CTableReader& file, WCHAR* pool, LONG units) override;
  BOOL WritePool(CTableWriter& file, const WCHAR* pool, LONG units) override;

  bool IsVersion11() const { return version11_; }
  // The index: record numbers in index order.
  const std::vector<LONG>& GetIndex() const { return index_; }

 protected:
  BOOL ReadIndex(CTableReader& file);
  // Entries for every record, ordered by field 3 (shorter text first, then
  // unit by unit).
  void BuildIndexByField3();

  bool version11_ = false;
  std::vector<LONG> index_;
};

class CUserTBL13 : public CDictTable {
 public:
  std::u16string_view GetHeader() const override { return u"KV-R ZuUserTBL 1.3"; }
  // Only the 1.3 header: a dictionary file has no header copy and would be
  // misread as one.
  int CompareHeader(std::u16string_view read, std::u16string_view header, LONG length) override;
  BOOL ReadPool(CTableReader& file, WCHAR* pool, LONG units) override;
  BOOL WritePool(CTableWriter& file, const WCHAR* pool, LONG units) override;

  // 1 when the file's scrambled header copy matched the header (letter case
  // aside).
  int headerCheck = 0;
};
