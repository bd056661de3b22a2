// Segmentation, tagging and regrouping of the Chinese analysis, over a small
// dictionary written with the engine's own writer.
#include "engine/text/chinese_analysis.h"

#include <gtest/gtest.h>

#include "engine/text/tests/chinese_fixture.h"
#include "platform/win32/codepage.h"

namespace {

using zh::C;
using zh::R;
using zh::S;

constexpr BYTE kTagNi = 30, kTagHao = 9, kTagNiHao = 5, kTagDaMu = 2, kTagMuDe = 3;

class ChineseAnalysisTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    zh::FixtureDictionary d;
    d.Character(u'你', {R(u"ㄋㄧ", 3)}, {kTagNi});
    d.Character(u'好', {R(u"ㄏㄠ", 3)}, {kTagHao});
    d.Word(u"你好", {R(u"ㄋㄧ", 3), R(u"ㄏㄠ", 3)}, {kTagNiHao});
    d.Character(u'媽', {R(u"ㄇㄚ", 1)}, {1});
    d.Character(u'大', {R(u"ㄉㄚ", 4)}, {10});
    d.Character(u'目', {R(u"ㄇㄨ", 4)}, {10});
    d.Character(u'的', {R(u"ㄉㄜ", 5)}, {20});
    // 大目 is a word, but 目的 is far more frequent: 大 / 目的 wins the search.
    d.Word(u"大目", {R(u"ㄉㄚ", 4), R(u"ㄇㄨ", 4)}, {kTagDaMu}, 1);
    d.Word(u"目的", {R(u"ㄇㄨ", 4), R(u"ㄉㄧ", 4)}, {kTagMuDe}, 200);
    d.Load(dictionary_);
  }
  static void TearDownTestSuite() { dictionary_.Unload(); }

  static CTextUnitStore Analysed(std::u16string_view text) {
    CTextUnitStore store = zh::TextSentence(text);
    EXPECT_TRUE(AnalyzeChinese(store, "", dictionary_));
    return store;
  }

  static CChineseDictionary dictionary_;
};

CChineseDictionary ChineseAnalysisTest::dictionary_;

TEST_F(ChineseAnalysisTest, ReadsDictionaryWordsWithTheirTags) {
  const CTextUnitStore store = Analysed(u"你好你");
  EXPECT_EQ(zh::Words(store), "21");
  const auto& u = store.Units();
  EXPECT_EQ(u[0].breakLevel, kTagNiHao);
  EXPECT_EQ(u[2].breakLevel, kTagNi);
  EXPECT_EQ(u[1].syllableIndex, S(u"ㄏㄠ"));
  EXPECT_EQ(zh::Tones(store), "333");
  // The third-tone change works inside the word only.
  EXPECT_EQ(zh::SpokenTones(store), "233");
}

TEST_F(ChineseAnalysisTest, MarksNonChineseUnits) {
  // A blank, an ASCII letter and a full-width comma.
  const CTextUnitStore store = Analysed(u"你 a，好");
  for (int i : {1, 2, 3}) {
    const TextUnit& u = store.Units()[i];
    EXPECT_EQ(u.tone, 6) << i;
    EXPECT_EQ(u.spokenTone, 6) << i;
    EXPECT_EQ(u.syllableIndex, 1) << i;
    EXPECT_EQ(u.wordLength, 1) << i;
    EXPECT_EQ(u.positionInWord, 1) << i;
    EXPECT_GE(u.breakLevel, '1') << i;  // a pause class
    EXPECT_LE(u.breakLevel, '5') << i;
  }
}

TEST_F(ChineseAnalysisTest, CutsLongRunsIntoPiecesOfFifty) {
  // 好 then 你好 pairs: units 49 (你) and 50 (好) would form 你好 if the
  // run were searched whole.
  std::u16string text = u"好";
  for (int i = 0; i < 29; ++i) text += u"你好";
  text += u"你";
  ASSERT_EQ(text.size(), 60u);
  CTextUnitStore store;
  UnitAttributes attributes{};
  for (std::size_t i = 0; i < text.size(); ++i) {
    TextUnit unit = MakeTextUnit(attributes, static_cast<std::int32_t>(i));
    unit.code = C(text[i]);
    unit.doubleByte = 1;
    store.Append(unit);
  }
  ASSERT_TRUE(AnalyzeChinese(store, "", dictionary_));
  EXPECT_EQ(zh::Words(store), "1" + std::string(24, '2') + "1" + "1" + std::string(4, '2') + "1");
}

