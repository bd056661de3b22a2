// CRomanizer: the engine behind one KVHPinTPin handle. It converts texts of
// toned or toneless syllables from Hanyu pinyin (or, after SetCmpID(1),
// Tongyong pinyin) into one of five romanizations through its romanization
// table: a "KV -HPINTPIN 1.0" file, or the built-in rows when no file is
// given. Keys are tested against the built-in Zhuyin-pinyin pairs.
#pragma once

#include <string>
#include <string_view>

#include "convlib/helpers/ordered_table.h"
#include "convlib/keytable/key_value_table.h"

// Five fields: Hanyu, Tongyong, MPS II, Wade-Giles, Yale.
class CRomanizationTable : public COrderedTable<5> {
 public:
  static constexpr std::u16string_view kHeader = u"KV -HPINTPIN 1.0";
  CRomanizationTable() : COrderedTable<5>(kHeader, kRomanizationScrambleKey) {}
};

class CRomanizer {
 public:
  enum Field { kHanyu = 0, kTongyong = 1, kMps2 = 2, kWadeGiles = 3, kYale = 4 };

  CRomanizer();

  // Empties the table, then reads the file when the name is given and the
  // file exists (1 or 0; the records keep their stored order), else appends
  // the built-in rows, sorts them in the current order and drops repeated
  // rows (1).
  BOOL LoadTBL(std::u16string_view path);
  // Compare id 0 (fields 0, 1, 2, 3, 4; input read as Hanyu) or 1 (fields
  // 1, 0, 2, 3, 4; input read as Tongyong); re-sorts the table.
  void SetCmpID(int id);

  // Blank-separated syllables to field `target`. With tone, each result keeps
  // the input's tone digit and results are joined by one blank; without, each
  // gives its five toned forms ("ba1 ba2 ba3 ba4 ba5") joined by "#".
  std::u16string Convert(std::u16string_view text, int target, bool withTone) const;
  std::u16string ConvertSyllable(std::u16string_view syllable, int target, bool withTone) const;

  // A non-empty key ending in a decimal digit whose rest is the pinyin of a
  // built-in pair.
  bool IsValidKey(std::u16string_view key) const;

  const CRomanizationTable& Table() const { return table_; }

 private:
  CKeyValueTable pairs_;  // {Zhuyin, pinyin} keyed on the pinyin
  CRomanizationTable table_;
};
