// Numbers and other tokens through the whole normaliser: input text, then
// the units it leaves.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/normaliser.h"
#include "engine/text/tests/unit_text.h"
#include "engine/text/token_pass.h"

using unittext::Show;

namespace {

// Turns UTF-8 text into units, runs the whole normaliser over them, and shows the units left.
std::string Normalized(const std::string& utf8) {
  CTextUnitStore store;
  unittext::Fill(store, utf8);
  NormalizeText(store);
  return Show(store);
}

struct Case {
  const char* in;
  const char* out;
};

void Expect(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(Normalized(c.in), c.out) << c.in;
}

}  // namespace

// How a number is read depends on what follows it. 2個 gives 兩 but 2月 gives 二. A bare 123 is read
// digit by digit, but 123個 as a quantity. A bad grouping such as 12,34 is read digit by digit.
TEST(TokenPass, ReadsPlainNumbers) {
  Expect({
      {"3,000元", "三千元"},
      {"12,34", "一二，三四"},  // bad grouping: digit by digit
      {"2個", "兩個"},
      {"2月", "二月"},
      {"第2個", "第二個"},
      {"2", "二"},
      {"200年", "兩百年"},
      {"123", "一二三"},
      {"123個", "一百二十三個"},
      {"123.", "一百二十三."},
      {"3 apples", "三apples"},
      {"3.14", "三點一四"},
      {"50%", "百分之五十"},
      {"三分之2", "三分之二"},
      {"3勝率", "三勝率"},
      {"3勝", "三勝"},
  });
}

// A year with 年 is read digit by digit, but after 前 it is read as a quantity. BC and AD turn a
// number into a year only when they stand as whole words.
TEST(TokenPass, ReadsCurrencyAndEras) {
  Expect({
      {"$100", "一百元"},
      {"NT$100", " 新台幣 一百元"},
      {"US$5萬", " 美金 五萬"},
      {"2005年", "二零零五年"},
      {"前2005年", "前兩千零五年"},
      {"西元2005年", "西元二零零五年"},
      {"300 BC", "西元前三零零年"},
      {"AD 300", "西元 三零零年"},
      {"300 adults", "三百adults"},  // no era in a longer word
  });
}

// Dates that cannot exist, such as 2/31, 13/2005 and 10000/1/1, fall back to digit groups joined
// by ，.
TEST(TokenPass, ReadsDatesAndFractions) {
  Expect({
      {"2005/3/12", "二零零五年三月十二日"},
      {"3/12/2005", "二零零五年三月十二日"},
      {"98/3/12", "九十八年三月十二日"},
      {"2000/1/1", "兩千年一月一日"},
      {"'98/3/12", "一九九八年三月十二日"},
      {"2/31", "二，三一"},
      {"2/30", "二月三十日"},
      {"13/2005", "一三，二零零五"},
      {"3/5局", "五分之三局"},
      {"2005.3.12", "二零零五年三月十二日"},
      {"10000/1/1", "一零零零零，一，一"},
  });
}

// A colon is read as 比 unless something marks a time, such as 今天 before it or a day half beside
// it. Without that mark, 10:05:09 is read as a ratio.
TEST(TokenPass, ReadsTimesAndRatios) {
  Expect({
      {"10:05", "十比五"},
      {"今天10:05", "今天十點零五分"},
      {"2:00 PM", "下午兩點"},
      {"PM 2:30", "下午 兩點三十分"},
      {"比數3:1", "比數三比一"},
      {"25:10", "二十五比十"},
      {"00:30", "零點三十分"},
      {"以3:1", "以三比一"},
      {"10:05:09", "十比五比九"},  // nothing says it is a time
      {"今天10:05:09", "今天十點零五分零九秒"},
      {"10:30 amazing", "十比三十 amazing"},  // no day half in a longer word
  });
}

