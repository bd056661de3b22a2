/*
 * Checks the kv::text string helpers and the Win32 string calls beside them: case-insensitive and
 * ordinal comparison, bounded copy and append, integer and floating parsing, number formatting and
 * printf-style formatting. Most tests are tables of cases run in a loop, each under a SCOPED_TRACE
 * naming its input so a failure shows which row broke. The parse tests preset their out-parameters
 * to values no row expects, so a function that never writes them fails. Where a table also calls
 * lstrcmpiW, the helper and the Win32 call must agree on the same row.
 */
#include "platform/win32/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using namespace kv::text;

std::string show(std::u16string_view s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? std::string(1, static_cast<char>(c)) : "\\u" + std::to_string(c);
  return out;
}

TEST(Text, ComparesIgnoringCase) {
  struct Case {
    std::u16string a, b;
    int expected;  // sign
  } cases[] = {
      {u"abc", u"ABC", 0},
      {u"Software\\Korvale", u"SOFTWARE\\korvale", 0},
      {u"a", u"B", -1},
      {u"B", u"a", 1},
      {u"_", u"A", -1},       // letters compare as lower case, as _wcsicmp does
      {u"abc", u"abcd", -1},  // a shorter prefix first
      {u"", u"", 0},
      {u"ＡＢ", u"ａｂ", 0},              // full-width Latin
      {u"ΣΑΣ", u"σας", 0},                // Greek, final sigma included
      {u"ДОМ", u"дом", 0},                // Cyrillic
      {u"\U00010400", u"\U00010428", 0},  // Deseret: a supplementary pair
      {u"Straße", u"STRASSE", 1},         // simple folding: ß stays one letter
      {u"你好", u"你好", 0},
      {u"你", u"好", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.a) + " vs " + show(c.b));
    int got = compareNoCase(c.a, c.b);
    // Only the sign is part of the contract, so both results are reduced to -1, 0 or 1 first; a
    // result of -32 becomes 0 - 1 = -1.
    EXPECT_EQ((got > 0) - (got < 0), c.expected);
    // equalsNoCase must agree with a zero comparison on every row.
    EXPECT_EQ(equalsNoCase(c.a, c.b), c.expected == 0);
    int win = lstrcmpiW(c.a.c_str(), c.b.c_str());
    EXPECT_EQ((win > 0) - (win < 0), c.expected);
  }
  // The third argument limits how many units are compared: the first 5 units match, while at 7 the
  // 'w' of "world" sorts after the 't' of "there", giving a positive result.
  EXPECT_EQ(compareNoCase(u"HELLO world", u"hello there", 5), 0);
  EXPECT_GT(compareNoCase(u"HELLO world", u"hello there", 7), 0);
  EXPECT_TRUE(startsWithNoCase(u"KV Ione Voice", u"kv ione"));
  // A prefix longer than the text never matches.
  EXPECT_FALSE(startsWithNoCase(u"KV", u"kv ione"));
  EXPECT_EQ(foldCase(u"Äb\U00010400"), u"äb\U00010428");
  // lstrcmpiW treats a null pointer like empty text here, so the two compare equal.
  EXPECT_EQ(lstrcmpiW(nullptr, u""), 0);
}

TEST(Text, ComparesOrdinally) {
  EXPECT_LT(compare(u"A", u"a"), 0);
  EXPECT_GT(compare(u"ab", u"a"), 0);
  EXPECT_EQ(lstrcmpW(u"x", u"x"), 0);
  // In the ordinal call a null argument sorts before any non-empty text.
  EXPECT_LT(lstrcmpW(nullptr, u"x"), 0);
}

TEST(Text, CopiesAndAppendsWithinTheBuffer) {
  // Six units hold at most five characters plus the terminator.
  char16_t buf[6];
  EXPECT_TRUE(copy(buf, 6, u"hello"));
  EXPECT_EQ(std::u16string(buf), u"hello");
  // copy reports false when the source does not fit, yet still leaves the first five units and a
  // terminator, as the next check shows.
  EXPECT_FALSE(copy(buf, 6, u"hello!"));  // cut, still terminated
  EXPECT_EQ(std::u16string(buf), u"hello");
  EXPECT_TRUE(copy(buf, 6, u"ab"));
  // "ab" plus "cd" is 4 units and fits; "ef" would need 7 units with the terminator, so only 'e'
  // is taken and append reports false.
  EXPECT_TRUE(append(buf, 6, u"cd"));
  EXPECT_FALSE(append(buf, 6, u"ef"));
  EXPECT_EQ(std::u16string(buf), u"abcde");
  // A zero-size buffer cannot hold even the terminator, so copy fails for empty text too.
  EXPECT_FALSE(copy(buf, 0, u""));

  EXPECT_EQ(length(nullptr), 0u);
  // The second argument caps the count: "abc" measured with a limit of 2 gives 2.
  EXPECT_EQ(length(u"abc", 2), 2u);
  // Lengths count UTF-16 units; each of these two characters is one unit.
  EXPECT_EQ(lstrlenW(u"你好"), 2);
  EXPECT_EQ(lstrlenW(nullptr), 0);
  char16_t win[4];
  // The count includes the terminator, so 4 units keep "abc".
  lstrcpynW(win, u"abcdef", 4);
  EXPECT_EQ(std::u16string(win), u"abc");
  lstrcpyW(win, u"a");
  lstrcatW(win, u"bc");
  EXPECT_EQ(std::u16string(win), u"abc");
}

