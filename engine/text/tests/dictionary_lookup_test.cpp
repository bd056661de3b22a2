// Lookups in a dictionary written by the project's writer: character
// indices, readings through the polyphone table and word selectors, tags
// inline and through the tag lists, word scores, and dictionary words.
#include <gtest/gtest.h>

#include "engine/text/chinese_dictionary.h"
#include "engine/text/dictionary_view.h"
#include "engine/testing/engine_support.h"

using namespace enginetest;

namespace {

class DictionaryLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(BuildDictionary(SampleDictionary().Contents(), image_, nullptr, &error)) << error;
    ASSERT_TRUE(view_.Open({reinterpret_cast<const BYTE*>(image_.data()), image_.size()}, &error))
        << error;
  }

  CandidateRecord Lookup(std::u16string_view text) const {
    auto codes = Codes(text);
    CandidateRecord record;
    view_.LookupWords(codes.data(), static_cast<int>(codes.size()) - 1, record);
    return record;
  }

  std::string image_;
  DictionaryView view_;
};

TEST(CharIndex, NumbersBig5DenselySkippingTheUnusedArea) {
  struct Case {
    WORD code;
    int index;
  } cases[] = {
      {0xA440, 0},    {0xA47E, 62},   {0xA4A1, 63},    {0xA4FE, 156}, {0xA540, 157},
      {0xC67E, 5400}, {0xC940, 5401}, {0xF9FE, 13093}, {0xA3BC, 0},   {0x0041, 0},
      {0xA420, 0},    {0xA490, 0},  // not Big5 trail bytes: no record of their own
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CharIndex(c.code), c.index) << std::hex << c.code;
    if (c.index > 0) {
      EXPECT_EQ(CodeOfCharIndex(c.index), c.code) << std::hex << c.code;
    }
  }
}

TEST(WordScore, LengthSquaredPlusScaledLogFrequency) {
  struct Case {
    int length;
    int frequency;
    double score;
  } cases[] = {{1, 1, 1 - 5.04}, {1, 0, 1 - 5.04}, {5, 255, 25 - 1.34}, {2, 16, 4 - 3.19}};
  for (const auto& c : cases)
    EXPECT_NEAR(WordScore(c.length, c.frequency), c.score, 0.01) << c.frequency;
}

TEST_F(DictionaryLookup, PolyphoneSelectorsChooseEachCharactersReading) {
  struct Case {
    std::u16string text;
    int length;
    std::vector<WORD> readings;
  } cases[] = {
      {u"銀行", 2, {R(u"ㄧㄣ", 2), R(u"ㄏㄤ", 2)}},
      {u"行人", 2, {R(u"ㄒㄧㄥ", 2), R(u"ㄖㄣ", 2)}},
      {u"行行好", 3, {R(u"ㄒㄧㄥ", 2), R(u"ㄒㄧㄥ", 2), R(u"ㄏㄠ", 3)}},
      {u"行", 1, {R(u"ㄏㄤ", 2)}},  // alone: the first polyphone entry
      {u"好", 1, {R(u"ㄏㄠ", 3)}},
      {u"中華民國", 4, {R(u"ㄓㄨㄥ", 1), R(u"ㄏㄨㄚ", 2), R(u"ㄇㄧㄣ", 2), R(u"ㄍㄨㄛ", 2)}},
      {u"一二三四五", 5, {R(u"ㄧ", 1), R(u"ㄦ", 4), R(u"ㄙㄢ", 1), R(u"ㄙ", 4), R(u"ㄨ", 3)}},
  };
  for (const auto& c : cases) {
    const auto record = Lookup(c.text);
    const auto& word = record.byLength[c.length - 1];
    ASSERT_GT(word.optionCount, 0) << kv::win32::toUtf8(c.text);
    for (int i = 0; i < c.length; ++i)
      EXPECT_EQ(word.readings[i], c.readings[i]) << kv::win32::toUtf8(c.text) << i;
  }
}

TEST_F(DictionaryLookup, FindsEveryLengthThatTheDictionaryHolds) {
  auto record = Lookup(u"中華民國");
  EXPECT_EQ(record.longest, 3);
  EXPECT_GT(record.byLength[0].optionCount, 0);  // the character itself
  EXPECT_GT(record.byLength[1].optionCount, 0);  // 中華
  EXPECT_EQ(record.byLength[2].optionCount, 0);  // no 中華民
  EXPECT_GT(record.byLength[3].optionCount, 0);
  EXPECT_EQ(record.byLength[4].optionCount, 0);  // not looked up

  // Lengths past the text are not looked up, even where words exist.
  EXPECT_EQ(Lookup(u"中").byLength[1].optionCount, 0);
  EXPECT_EQ(Lookup(u"行人人").byLength[2].optionCount, 0);
}

