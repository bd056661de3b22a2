/*
 * Turns digit strings into English cardinal, ordinal and digit-by-digit words, and Roman numerals
 * into cardinals. NumberWords does the work for both cardinals and ordinals. It drops non-digits
 * and leading zeros, pads the digits to whole groups of three, and reads each group as hundreds,
 * tens and units followed by its scale word. Join then turns the word list into blank-terminated
 * text. RomanToNumber reads one numeral by the subtractive rule, and RomanTextToEnglish chains
 * numerals joined by dashes or slashes through EnglishCardinal.
 */
#include "engine/text/english_numbers.h"

#include <array>
#include <cctype>
#include <vector>

namespace {

constexpr std::array<const char*, 10> kOnes{"zero", "one", "two",   "three", "four",
                                            "five", "six", "seven", "eight", "nine"};
constexpr std::array<const char*, 10> kTeens{"ten",     "eleven",  "twelve",    "thirteen", "fourteen",
                                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
constexpr std::array<const char*, 10> kTens{"",      "",      "twenty",  "thirty", "forty",
                                            "fifty", "sixty", "seventy", "eighty", "ninety"};
constexpr std::array<const char*, 10> kOrdinalOnes{"zeroth", "first", "second",  "third",  "fourth",
                                                   "fifth",  "sixth", "seventh", "eighth", "ninth"};
constexpr std::array<const char*, 10> kOrdinalTeens{"tenth",      "eleventh",  "twelfth",   "thirteenth",
                                                    "fourteenth", "fifteenth", "sixteenth", "seventeenth",
                                                    "eighteenth", "nineteenth"};
constexpr std::array<const char*, 10> kOrdinalTens{"",         "",         "twentieth",  "thirtieth", "fortieth",
                                                   "fiftieth", "sixtieth", "seventieth", "eightieth", "ninetieth"};
// For the second to fifth group of three digits from the right.
constexpr std::array<const char*, 5> kScales{"", "thousand", "million", "billion", "trillion"};

// Five groups of three digits, the most that kScales names; longer strings take the digit-by-digit
// path in NumberWords.
constexpr std::size_t kMaxCardinalDigits = 15;

// Every word, the last included, is followed by one blank; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += w + ' ';
  return out;
}

std::string OnlyDigits(std::string_view text) {
  std::string digits;
  for (char c : text)
    if (c >= '0' && c <= '9') digits += c;
  return digits;
}

// The words of a number; with `ordinal` the last group reads as an ordinal.
std::vector<std::string> NumberWords(std::string_view text, bool teensStyle, bool ordinal) {
  // Any non-digit is dropped, so "1,234" reads as 1234; a text with no digits at all falls through
  // to "zero" below.
  std::string digits = OnlyDigits(text);
  std::vector<std::string> words;
  if (digits.size() > kMaxCardinalDigits) {
    for (char c : digits) words.emplace_back(kOnes[static_cast<std::size_t>(c - '0')]);
    // Only the final digit turns ordinal, so sixteen digits ending in 3 end with "third".
    if (ordinal && !words.empty()) words.back() = kOrdinalOnes[static_cast<std::size_t>(digits.back() - '0')];
    return words;
  }
  const std::size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) {
    words.emplace_back(ordinal ? "zeroth" : "zero");
    return words;
  }
  digits.erase(0, lead);
  const std::size_t significant = digits.size();
  // Left-pads to a multiple of three so each group has hundreds, tens and units: "1234" keeps 4
  // significant digits and becomes "001234", two groups.
  digits.insert(0, (3 - digits.size() % 3) % 3, '0');
  const int groups = static_cast<int>(digits.size() / 3);