TEST(Text, ParsesIntegersAsTheCRuntimeDoes) {
  struct Case {
    std::u16string text;
    int base;
    std::int32_t value;
    std::size_t end;
    bool overflow;
  } cases[] = {
      {u"42", 10, 42, 2, false},
      {u" \t\n42abc", 10, 42, 5, false},
      {u"-17", 10, -17, 3, false},
      {u"+8", 10, 8, 2, false},
      {u"abc", 10, 0, 0, false},
      {u"- 5", 10, 0, 0, false},
      {u"", 10, 0, 0, false},
      {u"１２", 10, 0, 0, false},  // full-width digits are not digits here
      {u"2147483647", 10, INT32_MAX, 10, false},
      {u"2147483648", 10, INT32_MAX, 10, true},
      {u"-2147483648", 10, INT32_MIN, 11, false},
      {u"-2147483649", 10, INT32_MIN, 11, true},
      {u"99999999999999999999999x", 10, INT32_MAX, 23, true},  // every digit is read
      {u"0x1A", 16, 26, 4, false},
      {u"1a", 16, 26, 2, false},
      {u"0x", 16, 0, 1, false},  // no hex digit: only the 0 is read
      {u"0x1A", 10, 0, 1, false},
      {u"0x1f", 0, 31, 4, false},
      {u"017", 0, 15, 3, false},
      {u"019", 0, 1, 2, false},
      {u"z", 36, 35, 1, false},
      {u"12", 1, 0, 0, false},
  };
  // Overflow saturates to INT32_MAX or INT32_MIN yet all digits are still consumed; base 0 picks
  // the base from the prefix, so "017" is octal 15 and "019" stops before the 9, giving 1 with end
  // 2; base 1 is refused with end 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.text) + " base " + std::to_string(c.base));
    // end and overflow start at values that cannot pass, so parseInt32 must write both.
    std::size_t end = 99;
    bool overflow = !c.overflow;
    EXPECT_EQ(parseInt32(c.text, &end, c.base, &overflow), c.value);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(overflow, c.overflow);
  }
}

TEST(Text, ParsesUnsignedAnd64BitIntegers) {
  bool overflow = true;
  EXPECT_EQ(parseUInt32(u"4294967295", nullptr, 10, &overflow), UINT32_MAX);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(parseUInt32(u"4294967296", nullptr, 10, &overflow), UINT32_MAX);
  EXPECT_TRUE(overflow);
  EXPECT_EQ(parseUInt32(u"-1", nullptr, 10, &overflow), UINT32_MAX);  // negated modulo 2^32
  EXPECT_FALSE(overflow);
  // The overflow argument can be left out; the end pointer is null throughout this test.
  EXPECT_EQ(parseUInt32(u"FFFFFFFF", nullptr, 16), UINT32_MAX);
  EXPECT_EQ(parseInt64(u"9223372036854775807", nullptr, 10, &overflow), INT64_MAX);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(parseInt64(u"-9223372036854775808", nullptr, 10, &overflow), INT64_MIN);
  EXPECT_FALSE(overflow);
  EXPECT_EQ(parseInt64(u"9223372036854775808", nullptr, 10, &overflow), INT64_MAX);
  EXPECT_TRUE(overflow);
  // toInt stops at the first non-digit, so "12.9" gives 12 without rounding, and values past 32
  // bits saturate in either direction.
  EXPECT_EQ(toInt(u"12.9"), 12);
  EXPECT_EQ(toInt(u"3000000000"), INT32_MAX);
  EXPECT_EQ(toInt(u"-3000000000"), INT32_MIN);
}

TEST(Text, ParsesDoubles) {
  struct Case {
    std::u16string text;
    double value;
    std::size_t end;
    bool overflow;
  } cases[] = {
      {u"  3.25xyz", 3.25, 6, false}, {u"-1e3", -1000.0, 4, false},  {u".5", 0.5, 2, false},
      {u"7.", 7.0, 2, false},         {u"1e", 1.0, 1, false},  // an exponent without digits is not read
      {u"0x1.8p1", 3.0, 7, false},    {u"1e400", HUGE_VAL, 5, true}, {u"-INF", -HUGE_VAL, 4, false},
      {u"abc", 0.0, 0, false},        {u"1,5", 1.0, 1, false},       {u"2.5你", 2.5, 3, false},
  };
  // The end index counts leading whitespace: "  3.25xyz" ends at 6, two spaces plus four number
  // units; a comma is no decimal point, and "1e400" sets overflow while "-INF" is read as a plain
  // value.
  for (const auto& c : cases) {
    SCOPED_TRACE(show(c.text));
    std::size_t end = 99;
    bool overflow = !c.overflow;
    EXPECT_EQ(parseDouble(c.text, &end, &overflow), c.value);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(overflow, c.overflow);
  }
  // NaN never equals itself, so it is checked with std::isnan instead of in the table.
  EXPECT_TRUE(std::isnan(parseDouble(u"nan")));
}

