// The normaliser's symbol and character passes (numbers: token_pass_test).
#include <gtest/gtest.h>

#include <string>

#include "engine/text/normaliser.h"
#include "engine/text/tests/unit_text.h"

using unittext::Show;

namespace {

// The count NormalizeText returns has to match the units left in the store, and it is checked on
// every call.
std::string Normalized(const std::string& utf8, bool spelled = false) {
  CTextUnitStore store;
  unittext::Fill(store, utf8, 0, spelled);
  const int count = NormalizeText(store);
  EXPECT_EQ(count, store.Count());
  return Show(store);
}

}  // namespace

// The cases show that a full-width point after ASCII-range digits stays a point while after 三 it
// reads 點, and that # and $ are named with blanks around them. * and " become commas, % after a
// letter reads 百分比, a hyphen between measure phrases reads 到, and runs of blanks collapse to one.
TEST(Normaliser, ReadsSymbolsAndPunctuation) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"1+1=2", "一，一等於二"},
      {"…", "；"},
      {"好，好…", "好，好，"},
      {"３．５", "三．五"},  // no decimal point after ASCII digits
      {"三．五", "三點五"},
      {"．五", "．五"},
      {"廿卅", "二十三十"},
      {"○", "零"},
      {"（好）", "（好）"},
      {"「好」【好】", "「好」「好」"},
      {"∵∴", "因為所以"},
      {"℃", "度西"},
      {"㎏", "公斤"},
      {"ＡＢｃ", "ABc"},
      {"αβ", "alpha beta "},
      {"※", "※"},
      {"ㄅ", "ㄅ"},
      {"a   b", "a b"},
      {"a#b", "a 井號 b"},
      {"x$y", "x 錢號 y"},
      {"a%", "a百分比"},
      {"(a)", "（a）"},
      {"a:b;c?d!", "a：b；c？d！"},
      {"a.b", "a點b"},
      {"a.", "a."},
      {"3個-5個", "三個到五個"},
      {"a-b", "a-b"},
      {"a*b\"c", "a，b，c"},
      {"it's", "it's"},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalized(c.in), c.out) << c.in;
}

// In spelled text each symbol is named one by one, digits are read separately ("12" gives 一二), and
// symbols without a name read 未知的符號.
TEST(Normaliser, NamesSymbolsOfSpelledText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"，", "逗號"},  {"Ａ", "未知的符號"}, {"5", "五"},         {"※", "重點符號"},
      {"ㄅ", "撥"},    {"ㄖ", "未知的符號"}, {"＄", "錢號"},       {"０", "零"},
      {"12", "一二"},  {"。", "句號"},       {"｜", "未知的符號"},
  };
  for (const Case& c : cases) EXPECT_EQ(Normalized(c.in, true), c.out) << c.in;
}

TEST(Normaliser, InvalidBig5BecomesAPause) {
  CTextUnitStore store;
  unittext::Fill(store, "好好");
  store.At(1)->code = 0xA3C5;  // beyond the symbols of lead A3
  NormalizeText(store);
  // The unreadable code is replaced by a comma, giving a pause rather than dropping the unit.
  EXPECT_EQ(Show(store), "好，");
}

TEST(Normaliser, LeavesNothingOfAnEmptyStore) {
  CTextUnitStore store;
  EXPECT_EQ(NormalizeText(store), 0);
  EXPECT_EQ(store.Count(), 0);
}

// The bookmark is attached to a unit before normalising and shown as <b:m> after expansion. It
// moves with its unit's replacement: onto the surviving blank, to the front when the first unit is
// removed, and after a number's whole reading ("12個" gives 十二<b:m>個).
TEST(Normaliser, KeepsBookmarksOfReplacedAndRemovedUnits) {
  struct Case {
    const char* in;
    int unit;  // the unit the bookmark follows
    const char* out;
  } cases[] = {
      {"a#b", 1, "a 井號 <b:m>b"},
      {"a  b", 2, "a <b:m>b"},         // on a collapsed blank
      {"$5", 0, "<b:m>五元"},          // on a removed first unit
      {"12個", 0, "十二<b:m>個"},       // inside a number
      {"2005年", 3, "二零零五<b:m>年"},
      {"(02)1", 1, " 零二 一<b:m>"},
  };
  for (const Case& c : cases) {
    CTextUnitStore store;
    unittext::Fill(store, c.in);
    MarkupRecord r{};
    r.kind = UnitType::Bookmark;
    r.payload.bookmarkName[0] = u'm';
    ASSERT_TRUE(store.AttachMarkup(c.unit, r));
    NormalizeText(store);
    ASSERT_TRUE(store.ExpandMarkup());
    EXPECT_EQ(Show(store), c.out) << c.in;
  }
}

TEST(Normaliser, MarkupUnitsPassUnchanged) {
  CTextUnitStore store;
  const std::u16string name = u"n";
  bool ended;
  // The bookmark unit sits before the text, and it comes through NormalizeText unchanged while
  // "5%" after it becomes 百分之五.
  ASSERT_TRUE(store.AddBookmark(name.data(), 1, 0, UnitAttributes{}, &ended));
  unittext::Fill(store, "5%");
  NormalizeText(store);
  EXPECT_EQ(Show(store), "<b:n>百分之五");
}
