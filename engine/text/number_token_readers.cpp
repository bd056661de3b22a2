// Readers of number tokens: plain numbers (with measure words, currency,
// percent, era words), dates and fractions, times and ratios.
#include <algorithm>
#include <string>

#include "engine/text/big5.h"
#include "engine/text/number_reading.h"
#include "engine/text/token_scope.h"

namespace {

std::string B(std::u16string_view text) { return big5::Encode(text); }

bool StartsWithA(const Word& w) { return !w.empty() && (w.front() == 'A' || w.front() == 'a'); }

// An abbreviation is a word of its own: no letter may run on from it.
const Word* AbbreviationAt(const TokenScope& s, int p, const WordList& list) {
  // A match followed directly by a letter is no abbreviation: the same letters at the start of a
  // longer word are rejected.
  const Word* w = s.FindAt(p, list);
  if (w && s.IsLetter(p + static_cast<int>(w->size()))) return nullptr;
  return w;
}

const Word* AbbreviationEndingAt(const TokenScope& s, int p, const WordList& list) {
  const Word* w = s.FindEndingAt(p, list);
  // Here `p` is the last unit of the match, so the unit just before the match's first unit must
  // not be a letter.
  if (w && s.IsLetter(p - static_cast<int>(w->size()))) return nullptr;
  return w;
}

// The measure word at `p` (the separator entry skipped, 勝率 is no 勝), and
// whether it belongs to the first group.
const Word* MeasureWordAt(const TokenScope& s, int p, bool* firstGroup) {
  // The MeasureWords list is split by one empty entry: words before it belong to the first group.
  // A measure word that is a prefix of 勝率 is skipped where 勝率 stands.
  static const Word kWinRate = WordOf(u"勝率");
  bool inFirst = true;
  for (const Word& w : MeasureWords()) {
    if (w.empty()) {
      inFirst = false;
      continue;
    }
    if (!s.MatchAt(p, w)) continue;
    if (s.MatchAt(p, kWinRate) && w.size() <= kWinRate.size() && std::equal(w.begin(), w.end(), kWinRate.begin()))
      continue;
    if (firstGroup) *firstGroup = inFirst;
    return &w;
  }
  return nullptr;
}

// Units of the abbreviation `w` at `p` that are spelled out.
bool Spelled(const TokenScope& s, int p, const Word& w) { return s.AnySpelled(p, p + static_cast<int>(w.size())); }

}  // namespace

int ReadPlainNumber(TokenScope& s) {
  const TokenInfo& t = s.Token();
  const NumberGroup& g1 = t.groups[0];
  const int n = static_cast<int>(t.groups.size());
  // `after` and `before` are the nearest non-blank positions on either side of the token; the
  // checks below test the units found there.
  const int after = s.SkipBlanks(t.end);         // the blanks after belong to the token
  const int before = s.SkipBlanksBack(t.first - 1);  // in front of the blanks before it

  // A four-digit first group followed by 年 is a year, unless the unit directly before the token is
  // 前 or 後.
  const bool year = s.IsCode(after, CodeOf(u"年")) && g1.count == 4 &&
                    (t.first == 0 || !(s.IsCode(t.first - 1, CodeOf(u"前")) || s.IsCode(t.first - 1, CodeOf(u"後"))));

  // After an era word the digits are read one by one, later.
  if (s.FindEndingAt(before, EraWords())) return -1;

  const Word* eraAfter = AbbreviationAt(s, after, EraAbbreviations());
  const Word* eraBefore = AbbreviationEndingAt(s, before, EraAbbreviations());
  // An era abbreviation that is spelled out does not count as an era.
  if (eraAfter && Spelled(s, after, *eraAfter)) eraAfter = nullptr;
  if (eraBefore && Spelled(s, before - static_cast<int>(eraBefore->size()) + 1, *eraBefore)) eraBefore = nullptr;
  // An era abbreviation starting with A gives 西元, any other gives 西元前. An abbreviation after the
  // number is consumed here; one before it is rewritten where it was already copied. The digits
  // are copied unread, and 年 is added unless one follows.
  if (eraAfter || eraBefore) {
    int end = after;
    if (eraAfter) {
      s.Write(B(StartsWithA(*eraAfter) ? u"西元" : u"西元前"), false);
      end = after + static_cast<int>(eraAfter->size());
    } else {
      const int size = static_cast<int>(eraBefore->size());
      s.RewriteCopied(before - size + 1, size, B(StartsWithA(*eraBefore) ? u"西元" : u"西元前"));
    }
    for (int p = t.first; p < t.end; ++p) s.Copy(p);
    if (!s.IsCode(s.SkipBlanks(end), CodeOf(u"年"))) s.Write(B(u"年"), false);
    return end;
  }

  bool amount = false, quantity = false, found = false, liang = false;
  int end = after;
  std::string prefix;
  // `before` is the $. When N and T, or U and S, stand just before it and none of the three is
  // spelled, they are rewritten as a currency word.
  if (s.IsByte(before, '$')) {
    amount = true;
    const bool nt = s.IsByte(before - 2, 'N') && s.IsByte(before - 1, 'T');
    const bool us = s.IsByte(before - 2, 'U') && s.IsByte(before - 1, 'S');
    if ((nt || us) && !s.AnySpelled(before - 2, before + 1))
      s.RewriteCopied(before - 2, 3, B(nt ? u" 新台幣 " : u" 美金 "));
  }
  if (s.EndsAt(before, WordOf(u"分之"))) quantity = true;
  // 第2 marks the number as found, so it is read 二, without 兩 and without 元.
  if (s.IsCode(before, CodeOf(u"第")) && g1.value == 2) {
    found = true;
  } else if (s.IsByte(after, '%') && !s.IsSpelled(after)) {
    end = after + 1;
    prefix = B(u"百分之");
    quantity = true;
  } else if (!quantity) {
    bool firstGroup = false;
    if (MeasureWordAt(s, after, &firstGroup)) {
      found = true;
      // A number before a measure word reads 2 as 兩, except for a 2 before a word of the first
      // group.
      liang = !(firstGroup && g1.value == 2);
    }
  }

  std::string reading;
  // A year, or a lone group with no measure word, amount or quantity, is read digit by digit:
  // "2024年" gives 二零二四. It is read whole when the number runs on into '-', '.', '~' or a letter.
  if (year || (n == 1 && !liang && !amount && !quantity)) {
    const bool runsOn = s.IsByte(after, '-') || s.IsByte(after, '.') || s.IsByte(after, '~') || s.IsLetter(after);
    reading = runsOn ? NumberToChinese(g1.digits, false) : DigitsToChinese(g1.digits);
  } else {
    reading = NumberToChinese(g1.digits, n == 1 && !quantity && liang);
  }
  // A second group is a decimal part read digit by digit, so "3.14" gives 三點一四.
  if (n == 2) reading += B(u"點") + DigitsToChinese(t.groups[1].digits);
  // 元 is added only when a $ came before the number and no measure word or 第 marked it found.
  if (amount && !found) reading += B(u"元");
  s.Write(prefix + reading, true);
  return end;
}

