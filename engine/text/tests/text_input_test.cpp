// The walker's other text inputs: tagged text, context text, pronounced
// syllables and pronounced English words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/tests/unit_text.h"
#include "engine/text/text_unit_store.h"

using unittext::Show;
using unittext::U16;

namespace {

// The units as text, together with whether the store reported a sentence end.
struct Added {
  std::string units;
  bool ended;
};

// Adds the whole text as tagged text starting from position 0. The position must come back as 0,
// the value the store uses once the text is used up.
Added Tagged(CTextUnitStore& store, const std::string& utf8, PosTag tag) {
  const std::u16string text = U16(utf8);
  std::int32_t position = 0;
  bool ended = false;
  EXPECT_TRUE(store.AddTaggedText(text.data(), &position, static_cast<std::int32_t>(text.size()), 0,
                                  UnitAttributes{}, tag, &ended));
  EXPECT_EQ(position, 0);
  return {Show(store), ended};
}

}  // namespace

// Each Chinese run becomes one word: 中文 and 國語 are words of 2. Each other kept character is a word
// of 1. All units get break level 14.
TEST(TaggedText, MakesWordsOfChineseRuns) {
  CTextUnitStore store;
  const Added added = Tagged(store, "中文a b,國語\xf0\x9f\x98\x80!", PosTag::Noun);
  EXPECT_EQ(added.units, "中文ab,國語!");  // blanks and what Big5 lacks dropped
  EXPECT_FALSE(added.ended);
  const int lengths[] = {2, 2, 1, 1, 1, 2, 2, 1};
  const int positions[] = {1, 2, 1, 1, 1, 1, 2, 1};
  ASSERT_EQ(store.Count(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(store.At(i)->breakLevel, 14) << i;
    EXPECT_EQ(store.At(i)->wordLength, lengths[i]) << i;
    EXPECT_EQ(store.At(i)->positionInWord, positions[i]) << i;
  }
}

// The word length counts only up to 255, so a run of 300 characters is cut into words of 255 and
// 45. The second word's positions restart at 1.
TEST(TaggedText, CutsRunsLongerThanAWordCanCount) {
  CTextUnitStore store;
  std::string text;
  for (int i = 0; i < 300; ++i) text += "中";
  EXPECT_TRUE(Tagged(store, text, PosTag::Verb).ended);
  ASSERT_EQ(store.Count(), 300);
  EXPECT_EQ(store.At(0)->wordLength, 255);
  EXPECT_EQ(store.At(254)->positionInWord, 255);
  EXPECT_EQ(store.At(255)->wordLength, 45);
  EXPECT_EQ(store.At(255)->positionInWord, 1);
  EXPECT_EQ(store.At(299)->positionInWord, 45);
}

// The code chooses how the text is read. Code 22 reads digits as numerals, with 、 between groups.
// Code 21 spells out VX because it finds no numeral. Code 101 has no reader and fails with nothing
// added. Code 51 keeps the letters.
TEST(ContextText, RunsTheReaderOfItsCode) {
  struct Case {
    const char* text;
    int code;
    bool result;
    const char* units;
    bool spelled;
  } cases[] = {
      {"0912-345", 22, true, "零九一二、三四五", false},
      {"1\x01\x02 2", 22, true, "一、二", false},  // control characters dropped
      {"VX", 21, true, "VX", true},                  // no numeral: spelled out instead
      {"abc", 101, false, "", false},                // no reader for the code
      {"abc", 51, true, "abc", false},
  };
  for (const Case& c : cases) {
    CTextUnitStore store;
    const std::u16string text = U16(c.text);
    std::int32_t position = 0;
    bool ended = false;
    EXPECT_EQ(store.AddContextText(text.data(), &position, static_cast<std::int32_t>(text.size()), 0,
                                   UnitAttributes{}, c.code, &ended),
              c.result)
        << c.text;
    EXPECT_EQ(Show(store), c.units) << c.text;
    // Spelling is checked only when the reader added units.
    if (store.Count() > 0) {
      EXPECT_EQ(IsSpelledUnit(*store.At(0)), c.spelled) << c.text;
    }
  }
}

TEST(PronouncedUnits, MakeOneWordOfSyllables) {
  CTextUnitStore store;
  const std::vector<std::int32_t> syllables{1, 2, 3}, tones{1, 4, 5};
  bool ended = true;
  // The last argument is 420, and syllable 421 is refused in the next test. All units share text
  // position 7 and length 2. An ended value that starts as true comes back false.
  ASSERT_TRUE(store.AddPronouncedUnits(syllables, tones, 7, 2, UnitAttributes{}, PosTag::Conjunction, &ended, 420));
  EXPECT_FALSE(ended);
  EXPECT_EQ(Show(store), "<1/1><2/4><3/5>");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(store.At(i)->wordLength, 3);
    EXPECT_EQ(store.At(i)->positionInWord, i + 1);
    EXPECT_EQ(store.At(i)->textPosition, 7);
    EXPECT_EQ(store.At(i)->textLength, 2);
    EXPECT_EQ(store.At(i)->breakLevel, 1);
  }
}

