// Big5 codes of the characters that the engine's rules name. The rules are
// written with the characters themselves where they can be (Big5CodeOf,
// CodeSet): each is converted once, the way the text input converts it, so
// a rule always sees the code that the text gave its unit. Punctuation and
// symbols that a switch or a table needs as constants are named below, each
// with its character; the tests check every one against the code page.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/text/big5.h"
#include "platform/win32/types.h"

// clang-format off
inline constexpr WORD kIdeographicSpace     = 0xA140;  // U+3000
inline constexpr WORD kComma                = 0xA141;  // ，
inline constexpr WORD kEnumerationComma     = 0xA142;  // 、
inline constexpr WORD kIdeographicFullStop  = 0xA143;  // 。 ends a sentence
inline constexpr WORD kFullWidthFullStop    = 0xA144;  // ． a point between numerals
inline constexpr WORD kSemicolon            = 0xA146;  // ；
inline constexpr WORD kColon                = 0xA147;  // ：
inline constexpr WORD kQuestionMark         = 0xA148;  // ？
inline constexpr WORD kExclamationMark      = 0xA149;  // ！
inline constexpr WORD kEllipsis             = 0xA14B;  // …
inline constexpr WORD kSmallSemicolon       = 0xA151;  // ﹔
inline constexpr WORD kSmallQuestionMark    = 0xA153;  // ﹖
inline constexpr WORD kSmallExclamationMark = 0xA154;  // ﹗
inline constexpr WORD kOpenParenthesis      = 0xA15D;  // （
inline constexpr WORD kCloseParenthesis     = 0xA15E;  // ）
inline constexpr WORD kOpenCornerBracket    = 0xA175;  // 「
inline constexpr WORD kCloseCornerBracket   = 0xA176;  // 」
inline constexpr WORD kFullWidthHyphen      = 0xA1D0;  // －
inline constexpr WORD kBoxLine              = 0xA277;  // ─
inline constexpr WORD kFullWidthDigitZero   = 0xA2AF;  // ０ (the ten digits follow in order)
inline constexpr WORD kFullWidthDigitNine   = 0xA2B8;  // ９
inline constexpr WORD kFirstZhuyinLetter    = 0xA374;  // ㄅ
inline constexpr WORD kLastZhuyinLetter     = 0xA3BA;  // ㄩ
inline constexpr WORD kNeutralToneMark      = 0xA3BB;  // ˙
inline constexpr WORD kFirstToneMark        = 0xA3BC;  // ˉ
inline constexpr WORD kSecondToneMark       = 0xA3BD;  // ˊ
inline constexpr WORD kThirdToneMark        = 0xA3BE;  // ˇ
inline constexpr WORD kFourthToneMark       = 0xA3BF;  // ˋ
inline constexpr WORD kThirty               = 0xA4CA;  // 卅
inline constexpr WORD kTwenty               = 0xA4DC;  // 廿

// Every named code with its character, for the tests.
struct NamedCode {
  WORD code;
  char16_t character;
};
inline constexpr NamedCode kNamedCodes[] = {
    {kIdeographicSpace, u'\u3000'}, {kComma, u'，'}, {kEnumerationComma, u'、'},
    {kIdeographicFullStop, u'。'}, {kFullWidthFullStop, u'．'}, {kSemicolon, u'；'}, {kColon, u'：'},
    {kQuestionMark, u'？'}, {kExclamationMark, u'！'}, {kEllipsis, u'…'}, {kSmallSemicolon, u'﹔'},
    {kSmallQuestionMark, u'﹖'}, {kSmallExclamationMark, u'﹗'}, {kOpenParenthesis, u'（'},
    {kCloseParenthesis, u'）'}, {kOpenCornerBracket, u'「'}, {kCloseCornerBracket, u'」'},
    {kFullWidthHyphen, u'－'}, {kBoxLine, u'─'}, {kFullWidthDigitZero, u'０'}, {kFullWidthDigitNine, u'９'},
    {kFirstZhuyinLetter, u'ㄅ'}, {kLastZhuyinLetter, u'ㄩ'}, {kNeutralToneMark, u'˙'}, {kFirstToneMark, u'ˉ'},
    {kSecondToneMark, u'ˊ'}, {kThirdToneMark, u'ˇ'}, {kFourthToneMark, u'ˋ'}, {kThirty, u'卅'},
    {kTwenty, u'廿'},
};
// clang-format on

inline bool IsFullWidthDigitCode(WORD code) { return code >= kFullWidthDigitZero && code <= kFullWidthDigitNine; }

// The engine's code of one UTF-16 character: Big5 (lead byte high), a single
// byte, or 0 when neither Big5 nor GBK holds it.
inline WORD Big5CodeOf(char16_t ch) {
  const big5::Big5Char c = big5::ConvertCharacter(ch);
  return c.bytes == 2 ? big5::Pair(c.b0, c.b1) : c.b0;
}

// A small set of character codes, written as a string of the characters.
class CodeSet {
 public:
  explicit CodeSet(std::u16string_view characters) {
    for (char16_t ch : characters) codes_.push_back(Big5CodeOf(ch));
  }
  bool Contains(WORD code) const {
    return code != 0 && std::find(codes_.begin(), codes_.end(), code) != codes_.end();
  }
  // The code of the character at `index` of the string.
  WORD operator[](std::size_t index) const { return codes_[index]; }
  std::size_t size() const { return codes_.size(); }

 private:
  std::vector<WORD> codes_;
};