int ReadDateOrFraction(TokenScope& s) {
  const TokenInfo& t = s.Token();
  const std::vector<NumberGroup>& g = t.groups;
  // Two groups followed by 局 are read second over first: 3 and 5 give 五分之三.
  if (g.size() == 2 && s.IsCode(t.end, CodeOf(u"局"))) {
    s.Write(NumberToChinese(g[1].digits, false) + B(u"分之") + NumberToChinese(g[0].digits, false), false);
    return t.end;
  }
  const NumberGroup* year = nullptr;
  const NumberGroup* month;
  const NumberGroup* day = nullptr;
  // With two groups, a first value above 12 means year and month, otherwise month and day. With
  // three groups, a first value above 12 means year, month, day; otherwise month, day, year (12,
  // 25, 2023).
  if (g.size() == 2) {
    if (g[0].value > 12) {
      year = &g[0];
      month = &g[1];
    } else {
      month = &g[0];
      day = &g[1];
    }
  } else {
    const bool yearFirst = g[0].value > 12;
    year = &g[yearFirst ? 0 : 2];
    month = &g[yearFirst ? 1 : 0];
    day = &g[yearFirst ? 2 : 1];
  }
  // Answers −1, reading nothing, for a year above 9999, a month outside 1..12, or a day past the
  // month's limit.
  if (year && year->value > 9999) return -1;
  if (month->value < 1 || month->value > 12) return -1;
  // 30 + ((m / 8 + m) % 2) gives 31 for months 1 and 8 and 30 for months 2 and 9, so months
  // alternate and the pattern flips at August.
  const int monthDays = 30 + ((month->value / 8 + month->value) % 2);
  if (day && (day->value < 1 || day->value > monthDays)) return -1;

  std::string reading;
  if (year) {
    // Round years are read whole and others digit by digit: 2000 gives 兩千年, 1999 gives 一九九九年.
    const bool whole = year->value < 1000 || year->digits.ends_with("000");
    reading += (whole ? NumberToChinese(year->digits, false) : DigitsToChinese(year->digits)) + B(u"年");
  }
  reading += NumberToChinese(month->digits, false) + B(u"月");
  if (day) reading += NumberToChinese(day->digits, false) + B(u"日");
  s.Write(reading, true);
  return t.end;
}

