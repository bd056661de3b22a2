// Big5 character classes and conversions that the engine's text side shares:
// a Big5 code is a 16-bit number with the lead byte high, a single byte is
// its own code. UTF-16 comes in through code page 950, with code page 936
// and a simplified-to-traditional table for characters Big5 lacks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace big5 {

constexpr std::uint8_t Lead(std::uint16_t code) { return static_cast<std::uint8_t>(code >> 8); }
constexpr std::uint8_t Trail(std::uint16_t code) { return static_cast<std::uint8_t>(code & 0xFF); }
// The code of a lead and a trail byte (chars of a Big5 text taken as bytes).
constexpr std::uint16_t Pair(std::uint8_t lead, std::uint8_t trail) {
  return static_cast<std::uint16_t>((lead << 8) | trail);
}
constexpr std::uint16_t Pair(char lead, char trail) {
  return Pair(static_cast<std::uint8_t>(lead), static_cast<std::uint8_t>(trail));
}

// Lead 0xA1..0xF9 with trail 0x40..0x7E or 0xA1..0xFE, except the holes the
// engine's Big5 does not use (A3C0.., F9DD.., C6A1.., all of C7 and C8).
bool IsValid(std::uint16_t code);
// A valid code below the hanzi area (lead below 0xA4).
bool IsSymbol(std::uint16_t code);
// 。 ； ﹔ ？ ﹖ ！ ﹗
bool IsSentenceFinal(std::uint16_t code);
// ; ? !
bool IsAsciiSentenceFinal(std::uint8_t byte);
// 零 一 二 三 四 五 六 七 八 九 十
bool IsChineseNumeral(std::uint16_t code);

// The symbol-table index of 0xA140..0xA3BF (408 entries), or -1.
int SymbolIndex(std::uint16_t code);
constexpr int kSymbolCount = 408;
// The Big5 code of symbol-table index `index`.
std::uint16_t SymbolCode(int index);

// Big5 bytes of a UTF-16 text (code page 950; '?' for what it cannot hold).
std::string Encode(std::u16string_view text);
// The codes of a Big5/ASCII byte text, one per character.
std::vector<std::uint16_t> CodesOf(std::string_view big5);

// One UTF-16 unit as the engine's text input converts it: the variant row
// applied, then code page 950, then code page 936 through the GBK-to-Big5
// table. `bytes` is 1 or 2; a character neither can hold gives the single
// byte 0.
struct Big5Char {
  std::uint8_t b0 = 0;
  std::uint8_t b1 = 0;
  int bytes = 1;
};
Big5Char ConvertCharacter(char16_t ch);

// The replacement of a rare variant form, or `ch` itself.
char16_t ReplaceVariant(char16_t ch);

// The syllable index of a Zhuyin letter (U+3105..U+3129), else 0.
int ZhuyinLetterSyllable(char16_t ch);

}  // namespace big5

// GBK character to Big5 bytes, appended to `out`: a lead byte of 0x80 or
// less is copied as it is; a double-byte code becomes its traditional Big5
// pair, 00 00 when there is none.
void GbkToBig5(std::string_view gbk, std::string& out);
