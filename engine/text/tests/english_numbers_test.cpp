// English number words, checked against a plain recursive reading by powers
// of a thousand (written independently here), and the English readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "engine/text/english_numbers.h"
#include "engine/text/tests/unit_text.h"

namespace {

// "three hundred forty two thousand one": small numbers by table, larger
// ones as (n / 1000^k) scale (n % 1000^k).
std::string Say(std::uint64_t n) {
  // Indexed directly by n for 0..19, and by the hundreds digit n / 100 (1..9) on the hundreds
  // line.
  static const char* small[] = {"zero",     "one",     "two",     "three",     "four",     "five",    "six",
                                "seven",    "eight",   "nine",    "ten",       "eleven",   "twelve",  "thirteen",
                                "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
  // Indexed by n / 10 for 20..99; the first two entries are never read because smaller n return
  // before this table is used.
  static const char* tens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
  // Ordered largest first, so the first scale n reaches names the highest group and the quotient
  // is read recursively: 342001 gives Say(342) + " thousand" + " " + Say(1), that is "three
  // hundred forty two thousand one".
  static const struct {
    std::uint64_t value;
    const char* name;
  } scales[] = {
      {1000000000000ULL, "trillion"}, {1000000000ULL, "billion"}, {1000000ULL, "million"}, {1000ULL, "thousand"}};
  if (n < 20) return small[n];
  // A round ten gets no second word: 40 gives "forty", while 42 gives "forty" + " two".
  if (n < 100) return std::string(tens[n / 10]) + (n % 10 ? std::string(" ") + small[n % 10] : "");
  // The remainder goes back through Say, so 110 reads "one hundred ten" and 100 stops at "one
  // hundred" with no trailing blank.
  if (n < 1000) return std::string(small[n / 100]) + " hundred" + (n % 100 ? " " + Say(n % 100) : "");
  for (const auto& s : scales)
    if (n >= s.value) return Say(n / s.value) + " " + s.name + (n % s.value ? " " + Say(n % s.value) : "");
  return "";
}

// The engine reads 1000..1999 as "fifteen hundred", deliberately.
bool ReadAsHundreds(std::uint64_t n) { return n >= 1000 && n <= 1999; }

}  // namespace

// The engine ends its reading with a blank after the last word, hence Say(n) + " "; false turns
// off the year reading that the next test exercises.
TEST(EnglishCardinal, AgreesWithAPlainReading) {
  // Every number below 30000 is checked exhaustively, which covers all teens, tens and hundreds
  // inside each thousands group.
  for (std::uint64_t n = 0; n < 30000; ++n) {
    if (ReadAsHundreds(n)) continue;
    ASSERT_EQ(EnglishCardinal(std::to_string(n), false), Say(n) + " ") << n;
  }
  // The fixed seed makes the random numbers the same on every run, so a failure can be repeated.
  std::mt19937_64 random(99);
  for (int i = 0; i < 20000; ++i) {
    // The bound keeps numbers within the grouped reading; a 16-digit string is read digit by
    // digit, as a case in the next test shows.
    const std::uint64_t n = random() % 1000000000000000ULL;  // up to 15 digits
    if (ReadAsHundreds(n)) continue;
    ASSERT_EQ(EnglishCardinal(std::to_string(n), false), Say(n) + " ") << n;
  }
}

// Without the year flag, 1000..1999 read as hundreds ("ten hundred"). With it, they split into
// pairs ("1905" gives "nineteen five", "1000" gives "ten"), while 2005 keeps its thousand. Empty
// input reads "zero", leading zeros are dropped, commas are skipped, and 16 digits are read one by
// one.
TEST(EnglishCardinal, ReadsTheThousandsAsHundredsAndYears) {
  struct Case {
    const char* digits;
    bool teens;
    const char* words;
  } cases[] = {
      {"1500", false, "fifteen hundred "},
      {"1000", false, "ten hundred "},
      {"1234", false, "twelve hundred thirty four "},
      {"1999", true, "nineteen ninety nine "},
      {"1000", true, "ten "},
      {"1905", true, "nineteen five "},
      {"2005", true, "two thousand five "},
      {"0", false, "zero "},
      {"", false, "zero "},
      {"007", false, "seven "},
      {"2,000,001", false, "two million one "},
      {"1234567890123456", false, "one two three four five six seven eight nine zero one two three four five six "},
  };
  for (const Case& c : cases) EXPECT_EQ(EnglishCardinal(c.digits, c.teens), c.words) << c.digits;
}

// Only the last word becomes an ordinal ("twenty first", "one hundred first", "one hundredth"),
// and 1900 keeps the hundreds reading before its ordinal.
TEST(EnglishOrdinal, EndsInTheOrdinalWord) {
  struct Case {
    const char* digits;
    const char* words;
  } cases[] = {
      {"1", "first "},
      {"21", "twenty first "},
      {"12", "twelfth "},
      {"30", "thirtieth "},
      {"100", "one hundredth "},
      {"2000", "two thousandth "},
      {"101", "one hundred first "},
      {"0", "zeroth "},
      {"1000000", "one millionth "},
      {"1900", "nineteen hundredth "},
  };
  for (const Case& c : cases) EXPECT_EQ(EnglishOrdinal(c.digits), c.words) << c.digits;
}

// Unlike the cardinal reading, the digit words begin with a blank as well as ending with one.
TEST(EnglishDigitWords, SaysEachDigit) { EXPECT_EQ(EnglishDigitWords("911"), " nine one one "); }

// letters is how many characters the numeral used, and 0 means it was refused. "IL" and "IIII" are
// accepted, lower case is read, "VX" and "LC" are refused, and "XIV-X" stops at the hyphen after 3
// letters.
TEST(RomanNumerals, ReadValuesAndRefuseBadSubtraction) {
  struct Case {
    const char* text;
    int letters;
    long long value;
  } cases[] = {
      {"XIV", 3, 14}, {"IL", 2, 49}, {"IIII", 4, 4},   {"mcmxciv", 7, 1994},
      {"VX", 0, 0},   {"LC", 0, 0},  {"XIV-X", 3, 14}, {"abc", 0, 0},
  };
  for (const Case& c : cases) {
    long long value = 0;
    EXPECT_EQ(RomanToNumber(c.text, &value), c.letters) << c.text;
    // The value is compared only when a numeral was read, since a refusal is checked by its letter
    // count alone.
    if (c.letters) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
  std::string out;
  // Leading blanks are dropped, and dash and slash become words; each piece ends in a blank and
  // each word starts with one, which gives the doubled blanks in the expected text.
  EXPECT_TRUE(RomanTextToEnglish("  XIV-XX/V", &out));
  EXPECT_EQ(out, "fourteen  dash twenty  slash five ");
  // One refused numeral makes the whole text fail, and so does empty text.
  EXPECT_FALSE(RomanTextToEnglish("VX", &out));
  EXPECT_FALSE(RomanTextToEnglish("", &out));
}

// Each code's reading is pinned by its cases: 76 turns "1/2" into "a half" and "3/4" into "three
// fourths" but reads a bare "5" as a number, 74 reads digits after the point one by one, and 78
// reads Roman parts joined by a dash.
TEST(EnglishContextReaders, ReadTheWordUnit) {
  struct Case {
    int code;
    const char16_t* text;
    const char* words;
  } cases[] = {
      {73, u"1,234", "[twelve][hundred][thirty][four]"},
      {73, u"2,000,001", "[two][million][one]"},
      {79, u"1999", "[nineteen][ninety][nine]"},
      {77, u"21", "[twenty][first]"},
      {77, u"100", "[one][hundredth]"},
      {76, u"1/2", "[a][half]"},
      {76, u"3/4", "[three][fourths]"},
      {76, u"1/4", "[one][fourth]"},
      {76, u"5", "[five]"},
      {74, u"3.14", "[three][point][one][four]"},
      {74, u"42", "[forty][two]"},
      {75, u"911", "[nine][one][one]"},
      {78, u"XIV-XX", "[fourteen][dash][twenty]"},
  };
  for (const Case& c : cases) {
    // A fresh store for each case, so Show lists only the units of this one reading.
    CTextUnitStore store;
    bool ended = false;
    ASSERT_TRUE(store.AddPronouncedWord(c.text, u"", 3, UnitAttributes{}, &ended, c.code));
    EXPECT_EQ(unittext::Show(store), c.words) << c.code << " " << kv::win32::toUtf8(c.text);
  }
}

TEST(EnglishContextReaders, ReadContextsGivenAsCharacters) {
  CTextUnitStore store;
  const std::u16string text = u"1,234";
  std::int32_t position = 0;
  bool ended = false;
  // The 5 and 8 reappear as the first unit's text length and text position, so every unit of the
  // reading points back at the source characters.
  ASSERT_TRUE(store.AddContextText(text.data(), &position, 5, 8, UnitAttributes{}, 73, &ended));
  EXPECT_EQ(unittext::Show(store), "[twelve][hundred][thirty][four]");
  EXPECT_EQ(store.At(0)->textPosition, 8);
  EXPECT_EQ(store.At(0)->textLength, 5);
}