TEST(Text, FormatsNumbers) {
  EXPECT_EQ(formatInt(0), u"0");
  EXPECT_EQ(formatInt(-1234567890123LL), u"-1234567890123");
  EXPECT_EQ(formatInt(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(formatUInt(UINT64_MAX), u"18446744073709551615");
  // formatHex defaults to upper case with no padding; false selects lower case and 8 a minimum
  // width padded with zeros.
  EXPECT_EQ(formatHex(0xBEEF), u"BEEF");
  EXPECT_EQ(formatHex(0xBEEF, false, 8), u"0000beef");
  EXPECT_EQ(formatHex(0), u"0");
  // These match %g: 1e6 switches to exponent form, and precision 3 means three significant digits,
  // so 3.14159265 gives "3.14".
  EXPECT_EQ(formatDouble(0.1), u"0.1");
  EXPECT_EQ(formatDouble(1e6), u"1e+06");
  EXPECT_EQ(formatDouble(3.14159265, 3), u"3.14");
  EXPECT_EQ(formatDouble(-2.0), u"-2");
}

TEST(Text, FormatsLikeTheWideCRuntime) {
  // A typed null so the variadic call passes a null char16_t pointer, which %s prints as "(null)".
  const char16_t* nullText = nullptr;
  struct Case {
    std::u16string got, want;
  } cases[] = {
      {format(u"%d", 42), u"42"},
      {format(u"%5d|%-5d|%05d", 42, 42, 42), u"   42|42   |00042"},
      {format(u"%+d % d %.3d", 42, 42, 42), u"+42  42 042"},
      {format(u"%d", INT32_MIN), u"-2147483648"},
      {format(u"%u", -1), u"4294967295"},
      {format(u"%ld %lu", static_cast<LONG>(-5), static_cast<DWORD>(4000000000u)), u"-5 4000000000"},
      {format(u"%lld %I64d", -9000000000LL, 9000000000LL), u"-9000000000 9000000000"},
      {format(u"%zu", static_cast<std::size_t>(12345678901ULL)), u"12345678901"},
      {format(u"%x %X %#x %08X", 255, 255, 255, 0xDEADBEEF), u"ff FF 0xff DEADBEEF"},
      {format(u"%o %#o", 8, 8), u"10 010"},
      {format(u"%hd", 70000), u"4464"},
      {format(u"%s|%-6s|%6s|%.2s", u"你好", u"ab", u"ab", u"abcdef"), u"你好|ab    |    ab|ab"},
      {format(u"%ls %s", u"x", nullText), u"x (null)"},
      {format(u"%S %hs", "abc", "\xA7\x41"), u"abc 你"},  // narrow text in code page 950
      {format(u"%.3S", "\xA7\x41\xA6\x6E"), u"你"},       // the cut never splits a character
      {format(u"%c%C%3c", u'你', 'A', u'x'), u"你A  x"},
      {format(u"%f %.2f %8.3f", 3.14159, 3.14159, 3.14159), u"3.141590 3.14    3.142"},
      {format(u"%08.2f|%-8.1f|%+.1f", -3.5, 2.25, 1.0), u"-0003.50|2.2     |+1.0"},
      {format(u"%e %E", 12345.678, 0.5), u"1.234568e+04 5.000000E-01"},
      {format(u"%g %g %g %G", 0.0001, 1e-5, 100000.0, 1e-10), u"0.0001 1e-05 100000 1E-10"},
      {format(u"%#.0f %.0e", 3.0, 5.0), u"3. 5e+00"},
      {format(u"%f %5.1f", HUGE_VAL, -HUGE_VAL), u"inf  -inf"},
      {format(u"%a", 3.0), u"0x1.8p+1"},
      {format(u"%*d|%-*d|%.*f", 4, 42, 4, 42, 1, 2.25), u"  42|42  |2.2"},
      {format(u"%p", nullptr), u"0000000000000000"},
      {format(u"100%% %q end%"), u"100% %q end%"},
  };
  // Both sides go through show so a mismatch prints non-ASCII units readably; rows such as %hd
  // keep only 16 bits, 70000 - 65536 = 4464.
  for (const auto& c : cases) EXPECT_EQ(show(c.got), show(c.want));
}

// formatTo returns the units written without the terminator, or -1 when the text does not fit,
// keeping what fits: "too long" into 6 units leaves "too l".
TEST(Text, FormatToReportsTruncation) {
  char16_t buf[6];
  EXPECT_EQ(formatTo(buf, 6, u"%d-%d", 12, 34), 5);
  EXPECT_EQ(std::u16string(buf), u"12-34");
  EXPECT_EQ(formatTo(buf, 6, u"%s", u"too long"), -1);
  EXPECT_EQ(std::u16string(buf), u"too l");
  // A zero-size buffer fails even for one character.
  EXPECT_EQ(formatTo(buf, 0, u"x"), -1);
}

}  // namespace
