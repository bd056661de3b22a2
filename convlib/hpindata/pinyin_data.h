// The pinyin data tables and their engines, behind KVHPinData. A table file
// holds toned syllables, each record the same syllable in several spellings;
// an engine looks a key up in its search field and answers another field of
// the record found, word by word through a text.
//   "KV-HPINDATA 1.0", 9 fields: Hanyu, Tongyong, MPS II, Wade-Giles, Yale,
//     Hanyu, Tongyong and third fake-tone spellings, Zhuyin;
//   "KV-HPINDATA 2.1", 12 fields: Hanyu with ü written as lv, as lyu and as
//     lu, Tongyong, MPS II, Wade-Giles, Yale, Zhuyin, the three fake-tone
//     spellings, and a field that only orders the records.
// Toned keys end in a digit 1-5, Zhuyin keys in ˊ ˇ ˋ ˙ (none for tone 1).
// Records are ordered by a row of fields (the search field first) and found
// by halving search; a file is used in its stored order until a search field
// is set, which sorts it and drops records repeated in every field.
#pragma once

#include <string>
#include <string_view>

#include "convlib/helpers/ordered_table.h"
#include "convlib/keytable/key_value_table.h"

class CHPinDataTBL10 : public COrderedTable<9> {
 public:
  static constexpr std::u16string_view kHeader = u"KV-HPINDATA 1.0";
  CHPinDataTBL10() : COrderedTable<9>(kHeader, kTableScrambleKey) {}
};

class CHPinDataTBL21 : public COrderedTable<12> {
 public:
  static constexpr std::u16string_view kHeader = u"KV-HPINDATA 2.1";
  CHPinDataTBL21() : COrderedTable<12>(kHeader, kTableScrambleKey) {}
};

// What the two engines share: the table, the load, the conversions and the
// key test against the built-in Zhuyin-pinyin pairs.
template <class Table>
class CPinyinDataEngine {
 public:
  virtual ~CPinyinDataEngine() = default;

  // Empties the table; reads the file when the name is given and the file
  // exists (1, or 0 with the table empty), else 1 with the table empty.
  BOOL Load(std::u16string_view path);
  // The text to field `target`: blank-separated words (or, where the engine
  // says so, runs of at most seven characters), with tone each word's record,
  // without tone the records of its five tones.
  std::u16string Convert(std::u16string_view text, int target, bool withTone) const;
  // A non-empty key ending in a decimal digit whose rest is a built-in pair's
  // pinyin.
  bool IsValidKey(std::u16string_view key) const;

  const Table& GetTable() const { return table_; }
  int SearchField() const { return table_.SearchField(); }

 protected:
  explicit CPinyinDataEngine(int zhuyinField);
  std::u16string ConvertWord(std::u16string_view word, int target, bool withTone) const;
  std::u16string FieldOf(std::u16string_view key, int target) const;
  // The engine's own rules.
  virtual bool RunTogether() const { return false; }
  virtual std::u16string SearchKey(std::u16string_view word) const { return std::u16string(word); }
  virtual bool StopsAtMissingTone() const { return false; }

  CKeyValueTable pairs_;  // {Zhuyin, pinyin} keyed on the pinyin
  Table table_;
  const int zhuyinField_;
};

// The 1.0 engine: the caller sets the search field and the order row
// together; ü is looked up as "yu" ("lv3" as "lyu3") outside the Zhuyin field.
class CPinyinData10 : public CPinyinDataEngine<CHPinDataTBL10> {
 public:
  static constexpr int kZhuyinField = 8;
  CPinyinData10() : CPinyinDataEngine(kZhuyinField) {}
  // Sets the search field and order row (0 to 3), then sorts and
  // de-duplicates.
  void SetSearch(int field, int row);

 protected:
  std::u16string SearchKey(std::u16string_view word) const override;
};

// The 2.1 engine: the search field chooses the order row; with the
// check-space flag off and the Hanyu fake-tone field searched, texts without
// blanks are read in runs; without tone the five tones stop at the first
// missing one.
class CPinyinData21 : public CPinyinDataEngine<CHPinDataTBL21> {
 public:
  static constexpr int kZhuyinField = 7;
  static constexpr int kHanyuFakeField = 8;
  CPinyinData21() : CPinyinDataEngine(kZhuyinField) {}
  void SetSearch(int field);

  // The check-space flag: 1 reads blank-separated words only.
  void SetCheckSpace(int flag) { checkSpace_ = flag; }
  int CheckSpace() const { return checkSpace_; }

 protected:
  bool RunTogether() const override { return checkSpace_ == 0 && SearchField() == kHanyuFakeField; }

 private:
  int checkSpace_ = 1;
  bool StopsAtMissingTone() const override { return true; }
};

// TagMyComHPINDATA_RULE_ID: how Hanyu pinyin writes ü (which of the 2.1
// table's Hanyu fields serves).
enum TagMyComHPINDATA_RULE_ID : LONG { HPinRule_NULL = 0, HPinRule_LV = 1, HPinRule_LYU = 2, HPinRule_LU = 3 };

// CPinyinDataTable: the converter behind one KVHPinData handle: both engines,
// the active one (the 2.1 engine until a 1.0 table is loaded) and the rule.
class CPinyinDataTable {
 public:
  enum Target { kHanyu, kTongyong, kMps2, kWadeGiles, kYale, kHanyuFake, kTongyongFake, kThirdFake, kZhuyin };
  enum SearchBy { kByHanyu, kByTongyong, kByZhuyin, kByHanyuFake };

  // Clears both tables; the 2.1 engine reads the file first, the 1.0 engine
  // when the 2.1 engine refuses it. The result of the last engine tried.
  BOOL LoadTBL(std::u16string_view path);
  void SetSearch(SearchBy by);
  // Only exactly -1 (VARIANT_TRUE) turns the flag on.
  void SetCheckSpace(SHORT enabled) { data21_.SetCheckSpace(enabled == -1 ? 1 : 0); }
  void SetRule(LONG rule) { rule_ = rule >= HPinRule_LV && rule <= HPinRule_LU ? rule : HPinRule_NULL; }
  std::u16string Convert(std::u16string_view text, Target target, bool withTone) const;
  bool IsValidKey(std::u16string_view key) const;

  int ActiveEngine() const { return active_; }
  LONG Rule() const { return rule_; }
  const CPinyinData10& Engine10() const { return data10_; }
  const CPinyinData21& Engine21() const { return data21_; }

 private:
  // The 2.1 table's Hanyu field under the rule.
  int HanyuField21() const;

  LONG rule_ = HPinRule_NULL;
  int active_ = 2;
  CPinyinData10 data10_;
  CPinyinData21 data21_;
};
