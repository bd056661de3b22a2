// The Zhuyin symbol classes, tone marks and keyboard layout shared by the
// conversion library's pinyin and Zhuyin classes.
#pragma once

#include <string>
#include <string_view>

namespace zhuyin {

// Symbol classes, in index order.
inline constexpr std::u16string_view kInitials = u"ㄅㄆㄇㄈㄉㄊㄋㄌㄍㄎㄏㄐㄑㄒㄓㄔㄕㄖㄗㄘㄙ";  // 0..20
inline constexpr std::u16string_view kMedials = u"ㄧㄨㄩ";                                       // 0..2
inline constexpr std::u16string_view kFinals = u"ㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦ";                    // 0..12

// Tone marks of tones 2 to 5; the first tone has none (U+02C9 is no tone
// mark here).
inline constexpr char16_t kToneMark2 = u'\u02CA';  // ˊ
inline constexpr char16_t kToneMark3 = u'\u02C7';  // ˇ
inline constexpr char16_t kToneMark4 = u'\u02CB';  // ˋ
inline constexpr char16_t kToneMark5 = u'\u02D9';  // ˙

// The standard Zhuyin keyboard: symbol and key at the same position.
inline constexpr std::u16string_view kKeyboardSymbols =
    u" ㄅㄆㄇㄈㄉㄊㄋㄌˇㄍㄎㄏˋㄐㄑㄒㄓㄔㄕㄖˊㄗㄘㄙ˙ㄧㄨㄩㄚㄛㄜㄝㄞㄟㄠㄡㄢㄣㄤㄥㄦ|";
inline constexpr std::u16string_view kKeyboardKeys = u" 1qaz2wsx3edc4rfv5tgb6yhn7ujm8ik,9ol.0p;/-|";
static_assert(kKeyboardSymbols.size() == 43 && kKeyboardKeys.size() == 43);

// The tone (2..5) a mark stands for; 0 for any other character.
int ToneOfMark(char16_t c);
// The mark of a tone 2..5; 0 for tone 1 and anything else.
char16_t MarkOfTone(int tone);
// The tone of a pinyin digit "1".."5"; 0 for anything else.
int ToneOfDigit(char16_t c);

// Character by character through the keyboard layout; characters not in the
// layout are copied unchanged (the mapping is case-sensitive).
std::u16string SymbolsToKeys(std::u16string_view symbols);
std::u16string KeysToSymbols(std::u16string_view keys);

// Lower-cases the ASCII and Latin-1 letters of a text (pinyin input).
std::u16string LowerCase(std::u16string_view text);

// Calls `fn` for each maximal run of characters other than the blank
// (U+0020), in order; runs of blanks separate.
template <class Fn>
void ForEachSyllable(std::u16string_view text, Fn&& fn) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != u' ') ++i;
    if (i > start) fn(text.substr(start, i - start));
  }
}

}  // namespace zhuyin
