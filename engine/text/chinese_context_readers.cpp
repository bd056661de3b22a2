// The number, digit, telephone and currency context readers, and the table
// that chooses a reader by context code.
#include <string>

#include "engine/text/chinese_codes.h"
#include "engine/text/context_readers.h"
#include "engine/text/context_support.h"
#include "engine/text/english_numbers.h"
#include "engine/text/number_reading.h"

namespace {

// Readers that rewrite a marked context of a sentence as Chinese words: numbers, digit strings,
// telephone numbers and currency amounts, plus the table that picks a reader by context code. Each
// reader builds a ContextWriter over `store` from `first`, walks the input units by position, and
// for each one writes a word, copies the unit, rewrites it or drops it. The output is committed
// only at the end. ContextReaderForCode maps a numeric context code to one of these readers or to
// the date, time and English readers.
bool IsRomanLetter(const ContextWriter& w, int p) {
  if (!w.IsLetter(p)) return false;
  switch (w.In(p)->code) {
    case 'I': case 'V': case 'X': case 'L': case 'C': case 'D': case 'M':
    case 'i': case 'v': case 'x': case 'l': case 'c': case 'd': case 'm':
      return true;
    default:
      return false;
  }
}

// Reads the digit run at `p` whole (no commas); answers the position after.
int ReadWholeRun(ContextWriter& w, int p, std::string* reading) {
  // DigitRunAt sets `end` past the run. The units p..end−1 are dropped even when no digits were
  // found, in which case the reading is empty.
  int end;
  const std::string digits = DigitRunAt(w, p, &end);
  *reading = digits.empty() ? std::string() : NumberToChinese(digits, false);
  for (int k = p; k < end; ++k) w.Drop(k);
  return end;
}

}  // namespace

bool ReadChineseNumberContext(CTextUnitStore& store, int first) {
  ContextWriter w(store, first);
  // The % and / branches insert their words at this written index, in front of the number already
  // written: "50%" becomes 百分之五十.
  int numberStart = -1;  // written index where the last number began
  int p = 0;
  while (p < w.InCount()) {
    if (w.IsDigit(p)) {
      numberStart = w.OutCount();
      p = ReadNumberRun(w, p, true);
    } else if (IsRomanLetter(w, p)) {
      std::string letters;
      int end = p;
      while (IsRomanLetter(w, end)) letters += static_cast<char>(w.In(end++)->code);
      long long value = 0;
      // RomanToNumber answering 0 counts as failure. The reader then returns false before Commit,
      // so nothing it wrote is kept.
      if (RomanToNumber(letters, &value) == 0) return false;
      numberStart = w.OutCount();
      w.Word(NumberToChinese(std::to_string(value), false));
      for (int k = p; k < end; ++k) w.Drop(k);
      p = end;
    } else if (w.IsByte(p, '%')) {
      w.Drop(p++);
      w.WordAt(numberStart, Big5Of(u"百分之"));
    } else if (w.IsByte(p, '+') || w.IsByte(p, '-')) {
      w.Word(Big5Of(w.IsByte(p, '+') ? u"正" : u"負"));
      w.Drop(p++);
    } else if (w.IsByte(p, '.')) {
      w.Word(Big5Of(u"點"));
      w.Drop(p);
      p = ConvertDigitRun(w, p + 1);
    } else if (w.IsByte(p, '/')) {
      w.Drop(p);
      std::string denominator;
      p = ReadWholeRun(w, p + 1, &denominator);
      // a/b reads b 分之 a
      w.WordAt(numberStart, denominator + Big5Of(u"分之"));
    } else if (w.IsByte(p, 'E')) {
      w.Drop(p++);
      std::string reading = Big5Of(u"乘以十的");
      if (w.IsByte(p, '-')) {
        reading += Big5Of(u"負");
        w.Drop(p++);
      }
      std::string exponent;
      p = ReadWholeRun(w, p, &exponent);
      w.Word(reading + exponent + Big5Of(u"次方"));
    } else {
      w.Copy(p++);
    }
  }
  w.Commit();
  return true;
}

// Each input unit is rewritten as exactly one output through CopyAs. Digits become their digit
// word; blanks, brackets, hyphens and colons become 、 pauses; '.' becomes 點; anything else becomes
// a blank.
bool ReadDigitContext(CTextUnitStore& store, int first) {
  ContextWriter w(store, first);
  for (int p = 0; p < w.InCount(); ++p) {
    if (w.IsDigit(p)) {
      w.CopyAs(p, DigitWord(w.In(p)->code - '0'));
    } else if (w.IsBlank(p) || w.IsByte(p, '(') || w.IsByte(p, ')') || w.IsByte(p, '-') || w.IsByte(p, ':')) {
      w.CopyAs(p, Big5Of(u"、"));
    } else if (w.IsByte(p, '.')) {
      w.CopyAs(p, Big5Of(u"點"));
    } else {
      w.CopyAs(p, " ");
    }
  }
  w.Commit();
  return true;
}

