// Whole numbers and digit strings as Chinese words.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/number_reading.h"
#include "engine/text/tests/unit_text.h"

namespace {

// The readings come back in code page 950 (Big5), so they are converted through a wide string to
// UTF-8 to compare with the literals.
std::string Utf8(const std::string& big5) { return kv::win32::toUtf8(kv::win32::toWide(big5, 950)); }

}  // namespace

// Leading zeros are dropped and a run of zeros inside reads as a single 零. 兩 is used for a leading
// 2 before 百, 千, 萬 and 億 without the liang flag; the flag adds it for a lone 2 and a 2 before 萬.
// Seventeen digits, or a non-digit ("12a"), switch to reading digit by digit, and the letter is
// not read.
TEST(NumberToChinese, ReadsPositionsGroupsAndZeros) {
  struct Case {
    const char* digits;
    bool liang;
    const char* reading;
  } cases[] = {
      {"0", false, "零"},
      {"0000", false, "零"},
      {"7", false, "七"},
      {"10", false, "十"},
      {"15", false, "十五"},
      {"0012", false, "十二"},
      {"110", false, "一百一十"},
      {"22", false, "二十二"},
      {"222", false, "兩百二十二"},
      {"2000", false, "兩千"},
      {"20000", false, "兩萬"},
      {"200000", false, "二十萬"},
      {"2", false, "二"},
      {"2", true, "兩"},
      {"12", true, "十二"},
      {"1002", false, "一千零二"},
      {"10010", false, "一萬零一十"},
      {"100000", false, "十萬"},
      {"1000000", false, "一百萬"},
      {"100000001", false, "一億零一"},
      {"100010000", false, "一億零一萬"},
      {"200000000", false, "兩億"},
      {"100020000", false, "一億零二萬"},
      {"100020000", true, "一億零兩萬"},
      {"1234567890123456", false, "一千兩百三十四兆五千六百七十八億九千零一十二萬三千四百五十六"},
      {"12345678901234567", false, "一二三四五六七八九零一二三四五六七"},
      {"12a", false, "一二"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Utf8(NumberToChinese(c.digits, c.liang)), c.reading) << c.digits << (c.liang ? " liang" : "");
}

TEST(DigitsToChinese, ReadsEveryDigit) {
  EXPECT_EQ(Utf8(DigitsToChinese("2005")), "二零零五");
  EXPECT_EQ(Utf8(DigitsToChinese("")), "");
}

TEST(DigitUnitToChinese, ConvertsOnlyDigitUnits) {
  TextUnit unit = MakeTextUnit(UnitAttributes{}, 3);
  unit.code = '7';
  unit.wordGroup = 5;
  // The unit is converted in place, keeping its text position.
  ASSERT_TRUE(DigitUnitToChinese(unit));
  EXPECT_EQ(unittext::Show(unit), "七");
  EXPECT_EQ(unit.textPosition, 3);
  unit.doubleByte = 0;
  unit.code = 'x';
  // A single-byte unit that is not a digit is refused.
  EXPECT_FALSE(DigitUnitToChinese(unit));

  CTextUnitStore store;
  unit.code = '0';
  // The append form writes the reading into a store rather than into the unit itself.
  ASSERT_TRUE(AppendDigitAsChinese(unit, store));
  EXPECT_EQ(unittext::Show(store), "零");
}
