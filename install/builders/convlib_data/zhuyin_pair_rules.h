// The conversion library's built-in Zhuyin–pinyin pairs, made from the
// published Hanyu pinyin to Zhuyin rules over the syllables that Unihan's
// Mandarin readings use, with the suite's own spellings and additions:
// - ü after l and n is written both "v" and "yu" (lv and lyu, nv and nyu,
//   lvan and lyuan), but lüe and nüe are "lue" and "nue";
// - the table also carries fueng, yai and lüan, which the readings lack, and
//   leaves out den;
// - rows are in ASCII order of the pinyin, except that lyuan stands before
//   lyu.
// Syllables with no Zhuyin spelling (m, n, hm, the ê readings, the wong
// spelling of weng) are left out. The syllable numbers of the word-to-Zhuyin
// tables are positions in the pairs' Zhuyin order, so the result is checked
// against the numbers the suite's tables rely on.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "install/builders/convlib_data/unihan_readings.h"

namespace convlibdata {

struct ZhuyinPinyinPair {
  std::u16string zhuyin;
  std::string pinyin;
  bool operator==(const ZhuyinPinyinPair&) const = default;
};

// The toneless Zhuyin of an ASCII pinyin syllable ("v" for ü); nothing when
// the rules give it none.
std::optional<std::u16string> ZhuyinOfPinyin(std::string_view pinyin);

// The toneless syllables of the kMandarin and kHanyuPinlu readings.
std::set<std::string> SyllableInventory(const UnihanReadings& readings);

// The pair rows of an inventory, in table order.
std::vector<ZhuyinPinyinPair> MakeZhuyinPairs(const std::set<std::string>& inventory);

// Checks the row count, the distinct Zhuyin and the syllable numbers and rows
// the suite's tables rely on; the first difference in `error`.
bool CheckZhuyinPairs(const std::vector<ZhuyinPinyinPair>& pairs, std::string* error);

// The rows as C++ initialisers, one line each: {u"ㄚ", u"a"},
std::string PairsAsSource(const std::vector<ZhuyinPinyinPair>& pairs);

}  // namespace convlibdata