TEST(TokenPass, ReadsDashedNumbers) {
  Expect({
      {"3-5個", "三到五個"},
      {"3-2", "三比二"},
      {"5-3號", "五之三號"},
      {"2005-2008年", "二零零五到二零零八年"},
      {"02-2345-6789", "零二-二三四五-六七八九"},
      {"5-3敗", "五比三敗"},
  });
}

TEST(TokenPass, ReadsAreaCodesAndMailTails) {
  Expect({
      {"(02)2345-6789", " 零二 二三四五，六七八九"},
      {"( 02 ) 2345", " 零二 二三四五"},
      {"(02", "（零二"},
      {"ab@cd.ef", "ab小老鼠cd點ef"},
      {"ab@1.x", "ab小老鼠一點x"},
      {"a @b", "a 老鼠號 b"},
  });
}

// Sixteen digits before 個 are read as a quantity up to 兆. From 17 digits on, every digit is read
// alone.
TEST(TokenPass, BoundsDigitRunsOfAnyLength) {
  for (std::size_t length : {16u, 17u, 249u, 250u, 251u, 1000u, 10000u}) {
    const std::string digits(length, '7');
    const std::string out = Normalized(digits + "個");
    std::string expected;
    if (length == 16) {
      expected = "七千七百七十七兆七千七百七十七億七千七百七十七萬七千七百七十七個";
    } else {
      for (std::size_t i = 0; i < length; ++i) expected += "七";
      expected += "個";
    }
    EXPECT_EQ(out, expected) << length << " digits";
  }
  // Long groups anywhere in a token.
  const std::string longGroup(300, '1');
  // These only check that long groups in every token shape still give some output.
  for (const std::string& text : {longGroup + "/" + longGroup, "1:" + longGroup, "1-" + longGroup + "-1",
                                  longGroup + ",000", "(" + longGroup + ")" + longGroup}) {
    const std::string out = Normalized(text);
    EXPECT_FALSE(out.empty()) << text.substr(0, 10);
  }
}

TEST(TokenPass, ClassifiesTokens) {
  struct Classify {
    const char* in;
    int tokenClass;
    int end;
    int groups;
  } cases[] = {
      {"123", kTokenPlainNumber, 3, 1},    {"1.5", kTokenPlainNumber, 3, 2}, {"1.2.3", kTokenDateOrFraction, 5, 3},
      {"1/2", kTokenDateOrFraction, 3, 2}, {"1:2", kTokenTimeOrRatio, 3, 2}, {"1-2", kTokenDashed, 3, 2},
      {"1-2", kTokenDashed, 3, 2},         {"12-", kTokenPlainNumber, 2, 1}, {"1.2.3.4", kTokenNone, 7, 0},
      {"1/2-3", kTokenNone, 5, 3},         {"'98", kTokenNone, 3, 1},        {"(", kTokenAreaCode, 1, 0},
      {"@", kTokenEmailTail, 1, 0},        {"a", kTokenNone, 1, 0},          {"1,23", kTokenNone, 4, 0},
  };
  for (const Classify& c : cases) {
    CTextUnitStore store;
    unittext::Fill(store, c.in);
    // An empty unit is added after the token, so the token has a following unit that is not part
    // of it.
    store.Append(TextUnit{});
    const TokenInfo t = ClassifyToken(store.Units(), 0);
    EXPECT_EQ(t.tokenClass, c.tokenClass) << c.in;
    EXPECT_EQ(t.end, c.end) << c.in;
    // The group count is checked only for tokens that receive a class.
    if (c.tokenClass != kTokenNone) {
      EXPECT_EQ(static_cast<int>(t.groups.size()), c.groups) << c.in;
    }
  }
}

TEST(TokenPass, SpelledTokensAreReadDigitByDigit) {
  CTextUnitStore store;
  // The last argument to Fill marks the units as spelled. So 12個 is read digit by digit, where an
  // unspelled 123個 is read as a quantity.
  unittext::Fill(store, "12個", 0, true);
  NormalizeText(store);
  EXPECT_EQ(Show(store), "一二個");
}