// Each list holds one bad item: tone 6, tone 0, syllable 421, syllable 0, or fewer tones than
// syllables. Each must be refused as a whole, with no unit added.
TEST(PronouncedUnits, RefuseInvalidItemsWhole) {
  struct Case {
    std::vector<std::int32_t> syllables, tones;
  } cases[] = {
      {{1, 2}, {1, 6}},
      {{1, 2}, {0, 1}},
      {{1, 421}, {1, 1}},
      {{0}, {1}},
      {{1, 2}, {1}},
  };
  for (const Case& c : cases) {
    CTextUnitStore store;
    bool ended = false;
    EXPECT_FALSE(store.AddPronouncedUnits(c.syllables, c.tones, 0, 1, UnitAttributes{}, PosTag::Conjunction, &ended, 420));
    EXPECT_EQ(store.Count(), 0);
  }
}

TEST(PronouncedUnits, CutWordsLongerThanAByteCounts) {
  CTextUnitStore store;
  const std::vector<std::int32_t> syllables(600, 5), tones(600, 2);
  bool ended = false;
  // 600 syllables are cut into words of 255, 255 and 90. Index 510 starts the third word.
  ASSERT_TRUE(store.AddPronouncedUnits(syllables, tones, 0, 1, UnitAttributes{}, PosTag::Conjunction, &ended, 420));
  EXPECT_TRUE(ended);
  EXPECT_EQ(store.At(0)->wordLength, 255);
  EXPECT_EQ(store.At(509)->positionInWord, 255);
  EXPECT_EQ(store.At(510)->wordLength, 90);
  EXPECT_EQ(store.At(599)->positionInWord, 90);
}

TEST(PronouncedWord, KeepsWrittenAndSpokenForms) {
  CTextUnitStore store;
  bool ended = true;
  // The 12 shows up as both the unit's break level and its text position. The unit's code is 'a'
  // and it is not double-byte.
  ASSERT_TRUE(store.AddPronouncedWord(u"hello", u"HH AH0 L OW1", 12, UnitAttributes{}, &ended, 0));
  EXPECT_FALSE(ended);
  ASSERT_EQ(store.Count(), 1);
  const TextUnit& u = *store.At(0);
  EXPECT_EQ(u.code, 'a');
  EXPECT_EQ(u.doubleByte, 0);
  EXPECT_EQ(u.breakLevel, 12);
  EXPECT_EQ(u.textPosition, 12);
  EXPECT_EQ(u.textLength, 5);
  EXPECT_STREQ(u.writtenWord, "hello");
  EXPECT_STREQ(u.spokenWord, "HH AH0 L OW1");

  // The 80-character written form is cut to 49 characters. The 26-character spoken form is cut to
  // 48 bytes, which is 24 whole two-byte characters.
  ASSERT_TRUE(store.AddPronouncedWord(std::u16string(80, u'w'), u"中文中文中文中文中文中文中文中文中文中文中文中文中文", 0,
                                      UnitAttributes{}, &ended, 0));
  EXPECT_EQ(std::string(store.At(1)->writtenWord), std::string(49, 'w'));
  EXPECT_EQ(std::string(store.At(1)->spokenWord).size(), 48u);  // never half a character
}

// Code 73 reads 1,234 in hundreds, code 77 reads an ordinal, and code 78 reads Roman numerals. A
// text that is not a numeral stays as one word.
TEST(PronouncedWord, ReadsEnglishNumbers) {
  struct Case {
    const char16_t* text;
    int code;
    const char* words;
  } cases[] = {
      {u"1,234", 73, "[twelve][hundred][thirty][four]"},
      {u"21", 77, "[twenty][first]"},
      {u"XIV", 78, "[fourteen]"},
      {u"VX", 78, "[VX]"},  // not a numeral: left, spelled out
  };
  for (const Case& c : cases) {
    CTextUnitStore store;
    // A unit placed in front puts the English words at index 1, which Show(store, 1) starts from.
    unittext::Fill(store, "前");
    bool ended = false;
    ASSERT_TRUE(store.AddPronouncedWord(c.text, u"", 4, UnitAttributes{}, &ended, c.code));
    EXPECT_EQ(Show(store, 1), c.words);
    EXPECT_EQ(store.At(1)->textPosition, 4);
  }
}
