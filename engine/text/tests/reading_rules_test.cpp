// The reading and tone rules, run in the analysis's order over sentences
// written as words and dictionary tones.
#include "engine/text/reading_rules.h"

#include <gtest/gtest.h>

#include "engine/text/tests/chinese_fixture.h"
#include "platform/win32/codepage.h"

namespace {

using zh::S;

// Each pass takes a first and a last unit index, both included, so a whole sentence runs from 0 to
// Count() - 1. The one-unit piece 1..1 in RulesStayInsideThePiece shows that the last index is
// part of the range.
void RunRules(CTextUnitStore& store) {
  ApplyCharacterRules(store, 0, store.Count() - 1);
  ApplyWordRules(store, 0, store.Count() - 1);
  ApplyToneRules(store, 0, store.Count() - 1);
}

// Each row checks one unit after all three passes: the unit at index `unit` must end with the
// given syllable and tone. Rows that leave out `level` test break level 0.
struct Case {
  const char16_t* words;   // '|' between words
  const char* tones;       // dictionary tones
  int unit;                // the unit looked at
  const char16_t* zhuyin;  // its expected syllable; null: left as it was (none)
  int tone;                // its expected tone
  BYTE level = 0;          // break level of every unit (the words' tags)
};

// Builds the sentence from the fixture and sets every unit's break level to c.level. It then runs
// the rules and compares only the chosen unit. A null zhuyin expects syllableIndex 0.
void Check(const Case& c) {
  CTextUnitStore store = zh::Sentence(c.words, c.tones);
  // Break levels are set before the rules run, because some rules read them. For example, 好|為|好
  // gives unit 1 tone 2 at level 26 but tone 4 at level 27.
  for (TextUnit& u : store.Units()) u.breakLevel = c.level;
  RunRules(store);
  const TextUnit& u = store.Units()[c.unit];
  // The message names the sentence and the unit, so a failure can be matched to its row in the
  // table.
  const std::string name = kv::win32::toUtf8(c.words) + " unit " + std::to_string(c.unit);
  EXPECT_EQ(u.syllableIndex, c.zhuyin ? S(c.zhuyin) : 0) << name;
  EXPECT_EQ(u.tone, c.tone) << name;
}

// Each character is tested alone and beside the neighbours that change it. For example, 仆 alone
// gets tone 2, but after 前 it gets tone 1.
TEST(ReadingRulesTest, CharacterReadings) {
  const Case cases[] = {
      {u"儿", "5", 0, u"ㄦ", 2},
      {u"蜡", "1", 0, u"ㄌㄚ", 4},
      {u"什|么", "25", 1, u"ㄇㄜ", 5},
      {u"么", "1", 0, nullptr, 1},
      {u"仆", "1", 0, nullptr, 2},
      {u"前|仆", "21", 1, nullptr, 1},
      {u"仆|倒", "13", 0, nullptr, 1},
      {u"划", "2", 0, nullptr, 4},
      {u"划|船", "22", 0, nullptr, 2},
      {u"划|不|來", "242", 0, nullptr, 2},
      // The first 划 decides, and its neighbour is skipped.
      {u"划|划", "22", 1, nullptr, 2},
      {u"筆|杆", "31", 1, nullptr, 3},
      {u"杆", "1", 0, nullptr, 1},
      {u"杆|面棍", "144", 0, nullptr, 3},
      {u"症|結", "42", 0, nullptr, 1},
      {u"開|辟", "14", 1, u"ㄆㄧ", 4},
      {u"辟|田", "42", 0, u"ㄆㄧ", 4},
      {u"復|辟", "44", 1, nullptr, 4},
      {u"胜", "1", 0, u"ㄕㄥ", 4},
      {u"胜|太", "14", 0, u"ㄕㄥ", 1},
      {u"据", "1", 0, nullptr, 4},
      {u"拮|据", "21", 1, nullptr, 1},
      {u"膻", "3", 0, u"ㄕㄢ", 1},
      {u"膻|中", "31", 0, u"ㄉㄢ", 4},
  };
  for (const Case& c : cases) Check(c);
}

// A reading can depend on the next word, the dictionary tone and the break level. For example, 好|地
// with dictionary tone 5 gives 地 tone 4, while tone 4 at level 5 or 30 gives ㄉㄧ with tone 5.
TEST(ReadingRulesTest, WordReadings) {
  const Case cases[] = {
      {u"角", "1", 0, u"ㄐㄧㄠ", 3},
      {u"亞", "4", 0, nullptr, 3},
      {u"液", "4", 0, u"ㄧ", 4},
      {u"癌", "2", 0, u"ㄞ", 2},
      {u"好|呀", "31", 1, u"ㄧㄚ", 5},
      {u"呀好", "13", 0, nullptr, 1},
      {u"三|個", "14", 1, nullptr, 5},
      {u"半|個", "44", 1, nullptr, 5},
      {u"也|得", "32", 1, u"ㄉㄟ", 3},
      {u"好|得|了", "325", 1, u"ㄉㄜ", 2},
      {u"好|得|了解", "3234", 1, u"ㄉㄟ", 3},
      {u"好|為", "34", 1, nullptr, 2},
      {u"為|好", "43", 0, nullptr, 4},
      {u"好|為|好", "343", 1, nullptr, 2, 26},
      {u"好|為|好", "343", 1, nullptr, 4, 27},
      {u"好|地", "35", 1, nullptr, 4},
      {u"好|地", "34", 1, u"ㄉㄧ", 5, 5},
      {u"好|地", "34", 1, u"ㄉㄧ", 5, 30},
      {u"狗|狗", "33", 0, nullptr, 3},
      {u"狗|狗", "33", 1, nullptr, 2},
  };
  for (const Case& c : cases) Check(c);
}

// 不 becomes tone 2 before tone 4 but stays 4 before tone 3. 一 becomes 4 before tone 1 and 2 before
// tone 4, but stays 1 in a run of numerals, after 第 and before 是.
TEST(ReadingRulesTest, ToneChangesOfBuAndYi) {
  const Case cases[] = {
      {u"不|是", "44", 0, nullptr, 2},     {u"不|好", "43", 0, nullptr, 4},
      {u"好|不", "33", 1, nullptr, 3},  // the last unit keeps its tone
      {u"一|天", "11", 0, nullptr, 4},     {u"一|樣", "14", 0, nullptr, 2},
      {u"一|個", "14", 0, nullptr, 2},     {u"一|個", "14", 1, nullptr, 5},
      {u"一|二|三", "141", 0, nullptr, 1}, {u"好|一", "34", 1, nullptr, 1},
      {u"第一|天", "411", 1, nullptr, 1},  {u"一|是", "14", 0, nullptr, 1},
  };
  for (const Case& c : cases) Check(c);
}

// 石 after a numeral reads ㄉㄢ tone 4, as in 三|石 and 三|石水, but not in 三|石頭. Surnames at the start
// take their own reading.
TEST(ReadingRulesTest, MeasuresAndSurnames) {
  const Case cases[] = {
      {u"三|石", "12", 1, u"ㄉㄢ", 4},    {u"三|石頭", "125", 1, nullptr, 2}, {u"三|石水", "123", 1, u"ㄉㄢ", 4},
      {u"沈|先生", "211", 0, u"ㄕㄣ", 3}, {u"沈|好", "23", 0, nullptr, 2},    {u"曾|老師", "213", 0, u"ㄗㄥ", 1},
  };
  for (const Case& c : cases) Check(c);
}

// The dictionary tones are 2141 for 高|高興|興. After the rules, the three words become one four-unit
// word with tones 1144.
TEST(ReadingRulesTest, RebuildsReduplicatedFourCharacterWords) {
  CTextUnitStore store = zh::Sentence(u"高|高興|興", "2141");
  // Only the inner units get syllables here. The checks below expect the outer duplicates to
  // receive copies of them, and unit 0 to receive unit 1's break level 8.
  store.Units()[1].syllableIndex = static_cast<std::uint16_t>(S(u"ㄍㄠ"));
  store.Units()[2].syllableIndex = static_cast<std::uint16_t>(S(u"ㄒㄧㄥ"));
  store.Units()[1].breakLevel = 8;
  RunRules(store);
  // A Words result of "4" means a single word of four units.
  EXPECT_EQ(zh::Words(store), "4");
  EXPECT_EQ(zh::Tones(store), "1144");
  EXPECT_EQ(store.Units()[0].syllableIndex, S(u"ㄍㄠ"));
  EXPECT_EQ(store.Units()[3].syllableIndex, S(u"ㄒㄧㄥ"));
  EXPECT_EQ(store.Units()[0].breakLevel, 8);
}

TEST(ReadingRulesTest, RulesStayInsideThePiece) {
  // 不 ends the piece 1..1 though a unit follows in the store.
  CTextUnitStore store = zh::Sentence(u"好|不|是", "344");
  // With the piece 1..1, 不 is the piece's last unit and keeps tone 4. Without that limit, the 是
  // that follows would change it to 2.
  ApplyToneRules(store, 1, 1);
  EXPECT_EQ(zh::Tones(store), "344");
  // A piece past the store's end changes nothing and reads nothing.
  ApplyCharacterRules(store, 2, 40);
  ApplyWordRules(store, 2, 40);
  ApplyToneRules(store, 5, 40);
  EXPECT_EQ(zh::Tones(store), "344");
}

// Third tone before third tone changes only inside one word. 你好 becomes 23, but 你|好 stays 33. 展覽館
// becomes 223, and 好|你好 becomes 323.
TEST(SpokenTonesTest, ThirdToneBeforeThirdToneInsideAWord) {
  struct SpokenCase {
    const char16_t* words;
    const char* tones;
    const char* spoken;
  };
  const SpokenCase cases[] = {
      {u"你好", "33", "23"}, {u"你|好", "33", "33"},     {u"展覽館", "333", "223"},
      {u"狗狗", "32", "32"}, {u"好|你好", "333", "323"},
  };
  for (const SpokenCase& c : cases) {
    CTextUnitStore store = zh::Sentence(c.words, c.tones);
    // SetSpokenTones is called once for each unit index, in order from the first unit.
    for (int k = 0; k < store.Count(); ++k) SetSpokenTones(store.Units(), k);
    EXPECT_EQ(zh::SpokenTones(store), c.spoken) << kv::win32::toUtf8(c.words);
  }
}

TEST(SpokenTonesTest, LeavesASpokenToneAlreadySet) {
  CTextUnitStore store = zh::Sentence(u"你好", "33");
  // A spoken tone set beforehand is not overwritten. Unit 1 is still computed and keeps 3.
  store.Units()[0].spokenTone = 4;
  for (int k = 0; k < store.Count(); ++k) SetSpokenTones(store.Units(), k);
  EXPECT_EQ(zh::SpokenTones(store), "43");
}

TEST(SpokenTonesTest, AWordLongerThanTheSentenceStopsAtItsEnd) {
  CTextUnitStore store = zh::Sentence(u"你好", "33");
  // Every unit claims a word of 9 units in a 2-unit store. One call at index 0 still gives 23, so
  // the word is cut at the store's end.
  for (TextUnit& u : store.Units()) u.wordLength = 9;
  SetSpokenTones(store.Units(), 0);
  EXPECT_EQ(zh::SpokenTones(store), "23");
}

}  // namespace
