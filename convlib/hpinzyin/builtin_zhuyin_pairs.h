// BuiltinZhuyinPairs: the suite's 418 toneless Zhuyin–Hanyu pinyin pairs, in
// ASCII pinyin and pinyin order. The table is generated at build time from
// Unihan's Mandarin readings (install/builders/convlib_data). Sorting the
// pairs by Zhuyin and keeping one per Zhuyin gives the 415 syllable numbers
// of the word-to-Zhuyin tables.
#pragma once

#include <span>
#include <string_view>

struct ZhuyinPair {
  std::u16string_view zhuyin;
  std::u16string_view pinyin;
};

std::span<const ZhuyinPair> BuiltinZhuyinPairs();