bool ReadPhoneContext(CTextUnitStore& store, int first) {
  ContextWriter w(store, first);
  int p = 0;
  while (p < w.InCount()) {
    // "ext." is tested before "ext" so that its dot is consumed with it and not read as an
    // ordinary unit.
    const int extension = w.MatchesAscii(p, "ext.") ? 4 : w.MatchesAscii(p, "ext") ? 3 : 0;
    if (extension > 0) {
      w.Word(Big5Of(u"分機、"));
      for (int k = p; k < p + extension; ++k) w.Drop(k);
      p += extension;
      continue;
    }
    const TextUnit& u = *w.In(p);
    // The double-byte box line ─ separates groups of digits like a hyphen does.
    if (u.doubleByte && u.code == kBoxLine) {
      w.CopyAs(p, Big5Of(u"、"));
    } else if (w.IsDigit(p)) {
      w.CopyAs(p, DigitWord(u.code - '0'));
    } else if (w.IsBlank(p) || w.IsByte(p, '(') || w.IsByte(p, ')') || w.IsByte(p, '-') || w.IsByte(p, ':')) {
      w.CopyAs(p, Big5Of(u"、"));
    } else if (w.IsByte(p, '#')) {
      w.Word(Big5Of(u"分機、"));
      w.Drop(p);
    } else if (w.IsByte(p, '*')) {
      w.Word(Big5Of(u"米字號、"));
      w.Drop(p);
    } else if (w.IsByte(p, '~')) {
      w.Word(Big5Of(u"到、"));
      w.Drop(p);
    } else {
      w.Copy(p);
    }
    // Every branch except the extension handles a single unit, so the position moves on by one
    // here.
    ++p;
  }
  w.Commit();
  return true;
}

bool ReadCurrencyContext(CTextUnitStore& store, int first) {
  ContextWriter w(store, first);
  const std::string yuan = Big5Of(u"元");
  // 元 is written once as Big5 and its two bytes are paired into the code that an input unit of 元
  // carries.
  const std::uint16_t yuanCode = big5::Pair(yuan[0], yuan[1]);
  bool currency = false;
  int p = 0;
  while (p < w.InCount()) {
    if (w.MatchesAscii(p, "NT$") || w.MatchesAscii(p, "US$")) {
      w.Word(Big5Of(w.IsByte(p, 'N') ? u"新台幣 " : u"美金 "));
      for (int k = p; k < p + 3; ++k) w.Drop(k);
      p += 3;
      currency = true;
    } else if (w.IsDigit(p)) {
      p = ReadNumberRun(w, p, true);
      if (currency) {
        int next = p;
        while (w.IsBlank(next)) ++next;
        const TextUnit* after = w.In(next);
        // After an amount that follows NT$ or US$, 元 is added unless the next non-blank unit is
        // already 元. "NT$ 100元" keeps its own 元, while "NT$100" gets one.
        if (!(after && after->doubleByte && after->code == yuanCode)) w.Word(yuan);
        currency = false;
      }
    } else if (w.IsByte(p, '$')) {
      w.CopyAs(p++, " ");
    } else if (w.IsByte(p, '+') || w.IsByte(p, '-')) {
      w.Word(Big5Of(w.IsByte(p, '+') ? u"正" : u"負"));
      w.Drop(p++);
    } else if (w.IsByte(p, '.')) {
      w.Word(Big5Of(u"點"));
      w.Drop(p);
      p = ConvertDigitRun(w, p + 1);
    } else {
      // Blanks may stand between the currency and its amount.
      if (!w.IsBlank(p) && !w.IsBlank(p + 1)) currency = false;
      w.Copy(p++);
    }
  }
  w.Commit();
  return true;
}

// Leaves the context's units as they are and reports success.
bool AcceptContext(CTextUnitStore&, int) { return true; }

ContextReader ContextReaderForCode(int code) {
  switch (code) {
    case 1: case 7: return ReadMonthDayYearContext;
    case 2: case 6: return ReadDayMonthYearContext;
    case 3: case 4: case 8: case 9: return ReadYearFirstDateContext;
    case 5: return ReadMonthYearContext;
    case 11: case 12: case 13: return ReadTimeContext;
    case 21: case 23: case 24: case 25: case 26: return ReadChineseNumberContext;
    case 22: return ReadDigitContext;
    case 31: case 32: return ReadPhoneContext;
    case 41: return ReadCurrencyContext;
    case 51: case 61: case 71: case 72: return AcceptContext;
    case 73: return ReadEnglishCardinalContext;
    case 74: return ReadEnglishDecimalContext;
    case 75: return ReadEnglishDigitContext;
    case 76: return ReadEnglishFractionContext;
    case 77: return ReadEnglishOrdinalContext;
    case 78: return ReadEnglishRomanContext;
    case 79: return ReadEnglishYearContext;
    // A code not listed here has no reader.
    default: return nullptr;
  }
}
