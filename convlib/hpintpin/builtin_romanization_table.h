// BuiltinRomanizationTable: the romanization class's built-in rows, one
// syllable each in Hanyu pinyin, Tongyong pinyin, MPS II, Wade-Giles and Yale
// (toneless ASCII). Generated at build time by the romanization rules of
// install/builders/convlib_data over the built-in Zhuyin-pinyin pairs.
#pragma once

#include <span>
#include <string_view>

struct RomanizationRow {
  std::u16string_view hanyu, tongyong, mps2, wadeGiles, yale;
};

std::span<const RomanizationRow> BuiltinRomanizationTable();