TEST_F(DictionaryLookup, TagsInlineAndThroughTheTagLists) {
  struct Case {
    std::u16string text;
    int length;
    std::vector<BYTE> tags;
  } cases[] = {
      {u"中華", 2, {15, 14, 16, 20}},      // four tags fit the packed field
      {u"中國", 2, {14, 15, 16, 17, 18}},  // five go through the tag list
      {u"一二三", 3, {23}},
      {u"中", 1, {16}},
      {u"的", 1, {46, 14}},  // a character's two tags: the list
      {u"銀", 1, {0}},       // no tags given: tag 0
  };
  for (const auto& c : cases) {
    const auto record = Lookup(c.text);
    const auto& word = record.byLength[c.length - 1];
    ASSERT_EQ(word.optionCount, static_cast<int>(c.tags.size())) << kv::win32::toUtf8(c.text);
    for (std::size_t k = 0; k < c.tags.size(); ++k)
      EXPECT_EQ(TagNumber(word.tags[k]), c.tags[k]) << kv::win32::toUtf8(c.text);
  }
}

TEST_F(DictionaryLookup, SingleCharacterOptionsCarryTheirReadingsAndScores) {
  const auto single = Lookup(u"的");
  const auto& de = single.byLength[0];
  ASSERT_EQ(de.optionCount, 2);
  EXPECT_EQ(de.optionReadings[0], R(u"ㄉㄜ", 5));
  EXPECT_EQ(de.optionReadings[1], R(u"ㄉㄧ", 2));
  EXPECT_FLOAT_EQ(de.optionScores[0], 0.5f);
  EXPECT_FLOAT_EQ(de.optionScores[1], -1.5f);
  EXPECT_FLOAT_EQ(de.score, WordScore(1, 255));

  // Words of two or more characters have no per-option readings.
  const auto pair = Lookup(u"銀行");
  const auto& bank = pair.byLength[1];
  EXPECT_EQ(bank.optionReadings[0], 0);
  EXPECT_FLOAT_EQ(bank.score, WordScore(2, 250));
}

TEST_F(DictionaryLookup, CharactersWithoutARecordOfTheirOwnReadTheFirstRecord) {
  // 一 is character index 0 (0xA440); a full-width comma and a code past
  // the table both fall back to that record.
  const WORD one = R(u"ㄧ", 1);
  for (WORD code : {WORD{0xA141}, WORD{0x0041}, WORD{0xFEFE}}) {
    CandidateRecord record;
    view_.LookupWords(&code, 0, record);
    EXPECT_EQ(record.byLength[0].readings[0], one) << std::hex << code;
    EXPECT_EQ(record.byLength[0].tags[0], PosTag::Numeral);
  }
  // A character the dictionary does not describe is still a one-character
  // word, with no reading.
  const auto turtle = Lookup(u"龜");
  const auto& unknown = turtle.byLength[0];
  EXPECT_EQ(unknown.optionCount, 1);
  EXPECT_EQ(unknown.readings[0], 0);
}

TEST_F(DictionaryLookup, DictionaryWordsOfOneToFiveCharacters) {
  struct Case {
    std::u16string text;
    bool word;
  } cases[] = {
      {u"銀", true},         {u"龜", true},  // one character always is
      {u"銀行", true},       {u"行銀", false},
      {u"行行好", true},     {u"中華民國", true},
      {u"一二三四五", true}, {u"一二三四五六", false},  // six: never, without a search
      {u"中華民", false},
  };
  for (const auto& c : cases) {
    auto codes = Codes(c.text);
    EXPECT_EQ(view_.IsDictionaryWord(codes.data(), static_cast<int>(codes.size())), c.word)
        << kv::win32::toUtf8(c.text);
  }
  EXPECT_FALSE(view_.IsDictionaryWord(nullptr, 0));
}

TEST(FindSpecialReading, IndexOfTheCodeOrMinusOne) {
  const SpecialReading table[] = {{0xA849, 3, 136}, {0xB4BF, 1, 172}, {0xB3E6, 4, 117}};
  EXPECT_EQ(FindSpecialReading(0xB3E6, table, 3), 2);
  EXPECT_EQ(FindSpecialReading(0xB4BF, table, 3), 1);
  EXPECT_EQ(FindSpecialReading(0xB3E6, table, 2), -1);  // only `count` rows are searched
  EXPECT_EQ(FindSpecialReading(0xA440, table, 3), -1);
}

}  // namespace
