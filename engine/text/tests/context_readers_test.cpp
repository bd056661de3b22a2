// The Chinese context readers: context code and text, then the reading.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/text/context_readers.h"
#include "engine/text/tests/unit_text.h"

using unittext::Show;
using unittext::U16;

namespace {

// An empty expected reading means no unit follows the leading one.
struct Case {
  int code;
  const char* text;
  const char* reading;
};

// The context added behind one unit of other text, so that the reader
// works on the store's last units as it does in a sentence.
std::string Read(int code, const std::string& utf8, bool* spelled = nullptr) {
  // The leading 前 unit lets the check at 742 confirm that the reader leaves earlier units alone.
  CTextUnitStore store;
  unittext::Fill(store, "前");
  const std::u16string text = U16(utf8);
  std::int32_t position = 0;
  bool ended = false;
  EXPECT_TRUE(store.AddContextText(text.data(), &position, static_cast<std::int32_t>(text.size()), 10, UnitAttributes{},
                                   code, &ended));
  EXPECT_EQ(Show(*store.At(0)), "前");
  // `spelled` is only true if a unit was added after 前 and that first added unit is a spelled one.
  if (spelled) *spelled = store.Count() > 1 && IsSpelledUnit(*store.At(1));
  return Show(store, 1);
}

// Failures are labelled with the context code and the input text.
void Expect(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(Read(c.code, c.text), c.reading) << c.code << " " << c.text;
}

}  // namespace

// By these expectations, code 3 reads a year-first date and code 1 a month-day-year one. A year
// such as 2000 is read as a number (兩千), while 2005 is read digit by digit. Code 3 yields nothing
// for month 13 or for four numbers, whereas code 1 ignores numbers past the third. Text with no
// digit is kept as it is.
TEST(ContextReaders, ReadDates) {
  Expect({
      {3, "2005/3/12", "二零零五年三月十二日"},
      {3, "2000/1/1", "兩千年一月一日"},
      {8, "1998", "一九九八"},
      {4, "2005-3", "二零零五年三月"},
      {9, "2005/3/12 10:05 pm", "二零零五年三月十二日下午十點零五分"},
      {9, "2005/3/12 9:30 A.M.", "二零零五年三月十二日上午九點三十分"},
      {3, "2005/13/1", ""},
      {3, "2005/3/12/1", ""},  // four numbers
      {9, "2005/3/12 13:00 pm", ""},
      {9, "2005/3/12 1:00 am pm", ""},
      {1, "3/12/2005", "二零零五年三月十二日"},
      {2, "12/3/2005", "二零零五年三月十二日"},
      {5, "3/2005", "二零零五年三月"},
      {5, "3", ""},
      {1, "2/30", "二月三十日"},
      {1, "3/12/2005/7", "二零零五年三月十二日"},  // numbers past the third are not read
      {1, "March", "March"},                       // no digit: left as it is
  });
}

// 9:00 drops the minutes, but 10:00:05 keeps 零分. Hour 13 with pm, a trailing word, four parts or
// minute 61 yield nothing.
TEST(ContextReaders, ReadTimes) {
  Expect({
      {11, "2:30", "二點三十分"},
      {11, "10:00:05", "十點零分零五秒"},
      {11, "10:05", "十點零五分"},
      {11, "9", "九"},
      {11, "9:00", "九點"},
      {11, "8:15 pm", "下午八點十五分"},
      {11, "13:00 pm", ""},
      {11, "3 o'clock", ""},
      {11, "1:2:3:4", ""},
      {11, "10:61", ""},
  });
}

// Code 21 reads commas, signs and Roman numerals (IL is 49, and a lone c is 100). A 17-digit run
// is read digit by digit. Text holding no number is kept.
TEST(ContextReaders, ReadNumbers) {
  Expect({
      {21, "1,234", "一千兩百三十四"},
      {24, "3.14", "三點一四"},
      {25, "50%", "百分之五十"},
      {23, "3/4", "四分之三"},
      {26, "6.02E23", "六點零二乘以十的二十三次方"},
      {26, "3.5E-3", "三點五乘以十的負三次方"},
      {21, "-5", "負五"},
      {21, "+5", "正五"},
      {21, "XIV", "十四"},
      {21, "IL", "四十九"},
      {21, "12345678901234567", "一二三四五六七八九零一二三四五六七"},
      {21, "1.5", "一點五"},
      {21, "ghk", "ghk"},
      {21, "abc", "ab一百"},  // c is a Roman hundred
  });
  // VX is not read as a Roman numeral; the text is kept and its first unit is marked as spelled.
  bool spelled = false;
  EXPECT_EQ(Read(21, "VX", &spelled), "VX");
  EXPECT_TRUE(spelled);
}

