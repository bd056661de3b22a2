// The date and time context readers: the context's numbers are taken in
// the order the context names, checked, and read as 年 月 日 點 分 秒
// whatever their written order. An invalid date or time is dropped whole.
#include <string>
#include <vector>

#include "engine/text/context_readers.h"
#include "engine/text/context_support.h"
#include "engine/text/number_reading.h"

namespace {

struct Number {
  std::string digits;
  long long value = 0;
};

long long ValueOf(const std::string& digits) {
  long long v = 0;
  for (char c : digits) {
    v = v * 10 + (c - '0');
    // Stopping here keeps long runs from overflowing, while the value stays above every limit the
    // checks use (12, 23, 31, 59).
    if (v > 1000000000LL) return v;  // far beyond every check
  }
  return v;
}

// From the first digit on, every digit run is one number; at most `limit`.
std::vector<Number> ContextNumbers(const ContextWriter& w, int limit) {
  std::vector<Number> numbers;
  int p = 0;
  // Non-digits between runs are skipped, so "1-2-3" gives three numbers and a context with letters
  // only gives none.
  while (p < w.InCount() && static_cast<int>(numbers.size()) < limit) {
    if (!w.IsDigit(p)) {
      ++p;
      continue;
    }
    Number n;
    n.digits = DigitRunAt(w, p, &p);
    n.value = ValueOf(n.digits);
    numbers.push_back(n);
  }
  return numbers;
}

// The limit exceeds InCount, so no run is cut off; this is how a fourth number that
// ContextNumbers(w, 3) ignored is still seen.
int CountAll(const ContextWriter& w) { return static_cast<int>(ContextNumbers(w, w.InCount() + 1).size()); }

enum class DayHalf { None, Morning, Afternoon, Invalid };

// The context's letters may only spell one a.m./p.m. mark.
DayHalf DayHalfOf(const ContextWriter& w) {
  const std::string text = w.Text();
  auto has = [&](std::initializer_list<const char*> forms) {
    for (const char* f : forms)
      if (text.find(f) != std::string::npos) return true;
    return false;
  };
  const bool morning = has({"am", "a.m.", "AM", "A.M."});
  const bool afternoon = has({"pm", "p.m.", "PM", "P.M."});
  int letters = 0, periodsAfterLetter = 0;
  bool otherLetter = false;
  for (int p = 0; p < w.InCount(); ++p) {
    if (!w.IsLetter(p)) continue;
    ++letters;
    const char c = static_cast<char>(w.In(p)->code);
    if (std::string_view("amp"
                         "AMP")
            .find(c) == std::string_view::npos)
      otherLetter = true;
    if (w.IsByte(p + 1, '.')) ++periodsAfterLetter;
  }
  const bool mark = morning || afternoon;
  // Worked cases: "pm" (2 letters, no periods) and "p.m." (2 letters, 2 periods) give Afternoon.
  // "p.m" matches no form and has letters, so it is Invalid. "pma" has a mark but 3 letters, so it
  // is Invalid. "ap" has letters but no mark, so it is Invalid.
  if ((morning && afternoon) || otherLetter || (mark && letters != 2) || (!mark && letters > 0) ||
      (periodsAfterLetter != 0 && periodsAfterLetter != 2))
    return DayHalf::Invalid;
  return morning ? DayHalf::Morning : afternoon ? DayHalf::Afternoon : DayHalf::None;
}

struct DateTime {
  const Number* year = nullptr;
  const Number* month = nullptr;
  const Number* day = nullptr;
  const Number* hour = nullptr;
  const Number* minute = nullptr;
  DayHalf half = DayHalf::None;
  bool yearMarkAlways = true;  // 年 after a year that nothing follows
};

// Only the fields that are set are checked, and the year never is; with an a.m./p.m. mark the hour
// may be at most 12, otherwise at most 23.
bool Valid(const DateTime& d) {
  if (d.half == DayHalf::Invalid) return false;
  if (d.month && (d.month->value < 1 || d.month->value > 12)) return false;
  if (d.day && (d.day->value < 1 || d.day->value > 31)) return false;
  if (d.hour && (d.hour->value > 23 || (d.half != DayHalf::None && d.hour->value > 12))) return false;
  return !(d.minute && d.minute->value > 59);
}

// A minute or second below 10 reads as two digits (零五).
std::string SmallUnit(const Number& n) {
  if (n.value < 10) return DigitWord(0) + DigitWord(static_cast<int>(n.value));
  return NumberToChinese(n.digits, false);
}

std::string Reading(const DateTime& d) {
  std::string out;
  if (d.year) {
    // Years below 100 or divisible by 100 read as one number, others digit by digit: 1900 as one
    // number, 1234 as its four digits.
    const bool whole = d.year->value < 100 || d.year->value % 100 == 0;
    out += whole ? NumberToChinese(d.year->digits, false) : DigitsToChinese(d.year->digits);
    // 年 is left off only when yearMarkAlways is false and nothing follows the year, that is a
    // year-first context holding one number.
    if (d.yearMarkAlways || d.month || d.day || d.hour || d.minute) out += Big5Of(u"年");
  }
  if (d.month) out += NumberToChinese(d.month->digits, false) + Big5Of(u"月");
  if (d.day) out += NumberToChinese(d.day->digits, false) + Big5Of(u"日");
  if (d.half == DayHalf::Morning) out += Big5Of(u"上午");
  if (d.half == DayHalf::Afternoon) out += Big5Of(u"下午");
  if (d.hour) out += NumberToChinese(d.hour->digits, false) + Big5Of(u"點");
  if (d.minute && d.minute->value > 0) {
    // With an hour, minutes below 10 take the two-digit form; without one they read as a plain
    // number, and a zero minute is not read at all.
    out += (d.minute->value > 9 || !d.hour) ? NumberToChinese(d.minute->digits, false) : SmallUnit(*d.minute);
    out += Big5Of(u"分");
  }
  return out;
}

// The context's units give way to the reading; nothing when it is invalid.
bool Finish(ContextWriter& w, bool valid, const std::string& reading) {
  // Every input unit is dropped first, so an invalid context leaves nothing behind; the answer is
  // true either way, so such a context is not spelled out.
  for (int p = 0; p < w.InCount(); ++p) w.Drop(p);
  if (valid) w.Word(reading);
  w.Commit();
  return true;
}

enum class Order { MonthDayYear, DayMonthYear, MonthYear };

bool ReadDate(CTextUnitStore& store, int first, Order order) {
  ContextWriter w(store, first);
  const std::vector<Number> n = ContextNumbers(w, 3);
  // A context without digits is left as it was added, since Commit is never reached.
  if (n.empty()) return true;
  DateTime d;
  bool valid = true;
  switch (order) {
    case Order::MonthDayYear:
    case Order::DayMonthYear: {
      valid = n.size() >= 2;
      if (!valid) break;
      d.month = &n[order == Order::MonthDayYear ? 0 : 1];
      d.day = &n[order == Order::MonthDayYear ? 1 : 0];
      if (n.size() == 3) d.year = &n[2];
      break;
    }
    case Order::MonthYear:
      valid = n.size() == 2;
      if (!valid) break;
      d.month = &n[0];
      d.year = &n[1];
      break;
  }
  // Too few numbers give an empty reading; a reading that fails Valid is built but Finish discards
  // it.
  return Finish(w, valid && Valid(d), valid ? Reading(d) : std::string());
}

}  // namespace