TEST_F(ChineseAnalysisTest, KeepsPresetWords) {
  struct Case {
    const char16_t* words;
    BYTE presetLevel;
    std::string expectedWords;
    BYTE expectedLevel;
  };
  const Case cases[] = {
      // A pronounced word the dictionary has: one word, its own readings kept.
      {u"你好", 12, "2", kTagNiHao},
      // One it lacks is searched by itself, then made one word with its tag.
      {u"好你", 12, "2", 12},
  };
  for (const Case& c : cases) {
    CTextUnitStore store = zh::Sentence(c.words, "23");
    for (TextUnit& u : store.Units()) u.breakLevel = c.presetLevel;
    store.Units()[0].syllableIndex = static_cast<std::uint16_t>(S(u"ㄌㄚ"));
    ASSERT_TRUE(AnalyzeChinese(store, "", dictionary_));
    EXPECT_EQ(zh::Words(store), c.expectedWords) << kv::win32::toUtf8(c.words);
    EXPECT_EQ(store.Units()[0].breakLevel, c.expectedLevel) << kv::win32::toUtf8(c.words);
    EXPECT_EQ(store.Units()[0].syllableIndex, S(u"ㄌㄚ")) << kv::win32::toUtf8(c.words);
    EXPECT_EQ(zh::Tones(store), "23") << kv::win32::toUtf8(c.words);
  }
  // Without the preset, 好你 is two words.
  EXPECT_EQ(zh::Words(Analysed(u"好你")), "11");
}

TEST_F(ChineseAnalysisTest, ScoresHintsByTheFirstMatchingCharacter) {
  CandidateRecord record;
  record.byLength[1].optionCount = 1;
  record.byLength[1].readings = {R(u"ㄋㄧ", 3), R(u"ㄏㄠ", 3)};
  struct Case {
    int tone0, syllable0, tone1, syllable1;
    float bonus;
  };
  const int ni = S(u"ㄋㄧ"), hao = S(u"ㄏㄠ");
  const Case cases[] = {
      {0, 0, 0, 0, 0},     {3, ni, 0, 0, 400},   {0, ni, 0, 0, 100},  {3, 0, 0, 0, 100},
      {0, 0, 3, hao, 800}, {2, ni, 3, hao, 800}, {0, 0, 0, hao, 200}, {3, ni, 3, hao, 400},
  };
  for (const Case& c : cases) {
    TextUnit units[2] = {};
    units[0].tone = static_cast<std::uint8_t>(c.tone0);
    units[0].syllableIndex = static_cast<std::uint16_t>(c.syllable0);
    units[1].tone = static_cast<std::uint8_t>(c.tone1);
    units[1].syllableIndex = static_cast<std::uint16_t>(c.syllable1);
    EXPECT_EQ(HintBonus(units, record, 1), c.bonus) << c.tone0 << c.syllable0 << " " << c.tone1 << c.syllable1;
  }
  // A character without a reading and without a preset counts as a match.
  record.byLength[1].readings = {0, R(u"ㄏㄠ", 3)};
  TextUnit plain[2] = {};
  EXPECT_EQ(HintBonus(plain, record, 1), 400);
}

TEST_F(ChineseAnalysisTest, JoinsTwoEqualReadings) {
  EXPECT_EQ(zh::Words(Analysed(u"媽媽")), "2");
  EXPECT_EQ(zh::Words(Analysed(u"媽媽媽")), "111");

  struct Case {
    std::string tones;
    std::vector<int> syllables;
    std::string words;
  };
  const Case cases[] = {
      {"113", {24, 24, 30}, "21"},   // a third unlike both: joined
      {"111", {24, 24, 30}, "111"},  // a third with the same tone: not joined
      {"112", {24, 24, 24}, "111"},  // the same syllable: not joined
      {"1122", {24, 24, 30, 30}, "22"},
  };
  for (const Case& c : cases) {
    std::u16string words;
    for (std::size_t i = 0; i < c.tones.size(); ++i) words += i ? u"|媽" : u"媽";
    CTextUnitStore store = zh::Sentence(words, c.tones);
    for (std::size_t i = 0; i < c.syllables.size(); ++i) {
      store.Units()[i].syllableIndex = static_cast<std::uint16_t>(c.syllables[i]);
    }
    JoinRepeatedSyllables(store.Units().data(), 0, store.Count() - 1);
    EXPECT_EQ(zh::Words(store), c.words) << c.tones;
  }
}

TEST_F(ChineseAnalysisTest, ReadsDeNeutralAfterASplitWord) {
  const CTextUnitStore store = Analysed(u"大目的");
  EXPECT_EQ(zh::Words(store), "21");
  const auto& u = store.Units();
  EXPECT_EQ(u[0].breakLevel, kTagDaMu);
  EXPECT_EQ(u[1].syllableIndex, S(u"ㄇㄨ"));
  EXPECT_EQ(u[2].syllableIndex, S(u"ㄉㄜ"));
  EXPECT_EQ(u[2].tone, 5);
}

TEST_F(ChineseAnalysisTest, AnswersTrueForAnEmptyStore) {
  CTextUnitStore store;
  EXPECT_TRUE(AnalyzeChinese(store, "", dictionary_));
}

}  // namespace
