// The Mandarin romanizations of the conversion library's tables: for a
// toneless Hanyu pinyin syllable in ASCII ("v" for ü, as the built-in
// Zhuyin-pinyin pairs write it), its Tongyong pinyin, MPS II, Wade-Giles and
// Yale spellings, made by rules written from the published correspondence
// tables of those systems (initials and finals apart, with the spellings of
// syllables without an initial).
//
// The table conventions of the suite, kept by the rules:
// - ü is "v" in Hanyu pinyin, written "u" in Wade-Giles, "yu"/"iu" in the
//   others as those systems spell it;
// - Wade-Giles keeps its apostrophe for aspiration; its breve (ŭ) is
//   dropped, and ê is written as plain e except in zhe, ken and reng, which
//   carry it as "e^"; he reads "he,ho" (both of its spellings);
// - ê itself (the syllable ㄝ, Hanyu "e" like ㄜ) is "e" in the first three
//   systems and "eh" in Wade-Giles and Yale.
//
// The built-in romanization table (BuiltinRomanizationTable of the library)
// holds the syllables of the built-in pairs but those the published tables
// lack (chua, fiao, fueng, kei, lo, nun, rua, tei, and Unihan's rare biang,
// cei and din), with dia and zhei, the ê row, and lve and nve beside the
// pairs' lue and nue (so that every ü-e spelling the key test accepts also
// converts): 413 rows, in order of the Hanyu spelling's length, then
// alphabetically, "o" between the two "e" rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "install/builders/convlib_data/zhuyin_pair_rules.h"

namespace convlibdata {

struct Romanization {
  std::string hanyu, tongyong, mps2, wadeGiles, yale;
  bool operator==(const Romanization&) const = default;
};

// The five spellings of a toneless Hanyu syllable (its own spelling in the
// first field); nothing for a spelling the rules do not know. "ê" (as the
// UTF-8 text "ê") is the syllable ㄝ, whose Hanyu field is "e".
std::optional<Romanization> Romanize(std::string_view hanyu);

// How a Hanyu spelling writes ü after l and n: "v" (lv), "yu" (lyu) or "u"
// (lu). The other syllables are the same in all three.
enum class UmlautSpelling { V, Yu, U };
std::string HanyuWithUmlaut(std::string_view hanyu, UmlautSpelling spelling);

// The built-in table's rows, in table order, from the built-in pairs.
std::vector<Romanization> MakeRomanizationRows(const std::vector<ZhuyinPinyinPair>& pairs);

// Checks the rows against the row count and every row the suite's
// description of the table quotes; the first difference in `error`.
bool CheckRomanizationRows(const std::vector<Romanization>& rows, std::string* error);

// The rows as C++ initialisers, one line each: {u"a", u"a", u"a", u"a", u"a"},
std::string RomanizationRowsAsSource(const std::vector<Romanization>& rows);

}  // namespace convlibdata
