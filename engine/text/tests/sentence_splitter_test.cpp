// The plain text input: where sentences end and where long runs are cut.
// The invariant every cut must keep: read sentence by sentence, each
// character of the text becomes exactly one unit, in order (nothing read
// twice, nothing lost), except characters that have no unit at all.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/text/big5.h"
#include "engine/text/tests/unit_text.h"
#include "engine/text/text_unit_store.h"

using unittext::Show;
using unittext::U16;

namespace {

struct Sentence {
  std::string units;
  bool ended;
  std::int32_t position;
};

Sentence ReadOne(const std::u16string& text, std::int32_t position, std::int32_t offset = 0) {
  CTextUnitStore store;
  bool ended = false, advance = false;
  EXPECT_TRUE(store.AddText(text.data(), &position, static_cast<std::int32_t>(text.size()), offset, UnitAttributes{},
                            &ended, &advance));
  EXPECT_TRUE(advance);
  return {Show(store), ended, position};
}

// Reads the text sentence by sentence from `start`; answers the text index
// of every unit made, in order, and checks each sentence's size.
std::vector<std::int32_t> ReadAll(const std::u16string& text, std::int32_t start = 0) {
  std::vector<std::int32_t> indices;
  std::int32_t position = start;
  int sentences = 0;
  do {
    CTextUnitStore store;
    bool ended = false, advance = false;
    const std::int32_t before = position;
    EXPECT_TRUE(store.AddText(text.data(), &position, static_cast<std::int32_t>(text.size()), 1000, UnitAttributes{},
                              &ended, &advance));
    EXPECT_LE(store.Count(), kSentenceUnitLimit);
    for (int i = 0; i < store.Count(); ++i) indices.push_back(store.At(i)->textPosition - 1000);
    if (position != 0) {
      EXPECT_GT(position, before) << "no progress";
      if (position <= before) break;
    }
    ++sentences;
  } while (position != 0 && sentences < 100000);
  return indices;
}

// Characters that make no unit: control characters and what neither code
// page can hold.
bool HasUnit(char16_t ch) {
  const big5::Big5Char c = big5::ConvertCharacter(big5::ReplaceVariant(ch));
  if (c.bytes == 2) return true;
  return c.b0 >= 0x20 || c.b0 == '\t' || c.b0 == '\r' || c.b0 == '\n';
}

void ExpectEachCharacterOnce(const std::u16string& text, std::int32_t start = 0) {
  const std::vector<std::int32_t> indices = ReadAll(text, start);
  std::size_t k = 0;
  for (std::int32_t j = start; j < static_cast<std::int32_t>(text.size()); ++j) {
    if (!HasUnit(text[static_cast<std::size_t>(j)])) continue;
    ASSERT_LT(k, indices.size()) << "character " << j << " was lost";
    ASSERT_EQ(indices[k], j) << "unit " << k << " stands for the wrong character";
    ++k;
  }
  EXPECT_EQ(k, indices.size()) << "more units than characters: text read twice";
}

std::u16string Repeat(std::u16string_view piece, int times) {
  std::u16string s;
  for (int i = 0; i < times; ++i) s += piece;
  return s;
}

}  // namespace

TEST(SentenceSplitter, EndsSentencesWhereTheTextSays) {
  struct Case {
    const char* text;
    std::int32_t start;
    const char* units;
    bool ended;
    std::int32_t position;
  } cases[] = {
      {"你好。再見", 0, "你好。", true, 3},
      {"你好。再見", 3, "再見", false, 0},
      {"甲乙丙丁戊，己庚", 0, "甲乙丙丁戊，", true, 6},  // a comma in a store of 5 units
      {"甲乙，丙丁戊己庚辛壬。", 0, "甲乙，", true, 3},  // split back at the remembered comma
      {"甲乙，丙丁戊己庚辛壬。", 3, "丙丁戊己庚辛壬。", true, 0},
      {"，開頭", 0, "，", true, 1},  // a leading comma ends at once
      {"Why? Yes", 0, "Why?", true, 4},
      {"a!b;c", 0, "a!", true, 2},
      {"中文.English", 0, "中文.English", false, 0},  // "." ends nothing
      {"ㄅ", 0, "<418/1>", false, 0},
      {"ㄩ好", 0, "<216/1>好", false, 0},
      {"国", 0, "國", false, 0},            // simplified, through GBK
      {"\xe5\x87\xa5", 0, "居", false, 0},  // U+51E5 variant
      {"你\x01好", 0, "你好", false, 0},    // control character: no unit
      {"a\tb\r\nc", 0, "a b  c", false, 0},
      {"你\xf0\x9f\x98\x80好", 0, "你好", false, 0},  // emoji: no unit
  };
  for (const Case& c : cases) {
    const Sentence s = ReadOne(U16(c.text), c.start);
    EXPECT_EQ(s.units, c.units) << c.text << " from " << c.start;
    EXPECT_EQ(s.ended, c.ended) << c.text << " from " << c.start;
    EXPECT_EQ(s.position, c.position) << c.text << " from " << c.start;
  }
}