  int g = 0;
  // 1000..1999: the thousand and the hundreds read together as a teen.
  if (significant == 4 && digits.compare(0, 3, "001") == 0) {
    // For 1999 the padded digits are "001999": digit 3 is 9, giving "nineteen", plus "hundred"
    // without teensStyle; zeroing it leaves group 1 as "099", read as "ninety nine".
    const int hundreds = digits[3] - '0';
    words.emplace_back(kTeens[static_cast<std::size_t>(hundreds)]);
    if (!teensStyle) words.emplace_back("hundred");
    digits[3] = '0';
    // Group 0, the "001", is used up by the teen reading, so the loop starts at the second group.
    g = 1;
  }
  for (; g < groups; ++g) {
    const int h = digits[static_cast<std::size_t>(g * 3)] - '0';
    const int t = digits[static_cast<std::size_t>(g * 3 + 1)] - '0';
    const int u = digits[static_cast<std::size_t>(g * 3 + 2)] - '0';
    const bool last = g == groups - 1;
    // Only the last group is read as an ordinal.
    const bool ord = ordinal && last;
    if (h != 0) {
      words.emplace_back(kOnes[static_cast<std::size_t>(h)]);
      words.emplace_back("hundred");
    }
    // A tens digit of 1 picks one of the teens by the units digit.
    if (t == 1) {
      words.emplace_back(ord ? kOrdinalTeens[static_cast<std::size_t>(u)] : kTeens[static_cast<std::size_t>(u)]);
    } else if (t >= 2) {
      if (u == 0) {
        words.emplace_back(ord ? kOrdinalTens[static_cast<std::size_t>(t)] : kTens[static_cast<std::size_t>(t)]);
      } else {
        words.emplace_back(kTens[static_cast<std::size_t>(t)]);
        words.emplace_back(ord ? kOrdinalOnes[static_cast<std::size_t>(u)] : kOnes[static_cast<std::size_t>(u)]);
      }
    } else if (u != 0) {
      words.emplace_back(ord ? kOrdinalOnes[static_cast<std::size_t>(u)] : kOnes[static_cast<std::size_t>(u)]);
    }
    // A scale word follows every non-zero group but the last; groups are counted from the left, so
    // its index is groups-1-g, and in a two-group number group 0 gets "thousand".
    if ((h | t | u) != 0 && !last) words.emplace_back(kScales[static_cast<std::size_t>(groups - 1 - g)]);
    // When the last group ends in 00 no ordinal word was emitted, so "th" goes on whatever word
    // came last: 100 gives "hundredth", and 2000, whose last group is all zeros, gives
    // "thousandth".
    if (ord && t == 0 && u == 0 && !words.empty()) words.back() += "th";
  }
  return words;
}

int RomanValue(char c) {
  // Upper and lower case count alike; 0 marks a character that is no Roman letter.
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'I':
      return 1;
    case 'V':
      return 5;
    case 'X':
      return 10;
    case 'L':
      return 50;
    case 'C':
      return 100;
    case 'D':
      return 500;
    case 'M':
      return 1000;
    default:
      return 0;
  }
}

}  // namespace

// Non-digits in `digits` are ignored, since NumberWords keeps only the digits.
std::string EnglishCardinal(std::string_view digits, bool teensStyle) {
  return Join(NumberWords(digits, teensStyle, false));
}

// Ordinals pass teensStyle false, but 1000..1999 still take the teen path: 1999 gives "nineteen
// hundred ninety ninth".
std::string EnglishOrdinal(std::string_view digits) { return Join(NumberWords(digits, false, true)); }

// Each digit word has a blank before it and the result gets one more after: "42" gives " four two
// "; non-digits are skipped.
std::string EnglishDigitWords(std::string_view digits) {
  std::string out;
  for (char c : digits)
    if (c >= '0' && c <= '9') out += std::string(" ") + kOnes[static_cast<std::size_t>(c - '0')];
  return out + ' ';
}

int RomanToNumber(std::string_view text, long long* value) {
  std::size_t n = 0;
  while (n < text.size() && RomanValue(text[n]) != 0) ++n;
  long long sum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int v = RomanValue(text[i]);
    const int next = i + 1 < n ? RomanValue(text[i + 1]) : 0;
    // A letter worth less than the next one is subtracted: "XIV" is 10 - 1 + 5 = 14.
    if (v < next) {
      if (v != 1 && v != 10 && v != 100) return 0;  // only I, X and C are ever subtracted
      sum -= v;
    } else {
      sum += v;
    }
  }
  // The rejection above returns before this, so `value` is written only for an accepted run; an
  // empty run writes 0 and returns 0 letters.
  if (value) *value = sum;
  return static_cast<int>(n);
}

bool RomanTextToEnglish(std::string_view text, std::string* out) {
  std::size_t p = 0;
  while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p]))) ++p;
  std::string result;
  for (;;) {
    long long value = 0;
    const int letters = RomanToNumber(text.substr(p), &value);
    if (letters == 0) {
      // No numeral at the very start fails.
      if (result.empty()) return false;
      // A joiner with nothing valid after it: the reading ends there, unless
      // letters stood there that make no numeral.
      if (p < text.size() && RomanValue(text[p]) != 0) return false;
      break;
    }
    // Each numeral is read as a cardinal with teensStyle false, so MCMXCIX (1999) gives "nineteen
    // hundred ninety nine".
    result += EnglishCardinal(std::to_string(value), false);
    p += static_cast<std::size_t>(letters);
    // Only a "-" or "/" right after a numeral continues the reading; a blank or any other
    // character ends it with success.
    if (p < text.size() && text[p] == '-') {
      result += " dash ";
    } else if (p < text.size() && text[p] == '/') {
      result += " slash ";
    } else {
      break;
    }
    // Steps over the joiner to the next numeral.
    ++p;
  }
  // `out` is written only on success.
  if (out) *out = result;
  return true;
}
