/*
 * Checks how CLineParser cuts a text at its line breaks, hands each line to OnLine or to a
 * callback, and counts breaks in lineBreaks. SplitLines returns 1 once the whole text has been
 * handed over, including for a null text.
 */
#include "shared/line_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Collector : CLineParser {
  std::vector<std::u16string> lines;
  int OnLine(WCHAR* line) override {
    lines.emplace_back(line);
    return 1;
  }
};

TEST(LineParserTest, SplitsAtLineBreaksWithoutEmptyLines) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
    LONG breaks;
  };
  // A run of CR and LF ends one line and counts as one break, so "a\r\n\r\nb" gives two lines and
  // one break.
  const Case cases[] = {
      {u"a\r\n\r\nb", {u"a", u"b"}, 1},
      {u"a\nb\rc", {u"a", u"b", u"c"}, 2},
      {u"a\ab", {u"a", u"b"}, 0},  // BEL ends a line without counting
      {u"\nx", {u"", u"x"}, 1},    // a leading break hands one empty line
      {u"only", {u"only"}, 0},
      {u"end\r\n", {u"end"}, 1},
      {u"", {}, 0},
  };
  for (const auto& c : cases) {
    Collector parser;
    std::u16string text = c.text;
    EXPECT_EQ(parser.SplitLines(text.data()), 1);
    EXPECT_EQ(parser.lines, c.lines);
    EXPECT_EQ(parser.lineBreaks, c.breaks);
  }
}

TEST(LineParserTest, CallbackReturningZeroStopsTheSplit) {
  std::u16string text = u"one\ntwo\nthree";
  std::vector<std::u16string> seen;
  CLineParser parser;
  int result = parser.SplitLines(
      text.data(),
      [](WCHAR* line, void* user) {
        static_cast<std::vector<std::u16string>*>(user)->emplace_back(line);
        return 0;
      },
      &seen);
  // The callback returns 0 after "one", which stops the split at once, and SplitLines then returns
  // 2 instead of 1.
  EXPECT_EQ(result, 2);
  EXPECT_EQ(seen, std::vector<std::u16string>{u"one"});
}

TEST(LineParserTest, NullTextIsAnEmptySplit) {
  CLineParser parser;
  EXPECT_EQ(parser.SplitLines(nullptr), 1);
  EXPECT_EQ(parser.lineBreaks, 0);
}

}  // namespace
