// Regrouping of numeral runs by the Chinese analysis.
#include <gtest/gtest.h>

#include "engine/text/chinese_analysis.h"
#include "engine/text/tests/chinese_fixture.h"
#include "platform/win32/codepage.h"

namespace {

using zh::R;

class ChineseNumeralsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zh::FixtureDictionary d;
    // Every numeral a one-character word of tag 23, as the dictionary has them.
    const std::pair<char16_t, WORD> numerals[] = {
        {u'一', R(u"ㄧ", 1)},   {u'二', R(u"ㄦ", 4)},   {u'三', R(u"ㄙㄢ", 1)}, {u'四', R(u"ㄙ", 4)},
        {u'五', R(u"ㄨ", 3)},   {u'六', R(u"ㄌㄧㄡ", 4)}, {u'七', R(u"ㄑㄧ", 1)}, {u'八', R(u"ㄅㄚ", 1)},
        {u'九', R(u"ㄐㄧㄡ", 3)}, {u'十', R(u"ㄕ", 2)},   {u'百', R(u"ㄅㄞ", 3)}, {u'千', R(u"ㄑㄧㄢ", 1)},
        {u'萬', R(u"ㄨㄢ", 4)},  {u'零', R(u"ㄌㄧㄥ", 2)},
    };
    for (const auto& [ch, reading] : numerals) d.Character(ch, {reading}, {TagNumber(PosTag::Numeral)});
    d.Character(u'個', {R(u"ㄍㄜ", 4)}, {TagNumber(PosTag::MeasureWord)});
    d.Character(u'人', {R(u"ㄖㄣ", 2)}, {30});
    d.Load(dictionary_);
  }
  static void TearDownTestSuite() { dictionary_.Unload(); }
  static CChineseDictionary dictionary_;
};

CChineseDictionary ChineseNumeralsTest::dictionary_;

TEST_F(ChineseNumeralsTest, GroupsNumeralRunsAsTheyAreSpoken) {
  struct Case {
    const char16_t* text;
    std::string words;
    PosTag firstTag;
  };
  const Case cases[] = {
      {u"一二三四五六七八九十", "433", PosTag::Numeral},  // holds 十: a number, cut 4 + 3 + 3
      {u"一二三四五六", "33", PosTag::DigitString},       // six digits: a digit string
      {u"一二三四五六七八九一", "433", PosTag::DigitString},
      {u"一二三四五六七八九", "342", PosTag::DigitString},
      {u"三百五十", "4", PosTag::Numeral},  // 三百 and 五十 joined by the second pass
      {u"一萬三千五百", "42", PosTag::Numeral},
      {u"三個", "2", PosTag::Numeral},      // the measure word joins the run
      {u"三十人", "21", PosTag::Numeral},
      {u"三人", "11", PosTag::Numeral},     // a single numeral is left alone
      {u"一零一", "3", PosTag::Numeral},    // 零 joins what follows, then the pair joins 一
  };
  for (const Case& c : cases) {
    CTextUnitStore store = zh::TextSentence(c.text);
    ASSERT_TRUE(AnalyzeChinese(store, "", dictionary_));
    EXPECT_EQ(zh::Words(store), c.words) << kv::win32::toUtf8(c.text);
    EXPECT_EQ(WordTag(store.Units()[0]), c.firstTag) << c.words;
  }
}

TEST_F(ChineseNumeralsTest, CutsALongRunWithItsMeasureWordIntoShortWords) {
  // Ten numerals and 個 make one word of eleven, cut 4 + 3 + 3 + 1; the word
  // before the run is left alone.
  CTextUnitStore store = zh::TextSentence(u"人一二三四五六七八九十個");
  ASSERT_TRUE(AnalyzeChinese(store, "", dictionary_));
  EXPECT_EQ(WordTag(store.Units()[0]), PosTag::Verb);
  EXPECT_EQ(zh::Words(store), "14331");
  EXPECT_EQ(WordTag(store.Units()[11]), PosTag::Numeral);
}

}  // namespace
