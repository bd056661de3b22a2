/*
 * Classifies and converts Big5 codes for the engine's text side. IsValid and IsSymbol mark the
 * usable code area and its symbol part, and SymbolIndex and SymbolCode map the 408 symbols to
 * table rows and back. Encode turns UTF-16 into Big5 bytes through code page 950, and CodesOf
 * turns those bytes into 16-bit codes, pairing each high byte with the byte after it.
 * ConvertCharacter retries through code page 936 and GbkToBig5 when code page 950 cannot hold a
 * character. Two fixed tables read rare variant forms as common ones and Zhuyin letters as
 * syllable indices.
 */
#include "engine/text/big5.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/text/chinese_codes.h"
#include "platform/win32/codepage.h"

namespace big5 {

bool IsValid(std::uint16_t code) {
  const std::uint8_t lead = Lead(code), trail = Trail(code);
  if (lead < 0xA1 || lead > 0xF9) return false;
  if (!((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE))) return false;
  if (lead == 0xA3 && trail > 0xBF) return false;
  if (lead == 0xF9 && trail > 0xDC) return false;
  if (lead == 0xC6 && trail > 0x7E) return false;
  return lead != 0xC7 && lead != 0xC8;
}

bool IsSymbol(std::uint16_t code) { return IsValid(code) && Lead(code) < 0xA4; }

bool IsSentenceFinal(std::uint16_t code) {
  switch (code) {
    case kIdeographicFullStop:
    case kSemicolon:
    case kSmallSemicolon:
    case kQuestionMark:
    case kSmallQuestionMark:
    case kExclamationMark:
    case kSmallExclamationMark:
      return true;
    default:
      return false;
  }
}

bool IsAsciiSentenceFinal(std::uint8_t byte) { return byte == ';' || byte == '?' || byte == '!'; }

bool IsChineseNumeral(std::uint16_t code) {
  // Built once, on the first call, by encoding the numerals and pairing their bytes, so the table
  // holds the same two-byte codes that the text yields.
  static const std::vector<std::uint16_t> numerals = CodesOf(Encode(u"零一二三四五六七八九十"));
  return std::find(numerals.begin(), numerals.end(), code) != numerals.end();
}

int SymbolIndex(std::uint16_t code) {
  const std::uint8_t lead = Lead(code), trail = Trail(code);
  if (lead < 0xA1 || lead > 0xA3) return -1;
  int column;
  // Trails 0x40..0x7E give columns 0..62 and trails 0xA1..0xFE give columns 63..156, so each lead
  // byte holds 157 columns. For example, A3BF is row 2, column 0xBF - 0x62 = 93, index 2 × 157 +
  // 93 = 407, the last entry.
  if (trail >= 0x40 && trail <= 0x7E) {
    column = trail - 0x40;
  } else if (trail >= 0xA1 && trail <= 0xFE) {
    column = trail - 0x62;
  } else {
    return -1;
  }
  const int index = (lead - 0xA1) * 157 + column;
  return index < kSymbolCount ? index : -1;
}

std::uint16_t SymbolCode(int index) {
  const int row = index / 157, column = index % 157;
  // Inverts SymbolIndex: index 63 is row 0, column 63, trail 63 + 0x62 = 0xA1, code A1A1.
  const int trail = column < 63 ? column + 0x40 : column + 0x62;
  return Pair(static_cast<std::uint8_t>(0xA1 + row), static_cast<std::uint8_t>(trail));
}

std::string Encode(std::u16string_view text) { return kv::win32::toMultiByte(text, 950); }

std::vector<std::uint16_t> CodesOf(std::string_view text) {
  std::vector<std::uint16_t> codes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b0 = static_cast<std::uint8_t>(text[i]);
    // A high byte with no byte after it is kept as a code of its own instead of being paired.
    if (b0 > 0x7F && i + 1 < text.size()) {
      codes.push_back(Pair(text[i], text[i + 1]));
      ++i;
    } else {
      codes.push_back(b0);
    }
  }
  return codes;
}