namespace {

// A minute or second: 零 and the digit below 10, whole above.
std::string TimeUnit(const NumberGroup& g) {
  // 5 gives 零五, 30 gives 三十, and a two-digit "05" also gives 零五.
  if (g.value >= 1 && g.value <= 9) return DigitWord(0) + DigitWord(g.value);
  return NumberToChinese(g.digits, false);
}

// The nearest of the list's words starting within 20 units before `first`
// (a Big5 symbol stops the search): 100 - distance, or 0.
int ContextScore(const TokenScope& s, int first, const WordList& words) {
  constexpr int kReach = 20;
  for (int d = 1; d <= kReach && first - d >= 0; ++d) {
    const TextUnit& u = *s.At(first - d);
    if (u.type == UnitType::Text && u.doubleByte && big5::IsSymbol(u.code)) break;
    // A match three units before `first` scores 97. The search stops at the first Big5 symbol and
    // answers 0 if nothing matched.
    if (s.FindAt(first - d, words)) return 100 - d;
  }
  return 0;
}

}  // namespace

int ReadTimeOrRatio(TokenScope& s) {
  const TokenInfo& t = s.Token();
  const std::vector<NumberGroup>& g = t.groups;
  int time = 0, ratio = 0;
  int end = t.end;
  const int after = s.SkipBlanks(t.end);
  const int before = s.SkipBlanksBack(t.first - 1);
  std::string prefix;

  // A day-half abbreviation forces a time reading: one starting with A gives 上午, any other gives
  // 下午. One after the number is consumed; one before it is rewritten where it was already copied.
  const Word* halfAfter = AbbreviationAt(s, after, DayHalfAbbreviations());
  const Word* halfBefore = halfAfter ? nullptr : AbbreviationEndingAt(s, before, DayHalfAbbreviations());
  if (halfAfter) {
    time = 100;
    prefix = B(StartsWithA(*halfAfter) ? u"上午" : u"下午");
    end = after + static_cast<int>(halfAfter->size());
  } else if (halfBefore) {
    time = 100;
    const int size = static_cast<int>(halfBefore->size());
    s.RewriteCopied(before - size + 1, size, B(StartsWithA(*halfBefore) ? u"上午" : u"下午"));
    end = after;
  } else {
    // Without an abbreviation, the skipped blanks are given back except one. The time and ratio
    // context words nearest before the token decide between the two readings.
    end = after > t.end ? after - 1 : t.end;  // one skipped blank is given back
    time = ContextScore(s, t.first, TimeContextWords());
    ratio = ContextScore(s, t.first, RatioContextWords());
  }

  // Directly before the token: a '(' with ')' after, a '~' on either side, ')', 」, 昨, 今 or 明 each
  // force a time reading.
  if (t.first > 0 && !s.IsBlank(t.first - 1)) {
    const int b = t.first - 1;
    if ((s.IsByte(b, '(') && s.IsByte(t.end, ')')) || s.IsByte(b, '~') || s.IsByte(t.end, '~') || s.IsByte(b, ')') ||
        s.IsCode(b, CodeOf(u"」")) || s.IsCode(b, CodeOf(u"昨")) || s.IsCode(b, CodeOf(u"今")) ||
        s.IsCode(b, CodeOf(u"明")))
      time = 100;
  }

  // The rules below override the context scores: an hour above 24 means a ratio, while "00" in the
  // first group or "00" minutes mean a time.
  if (g[0].value > 24) {
    time = 0;
    ratio = 100;
  }
  if (g[0].value == 0 && g[0].count == 2) time = 100;
  if (g.size() > 1) {
    // Minutes above 59, or below 10 without two digits (as in 3 and 5), make the token a ratio.
    if (g[1].value > 59 || (g[1].value < 10 && g[1].count != 2)) {
      time = 0;
      ratio = 100;
    }
    if (g[1].value == 0 && g[1].count == 2) {
      time = 100;
      ratio = 0;
    }
  }
  // Seconds above 59 clear the time score. If ratio is still 0, the condition below then also
  // chooses the ratio reading.
  if (g.size() > 2 && g[2].value > 59) time = 0;
  if (s.IsCode(t.first - 1, CodeOf(u"以"))) ratio = 100;

  std::string reading = prefix;
  // A ratio joins every group with 比, so 3 and 1 give 三比一.
  if (time == 0 || time < ratio) {
    for (std::size_t k = 0; k < g.size(); ++k) {
      if (k > 0) reading += B(u"比");
      reading += NumberToChinese(g[k].digits, false);
    }
    s.Write(reading, false);
    return end;
  }
  // The hour reads 2 as 兩. 2:05 gives 兩點零五分, and 3:00 gives just 三點, because zero minutes and
  // seconds are left out.
  reading += NumberToChinese(g[0].digits, true) + B(u"點");
  if (g.size() > 1 && g[1].value > 0) reading += TimeUnit(g[1]) + B(u"分");
  if (g.size() > 2 && g[2].value > 0) reading += TimeUnit(g[2]) + B(u"秒");
  s.Write(reading, true);
  return end;
}