bool ReadMonthDayYearContext(CTextUnitStore& store, int first) { return ReadDate(store, first, Order::MonthDayYear); }
bool ReadDayMonthYearContext(CTextUnitStore& store, int first) { return ReadDate(store, first, Order::DayMonthYear); }
bool ReadMonthYearContext(CTextUnitStore& store, int first) { return ReadDate(store, first, Order::MonthYear); }

bool ReadYearFirstDateContext(CTextUnitStore& store, int first) {
  ContextWriter w(store, first);
  const std::vector<Number> n = ContextNumbers(w, 5);
  if (n.empty()) return true;
  DateTime d;
  d.yearMarkAlways = false;
  d.half = DayHalfOf(w);
  const Number** slots[] = {&d.year, &d.month, &d.day, &d.hour, &d.minute};
  for (std::size_t k = 0; k < n.size(); ++k) *slots[k] = &n[k];
  // Numbers fill year, month, day, hour and minute in order; four numbers would leave an hour
  // without its minute and are refused.
  const bool valid = n.size() != 4 && Valid(d);
  return Finish(w, valid, valid ? Reading(d) : std::string());
}

bool ReadTimeContext(CTextUnitStore& store, int first) {
  ContextWriter w(store, first);
  const std::vector<Number> n = ContextNumbers(w, 3);
  if (n.empty()) return true;
  const DayHalf half = DayHalfOf(w);
  const Number& hour = n[0];
  const Number* minute = n.size() > 1 ? &n[1] : nullptr;
  const Number* second = n.size() > 2 ? &n[2] : nullptr;
  // CountAll catches a fourth number that the limit of 3 dropped; seconds get the same 0..59 range
  // as minutes.
  bool valid = half != DayHalf::Invalid && CountAll(w) <= 3 && hour.value <= 23 &&
               !(half != DayHalf::None && hour.value > 12) && !(minute && minute->value > 59) &&
               !(second && second->value > 59);
  std::string out;
  if (valid) {
    if (half == DayHalf::Morning) out += Big5Of(u"上午");
    if (half == DayHalf::Afternoon) out += Big5Of(u"下午");
    out += NumberToChinese(hour.digits, false);
    // 點 follows the hour only when a minute number exists, so a bare "9" reads as just the number.
    if (n.size() > 1) out += Big5Of(u"點");
    if (minute && minute->value > 0) {
      out += SmallUnit(*minute) + Big5Of(u"分");
    } else if (minute && second && second->value > 0) {
      out += DigitWord(0) + Big5Of(u"分");
    }
    if (second && second->value > 0) out += SmallUnit(*second) + Big5Of(u"秒");
  }
  return Finish(w, valid, out);
}