namespace {

// Rare variant forms that Big5 lacks, read as their common form.
constexpr std::array<std::pair<char16_t, char16_t>, 35> kVariants{{
    {0x51E5, 0x5C45}, {0x51E6, 0x8655}, {0x53B5, 0x539F}, {0x53BD, 0x58D8}, {0x53D2, 0x82E5}, {0x53D5, 0x5353},
    {0x5586, 0x54F2}, {0x569E, 0x54F2}, {0x5803, 0x5764}, {0x59AC, 0x5992}, {0x5C1B, 0x9EBB}, {0x5CEF, 0x5CF0},
    {0x5FA7, 0x904D}, {0x60DE, 0x6B23}, {0x60E3, 0x7E3D}, {0x6C37, 0x51B0}, {0x6D96, 0x849E}, {0x714A, 0x5BA3},
    {0x7240, 0x5E8A}, {0x7243, 0x789F}, {0x7287, 0x5954}, {0x79BC, 0x6954}, {0x79CD, 0x7A2E}, {0x7ADD, 0x5E76},
    {0x7CA6, 0x78F7}, {0x7DDC, 0x7DBF}, {0x7FB4, 0x7FB6}, {0x80BD, 0x592A}, {0x8994, 0x8993}, {0x8A67, 0x5BDF},
    {0x9427, 0x898B}, {0x98DD, 0x98DB}, {0x98E1, 0x9910}, {0x9C7B, 0x9BAE}, {0x9EAA, 0x9EB5},
}};

// Syllable indices of the Zhuyin letters ㄅ (U+3105) .. ㄩ (U+3129).
constexpr std::array<std::uint16_t, 37> kZhuyinSyllables{
    418, 419, 411, 420, 43, 44, 45, 46, 40, 41, 42, 187, 188, 189, 1,   2,   3,  4,   5,
    6,   7,   8,   26,  32, 64, 47, 410, 78, 96, 114, 133, 149, 409, 407, 186, 197, 216,
};

}  // namespace

char16_t ReplaceVariant(char16_t ch) {
  // The binary search depends on kVariants staying sorted by its first column.
  auto it = std::lower_bound(kVariants.begin(), kVariants.end(), ch,
                             [](const auto& row, char16_t c) { return row.first < c; });
  return (it != kVariants.end() && it->first == ch) ? it->second : ch;
}

int ZhuyinLetterSyllable(char16_t ch) {
  // The letters are contiguous, so ㄅ (U+3105) reads row 0, syllable 418.
  if (ch < 0x3105 || ch > 0x3129) return 0;
  return kZhuyinSyllables[ch - 0x3105];
}

Big5Char ConvertCharacter(char16_t ch) {
  Big5Char out;
  const std::u16string_view one(&ch, 1);
  bool usedDefault = false;
  std::string bytes = kv::win32::toMultiByte(one, 950, &usedDefault);
  // usedDefault means code page 950 put in its default character; no bytes, or more than two, is
  // not one Big5 character either.
  if (usedDefault || bytes.empty() || bytes.size() > 2) {
    bytes = kv::win32::toMultiByte(one, 936, &usedDefault);
    if (usedDefault || bytes.empty() || bytes.size() > 2) return out;  // the single byte 0
    std::string converted;
    GbkToBig5(bytes, converted);
    bytes = converted;
    // GbkToBig5 writes 00 00 when the GBK code has no traditional pair, so the result falls back
    // to the single byte 0.
    if (bytes.size() == 2 && bytes[0] == 0 && bytes[1] == 0) return out;
  }
  out.b0 = static_cast<std::uint8_t>(bytes[0]);
  out.bytes = static_cast<int>(bytes.size());
  if (out.bytes == 2) out.b1 = static_cast<std::uint8_t>(bytes[1]);
  return out;
}

}  // namespace big5
