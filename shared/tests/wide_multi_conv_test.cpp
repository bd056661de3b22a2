/*
 * Tests CWideMultiConv, which converts text in either direction between UTF-16 and a given code
 * page. After a conversion, GetCode() holds 0 or a system error, GetLength() holds the length of
 * the result, and GetWide() or GetMultiByte() holds the zero-terminated result. A length of -1
 * means the input runs up to its terminator. One object can be reused through FromWide.
 */
#include "shared/wide_multi_conv.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/win32/codepage.h"

namespace {

TEST(WideMultiConvTest, ConvertsTwoChineseCharactersToBig5AndUtf8) {
  struct Case {
    UINT codePage;
    LONG length;
  };
  // Code page 950 takes 2 bytes for each of the two characters, giving 4; UTF-8 (65001) takes 3
  // bytes each, giving 6.
  const Case cases[] = {{950, 4}, {65001, 6}};
  for (const auto& c : cases) {
    CWideMultiConv conv(u"中文", -1, c.codePage);
    EXPECT_EQ(conv.GetCode(), 0) << c.codePage;
    EXPECT_EQ(conv.GetLength(), c.length) << c.codePage;
    // The result ends with a zero, and GetLength() does not count that terminator.
    EXPECT_EQ(std::string(conv.GetMultiByte()).size(), static_cast<size_t>(c.length));
  }
}

TEST(WideMultiConvTest, ReadsBig5IntoUtf16) {
  const char big5[] = "\xA4\xA4\xA4\xE5";  // 中文
  CWideMultiConv conv(big5, -1, 950);
  EXPECT_EQ(conv.GetCode(), 0);
  // The length counts UTF-16 units, one for each character here.
  EXPECT_EQ(conv.GetLength(), 2);
  EXPECT_EQ(std::u16string(conv.GetWide()), u"中文");
}

TEST(WideMultiConvTest, LengthLimitsTheInputAndEmptyInputGivesEmptyResult) {
  // A length of 3 converts only "abc" out of the six units.
  CWideMultiConv conv(u"abcdef", 3, 65001);
  EXPECT_EQ(std::string(conv.GetMultiByte()), "abc");
  // Reusing the object replaces its earlier result, and an empty input gives code 0 and an empty
  // string rather than a null.
  conv.FromWide(u"", -1, 950);
  EXPECT_EQ(conv.GetCode(), 0);
  EXPECT_EQ(conv.GetLength(), 0);
  EXPECT_STREQ(conv.GetMultiByte(), "");
}

TEST(WideMultiConvTest, FailedConversionKeepsTheSystemErrorAndAnEmptyResult) {
  CWideMultiConv conv("abc", -1, 12345);  // no such code page
  // The system's error code is kept, and the result is an empty string rather than a null.
  EXPECT_NE(conv.GetCode(), 0);
  EXPECT_EQ(conv.GetLength(), 0);
  EXPECT_EQ(std::u16string(conv.GetWide()), u"");
}

}  // namespace