TEST(SentenceSplitter, CutsLongRunsAtTheRightUnit) {
  const std::u16string han = Repeat(u"中", 60);
  struct Case {
    std::u16string text;
    std::int32_t start;
    int units;
    std::int32_t position;
  } cases[] = {
      {han, 0, 49, 49},                                              // at the last hanzi
      {Repeat(u"中", 30) + u" " + Repeat(u"文", 30), 0, 31, 31},     // at the break, blank kept
      {Repeat(u"中", 45) + u"abcdefgh", 0, 45, 45},                  // at the language switch
      {Repeat(u"x", 60), 0, 49, 49},                                 // nothing to cut at: ends there
      {u"你好。" + han, 3, 49, 52},                                  // a sentence inside its fragment
      {u"你好。" + Repeat(u"中\u0001", 60), 3, 49, 3 + 2 * 49 - 1},  // control characters between
  };
  for (const Case& c : cases) {
    CTextUnitStore store;
    std::int32_t position = c.start;
    bool ended = false, advance = false;
    ASSERT_TRUE(store.AddText(c.text.data(), &position, static_cast<std::int32_t>(c.text.size()), 0, UnitAttributes{},
                              &ended, &advance));
    EXPECT_EQ(store.Count(), c.units) << kv::win32::toUtf8(c.text);
    EXPECT_TRUE(ended);
    EXPECT_EQ(position, c.position) << kv::win32::toUtf8(c.text);
  }
}

TEST(SentenceSplitter, ReadsEveryCharacterOnceWhereverSentencesStart) {
  const std::u16string cases[] = {
      Repeat(u"中", 130),
      u"你好。" + Repeat(u"中", 100),
      Repeat(u"中\u0001文\u0002", 40),
      Repeat(u"中\U0001F600", 60),
      Repeat(u"English中文", 20),
      Repeat(u"甲乙，丙丁戊己庚辛壬。", 8),
      Repeat(u"一二\u0003，三四五六七八九十", 9),
      Repeat(u"word ", 40),
      Repeat(u"12345", 30),
      Repeat(u"ㄅㄆ中a\r\n", 25),
  };
  for (const std::u16string& text : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(text));
    ExpectEachCharacterOnce(text);
    ExpectEachCharacterOnce(text, 7);
  }
}

TEST(SentenceSplitter, SurvivesArbitraryText) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 20; ++round) {
    std::u16string text(2000, u'\0');
    for (char16_t& ch : text) {
      // Mostly the ranges text is made of, with controls and surrogates.
      switch (random() % 6) {
        case 0:
          ch = static_cast<char16_t>(random() % 0x80);
          break;
        case 1:
          ch = static_cast<char16_t>(0x4E00 + random() % 0x5200);
          break;
        case 2:
          ch = static_cast<char16_t>(0xFF00 + random() % 0xF0);
          break;
        case 3:
          ch = static_cast<char16_t>(0x3000 + random() % 0x130);
          break;
        case 4:
          ch = static_cast<char16_t>(0xD800 + random() % 0x800);
          break;
        default:
          ch = static_cast<char16_t>(random() % 0x10000);
          break;
      }
    }
    ExpectEachCharacterOnce(text, static_cast<std::int32_t>(random() % 100));
  }
}

TEST(SentenceSplitter, ReadsALongSentenceWithoutPunctuation) {
  const std::u16string text = Repeat(u"長", 10000);
  ExpectEachCharacterOnce(text);
}

TEST(SentenceSplitter, RefusesBadArguments) {
  CTextUnitStore store;
  const std::u16string text = u"abc";
  bool ended = false, advance = false;
  std::int32_t position = 3;
  EXPECT_FALSE(store.AddText(text.data(), &position, 3, 0, UnitAttributes{}, &ended, &advance));
  position = -1;
  EXPECT_FALSE(store.AddText(text.data(), &position, 3, 0, UnitAttributes{}, &ended, &advance));
  position = 0;
  EXPECT_FALSE(store.AddText(nullptr, &position, 3, 0, UnitAttributes{}, &ended, &advance));
  EXPECT_FALSE(store.AddText(text.data(), nullptr, 3, 0, UnitAttributes{}, &ended, &advance));
  EXPECT_EQ(store.Count(), 0);
}

TEST(SentenceSplitter, UnitsCarryPositionAndAttributes) {
  CTextUnitStore store;
  UnitAttributes attributes{};
  attributes.emphasis = 4;
  const std::u16string text = u"ab";
  std::int32_t position = 1;
  bool ended, advance;
  ASSERT_TRUE(store.AddText(text.data(), &position, 2, 40, attributes, &ended, &advance));
  ASSERT_EQ(store.Count(), 1);
  EXPECT_EQ(store.At(0)->textPosition, 41);
  EXPECT_EQ(store.At(0)->textLength, 1);
  EXPECT_EQ(store.At(0)->attributes.emphasis, 4);
  EXPECT_EQ(store.At(0)->firstMarkup, -1);
}
