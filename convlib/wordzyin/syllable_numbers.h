// The syllable numbers of the word-to-Zhuyin tables: the built-in pairs
// sorted by their Zhuyin (code-unit order) with one entry per Zhuyin; a
// number is a position in that list, 0 (ㄅㄚ) to 414 (ㄩㄥ). Table files
// depend on these numbers.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace syllables {

inline constexpr int kSyllableCount = 415;

// The 415 toneless Zhuyin in number order.
std::span<const std::u16string> SyllableList();
// The Zhuyin of a number; empty outside 0..414.
std::u16string_view ZhuyinOfNumber(long number);
// The number of a toneless Zhuyin; -1 when it is none of the syllables.
int NumberOfZhuyin(std::u16string_view zhuyin);

}  // namespace syllables
