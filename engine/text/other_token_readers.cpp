// Readers of dashed numbers (ranges, scores, house numbers, telephone
// numbers), telephone area codes in parentheses and e-mail address tails.
#include <string>

#include "engine/text/big5.h"
#include "engine/text/number_reading.h"
#include "engine/text/token_scope.h"

namespace {

std::string B(std::u16string_view text) { return big5::Encode(text); }

// Any non-empty entry counts here, whichever group it belongs to.
bool IsMeasureWordAt(const TokenScope& s, int p) {
  for (const Word& w : MeasureWords())
    if (!w.empty() && s.MatchAt(p, w)) return true;
  return false;
}

}  // namespace

int ReadDashedNumbers(TokenScope& s) {
  const TokenInfo& t = s.Token();
  const std::vector<NumberGroup>& g = t.groups;
  std::string reading;
  // Two groups followed by 號 give a house number with 之: 5 and 2 give 五之二, and the 號 is left after
  // it.
  if (g.size() == 2 && s.IsCode(t.end, CodeOf(u"號"))) {
    reading = NumberToChinese(g[0].digits, false) + B(u"之") + NumberToChinese(g[1].digits, false);
  } else if (g.size() == 2 && IsMeasureWordAt(s, t.end) && !s.MatchAt(t.end, WordOf(u"敗")) &&
             !s.MatchAt(t.end, WordOf(u"打敗")) && g[0].value < g[1].value) {
    const bool years = s.IsCode(t.end, CodeOf(u"年"));
    auto read = [&](const NumberGroup& n) {
      return years ? DigitsToChinese(n.digits) : NumberToChinese(n.digits, false);
    };
    reading = read(g[0]) + B(u"到") + read(g[1]);
  } else if (g.size() == 2 && g[0].count < 4 && g[1].count < 4 && g[0].value < 251 && g[1].value < 251) {
    reading = NumberToChinese(g[0].digits, false) + B(u"比") + NumberToChinese(g[1].digits, false);
  } else {
    // Anything else is read digit by digit, keeping each separator above a blank: 02 and 1234 with
    // '-' give 零二-一二三四.
    for (const NumberGroup& n : g) {
      reading += DigitsToChinese(n.digits);
      if (static_cast<unsigned char>(n.separator) > ' ') reading += n.separator;
    }
  }
  s.Write(reading, false);
  return t.end;
}

int ReadAreaCode(TokenScope& s) {
  const int open = s.Token().first;
  int p = s.SkipBlanks(open + 1);
  const int digits = p;
  while (s.IsDigit(p)) ++p;
  const int digitsEnd = p;
  p = s.SkipBlanks(p);
  // Answers −1 when there are no digits, when no ')' closes them (blanks allowed), or when any
  // unit from '(' to ')' is spelled.
  if (digitsEnd == digits || !s.IsByte(p, ')') || s.AnySpelled(open, p + 1)) return -1;
  const int close = p;

  // The parentheses become blanks, and the digits between them become Chinese digit words.
  s.CopyAs(open, " ");
  for (int k = open + 1; k < close; ++k) {
    if (s.IsDigit(k)) {
      s.CopyAs(k, DigitWord(s.At(k)->code - '0'));
    } else {
      s.Copy(k);
    }
  }
  s.CopyAs(close, " ");

  int q = close + 1;
  while (s.IsBlank(q) && !s.IsSpelled(q)) ++q;
  // Without an unspelled digit after the ')', reading stops just past it.
  if (!s.IsDigit(q) || s.IsSpelled(q)) return close + 1;
  // The number after it: digits one by one, blanks and dashes as pauses.
  while (q < s.Count() && !s.IsSpelled(q)) {
    if (s.IsDigit(q)) {
      s.CopyAs(q, DigitWord(s.At(q)->code - '0'));
    } else if (s.IsBlank(q) || s.IsByte(q, '-')) {
      s.CopyAs(q, ",");
    } else if (s.IsByte(q, ',')) {
      s.Copy(q);
    } else {
      break;
    }
    ++q;
  }
  return q;
}

int ReadEmailTail(TokenScope& s) {
  const int at = s.Token().first;
  auto isAlnum = [&](int p) { return s.IsLetter(p) || s.IsDigit(p); };
  // The '@' must have a letter or digit on both sides, otherwise −1.
  if (!isAlnum(at - 1) || !isAlnum(at + 1)) return -1;
  s.Write(B(u"小老鼠"), false);
  int q = at + 1;
  for (;;) {
    if (s.IsLetter(q)) {
      s.Copy(q);
    } else if (s.IsDigit(q)) {
      s.CopyAs(q, DigitWord(s.At(q)->code - '0'));
    } else if (s.IsByte(q, '.') && isAlnum(q + 1)) {
      s.CopyAs(q, B(u"點"));
    } else {
      break;
    }
    ++q;
  }
  return q;
}
