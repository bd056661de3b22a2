/*
 * Turns digit strings into Big5 Chinese number words. The words are encoded once, on first use,
 * into function-local statics (DigitWords, W). NumberToChinese walks the digits from left to
 * right, working out each digit's place within its group of four (units to thousands) and which
 * group it is in. It holds back zeros until a nonzero digit follows, so a run of zeros yields one
 * 零 and trailing zeros yield none. A group word is written only when its group had a nonzero
 * digit. The unit helpers put a digit's word onto a single-byte digit unit.
 */
#include "engine/text/number_reading.h"

#include <array>

#include "engine/text/big5.h"
#include "engine/text/unit_editing.h"

namespace {

// Four groups of four digits, up to the 兆 group, is the most the group words cover.
constexpr int kMaxWholeDigits = 16;

const std::array<std::string, 10>& DigitWords() {
  static const std::array<std::string, 10> words = [] {
    std::array<std::string, 10> w;
    const std::u16string_view digits = u"零一二三四五六七八九";
    for (int d = 0; d < 10; ++d)
      w[static_cast<std::size_t>(d)] = big5::Encode(digits.substr(static_cast<std::size_t>(d), 1));
    return w;
  }();
  return words;
}

struct Words {
  std::string liang = big5::Encode(u"兩");
  std::string zero = big5::Encode(u"零");
  std::array<std::string, 4> position{"", big5::Encode(u"十"), big5::Encode(u"百"), big5::Encode(u"千")};
  std::array<std::string, 4> group{"", big5::Encode(u"萬"), big5::Encode(u"億"), big5::Encode(u"兆")};
};

const Words& W() {
  static const Words words;
  return words;
}

}  // namespace

std::string DigitWord(int digit) {
  // Outside 0..9 the answer is an empty string, so callers append nothing.
  return (digit >= 0 && digit <= 9) ? DigitWords()[static_cast<std::size_t>(digit)] : std::string();
}

std::string DigitsToChinese(std::string_view digits) {
  std::string out;
  for (char c : digits)
    if (c >= '0' && c <= '9') out += DigitWord(c - '0');
  return out;
}

std::string NumberToChinese(std::string_view digits, bool twoAsLiang) {
  if (digits.size() > kMaxWholeDigits || digits.find_first_not_of("0123456789") != std::string_view::npos)
    return DigitsToChinese(digits);
  const std::size_t lead = digits.find_first_not_of('0');
  // Leading zeros are stripped, so "007" is read as "7". A string of only zeros is read as a
  // single 零.
  if (lead == std::string_view::npos) return W().zero;
  const std::string_view d = digits.substr(lead);
  const int n = static_cast<int>(d.size());

  std::string out;
  bool zeroPending = false;
  bool groupHasDigit = false;
  // Example "20030": the 2 heads the 萬 group (n > 1) and gives 兩萬. The zeros are held back, the 3
  // gives 零三十, and the final 0 is never written. The result is 兩萬零三十.
  for (int idx = 0; idx < n; ++idx) {
    const int digit = d[static_cast<std::size_t>(idx)] - '0';
    const int place = (n - 1 - idx) % 4;  // 0 units, 1 tens, 2 hundreds, 3 thousands
    const int group = (n - 1 - idx) / 4;  // 0 last, 1 萬, 2 億, 3 兆
    if (digit == 0) {
      zeroPending = true;
    } else {
      if (zeroPending) out += W().zero;
      zeroPending = false;
      groupHasDigit = true;
      // "10" gives 十 and "12" gives 十二. Only a 1 heading the whole number is silent.
      if (place == 1 && digit == 1 && idx == 0) {
        // 十, not 一十, at the head of a number
      } else if (digit == 2 && place >= 2) {
        out += W().liang;
      } else if (digit == 2 && place == 0 && idx == 0) {
        // A lone "2" gives 二, or 兩 when twoAsLiang is set. The 2 heading a longer number, as in
        // "20000", is always 兩.
        out += (n > 1 || twoAsLiang) ? W().liang : DigitWord(2);
      } else if (digit == 2 && place == 0 && group > 0 && twoAsLiang && idx >= 3 &&
                 d.substr(static_cast<std::size_t>(idx - 3), 3) == "000") {
        out += W().liang;  // 零兩萬: a 2 heading its group after zeros
      } else {
        out += DigitWord(digit);
      }
      out += W().position[static_cast<std::size_t>(place)];
    }
    // At the end of each group except the last, the group word is written, but only if the group
    // had a nonzero digit. So "100000000" gives 一億, with no 萬.
    if (place == 0 && group > 0) {
      if (groupHasDigit) out += W().group[static_cast<std::size_t>(group)];
      groupHasDigit = false;
    }
  }
  return out;
}

bool DigitUnitToChinese(TextUnit& unit) {
  if (unit.doubleByte || unit.code < '0' || unit.code > '9') return false;
  // Only the character changes; every other field of the unit is kept.
  SetUnitCharacter(unit, DigitWord(unit.code - '0'));
  return true;
}

bool AppendDigitAsChinese(const TextUnit& unit, CTextUnitStore& store) {
  TextUnit copy = unit;
  // The appended copy carries no markup (firstMarkup −1, the same as the normaliser's sentinel).
  // The answer is false for a non-digit unit, or when the store refuses the copy.
  copy.firstMarkup = -1;
  if (!DigitUnitToChinese(copy)) return false;
  return store.Append(copy);
}
