// CSyllableCodeTable: the Mandarin syllables by the suite's syllable code
// (15..431), each with its Zhuyin spelling (without tone mark) and its Hanyu
// pinyin spelling (lower case, without tone; ü as v; empty for the codes 423
// to 431, which have no pinyin). The wrapper's transcriptions turn the
// engine's phone codes (tone x 1000 + syllable code) into text with it.
//
// A three-field table keyed on the code as three decimal digits ("015"); the
// rows are added in ascending code order, which is the key order, and the
// table is never sorted or changed afterwards, so FindCode searches it as it
// was built and any number of threads may read it.
#pragma once

#include <string_view>

#include "shared/table_store.h"

class CSyllableCodeTable : public CTableFile<3> {
 public:
  static constexpr LONG kRows = 417;

  // Builds the 417 rows.
  CSyllableCodeTable();

  // The row whose code text is `code` ("015".."431"), or -1.
  LONG FindCode(std::u16string_view code) const;
  // Field 1 or 2 of a row; the empty text for an index out of range.
  std::u16string_view GetZhuyin(LONG index) const { return GetField(index, 1); }
  std::u16string_view GetPinyin(LONG index) const { return GetField(index, 2); }

  // The process's table, built on first use.
  static const CSyllableCodeTable& Instance();
};