// By these cases, a hyphen becomes the pause mark 、 and ext. becomes 分機. A currency prefix is read
// before the amount, which gains 元 once, even when 元 is already written. Blanks after the prefix
// stay as blanks. Codes 51 and 61 leave the text unchanged.
TEST(ContextReaders, ReadDigitsPhonesAndCurrencies) {
  Expect({
      {22, "0912-345", "零九一二、三四五"},
      {22, "1.5x", "一點五 "},
      {31, "02-2345-6789#123", "零二、二三四五、六七八九分機、一二三"},
      {31, "ext. 5", "分機、、五"},
      {31, "1*2~3", "一米字號、二到、三"},
      {31, "1─2", "一、二"},
      {41, "NT$1,500", "新台幣 一千五百元"},
      {41, "US$5", "美金 五元"},
      {41, "NT$ 5", "新台幣  五元"},
      {41, "NT$5元", "新台幣 五元"},
      {41, "$5", " 五"},
      {41, "-3.5", "負三點五"},
      {51, "www.x.com", "www.x.com"},
      {61, "a@b", "a@b"},
  });
}

// Every unit produced carries the context's text position, 20, and length 9. The span stops at the
// last character that is not a blank, so the two trailing blanks are left out.
TEST(ContextReaders, ProducedUnitsSpanTheContext) {
  CTextUnitStore store;
  const std::u16string text = u"2005/3/12  ";
  std::int32_t position = 0;
  bool ended = false;
  ASSERT_TRUE(store.AddContextText(text.data(), &position, static_cast<std::int32_t>(text.size()), 20, UnitAttributes{},
                                   3, &ended));
  ASSERT_GT(store.Count(), 0);
  for (int i = 0; i < store.Count(); ++i) {
    EXPECT_EQ(store.At(i)->textPosition, 20);
    EXPECT_EQ(store.At(i)->textLength, 9);  // to the last unit that is not a blank
  }
}

// Seed 7 fixes the random texts, so failures repeat. For each code up to 110 that has a reader, 30
// texts of 1 to 60 characters are drawn from an alphabet that includes a control code and a lone
// surrogate. Both AddContextText and AddPronouncedWord must answer true for each text.
TEST(ContextReaders, EveryCodeSurvivesArbitraryText) {
  std::mt19937 random(7);
  std::u16string alphabet = u"0123456789 ,.-/:%+E$NTUS#*~()ext.apmAPMIVXLCDM中元─\u0001";
  alphabet += static_cast<char16_t>(0xD83D);  // a lone surrogate
  for (int code = 0; code <= 110; ++code) {
    if (!ContextReaderForCode(code)) continue;
    for (int round = 0; round < 30; ++round) {
      std::u16string text(1 + random() % 60, u' ');
      for (char16_t& ch : text) ch = alphabet[random() % alphabet.size()];
      CTextUnitStore store;
      std::int32_t position = 0;
      bool ended = false;
      ASSERT_TRUE(store.AddContextText(text.data(), &position, static_cast<std::int32_t>(text.size()), 0,
                                       UnitAttributes{}, code, &ended));
      bool added = false;
      ASSERT_TRUE(store.AddPronouncedWord(text, u"", 0, UnitAttributes{}, &added, code));
    }
  }
  // A long run of digits in a number context.
  const std::u16string digits(10000, u'9');
  CTextUnitStore store;
  std::int32_t position = 0;
  bool ended = false;
  // 10000 nines in the number context must give exactly one unit per digit.
  ASSERT_TRUE(store.AddContextText(digits.data(), &position, 10000, 0, UnitAttributes{}, 21, &ended));
  EXPECT_EQ(store.Count(), 10000);
}

// Several codes can share a reader. Codes 0, 10, 101 and 102 have none, and code 72 only accepts
// the context.
TEST(ContextReaders, CodesChooseTheirReaders) {
  struct Row {
    int code;
    ContextReader reader;
  } rows[] = {
      {1, ReadMonthDayYearContext},
      {7, ReadMonthDayYearContext},
      {2, ReadDayMonthYearContext},
      {6, ReadDayMonthYearContext},
      {3, ReadYearFirstDateContext},
      {9, ReadYearFirstDateContext},
      {5, ReadMonthYearContext},
      {13, ReadTimeContext},
      {26, ReadChineseNumberContext},
      {22, ReadDigitContext},
      {32, ReadPhoneContext},
      {41, ReadCurrencyContext},
      {72, AcceptContext},
      {79, ReadEnglishYearContext},
      {101, nullptr},
      {102, nullptr},
      {0, nullptr},
      {10, nullptr},
  };
  for (const Row& r : rows) EXPECT_EQ(ContextReaderForCode(r.code), r.reader) << r.code;
}
