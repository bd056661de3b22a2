// The built-in Zhuyin–pinyin pairs and the syllable numbers that table files
// rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "convlib/hpinzyin/pinyin_zhuyin.h"
#include "convlib/wordzyin/syllable_numbers.h"

namespace {

// 418 rows are the 415 Zhuyin syllables plus one extra pinyin spelling each for ㄌㄩ, ㄋㄩ and ㄌㄩㄢ
// (lv/lyu, nv/nyu, lvan/lyuan), which matches the 415 and 418 counts checked further down.
TEST(BuiltinPairs, RowsAndOrder) {
  const auto pairs = BuiltinZhuyinPairs();
  ASSERT_EQ(pairs.size(), 418u);
  EXPECT_EQ(pairs.front().pinyin, u"a");
  EXPECT_EQ(pairs.front().zhuyin, u"ㄚ");
  EXPECT_EQ(pairs.back().pinyin, u"zuo");
  EXPECT_EQ(pairs.back().zhuyin, u"ㄗㄨㄛ");
  // Pinyin order, broken only by lyuan before lyu.
  size_t breaks = 0;
  // Neighbours are compared by UTF-16 code units. lyuan sorts after lyu because lyu is its prefix,
  // so that pair is the one place where the order runs backwards.
  for (size_t i = 1; i < pairs.size(); ++i) {
    if (pairs[i - 1].pinyin > pairs[i].pinyin) {
      ++breaks;
      EXPECT_EQ(pairs[i - 1].pinyin, u"lyuan");
      EXPECT_EQ(pairs[i].pinyin, u"lyu");
    }
  }
  EXPECT_EQ(breaks, 1u);

  struct Row {
    std::u16string_view zhuyin, pinyin;
  };
  // Both spellings of each double-spelled syllable must be present, along with rarer rows such as
  // fiao, fueng and yai.
  const Row present[] = {
      {u"ㄓ", u"zhi"},      {u"ㄦ", u"er"},        {u"ㄐㄩㄥ", u"jiong"}, {u"ㄩㄥ", u"yong"},  {u"ㄨㄥ", u"weng"},
      {u"ㄌㄛ", u"lo"},     {u"ㄧㄛ", u"yo"},      {u"ㄌㄩ", u"lv"},      {u"ㄌㄩ", u"lyu"},   {u"ㄋㄩ", u"nv"},
      {u"ㄋㄩ", u"nyu"},    {u"ㄌㄩㄢ", u"lvan"},  {u"ㄌㄩㄢ", u"lyuan"}, {u"ㄌㄩㄝ", u"lue"}, {u"ㄋㄩㄝ", u"nue"},
      {u"ㄈㄧㄠ", u"fiao"}, {u"ㄈㄨㄥ", u"fueng"}, {u"ㄧㄞ", u"yai"},
  };
  for (const Row& row : present) {
    EXPECT_TRUE(std::any_of(pairs.begin(), pairs.end(), [&](const ZhuyinPair& p) {
      return p.zhuyin == row.zhuyin && p.pinyin == row.pinyin;
    })) << std::string(row.pinyin.begin(), row.pinyin.end());
  }
  EXPECT_TRUE(std::none_of(pairs.begin(), pairs.end(), [](const ZhuyinPair& p) { return p.zhuyin == u"ㄉㄣ"; }));
  std::set<std::u16string_view> pinyin;
  // insert reports false on a repeat, so each pinyin spelling appears once, while a Zhuyin may
  // appear twice.
  for (const auto& p : pairs) EXPECT_TRUE(pinyin.insert(p.pinyin).second);
}

TEST(SyllableNumbers, QuotedNumbers) {
  // Numbers run from 0 to 414, and both lookups are checked so that each listed number and Zhuyin
  // map to each other.
  ASSERT_EQ(syllables::SyllableList().size(), 415u);
  struct Number {
    int number;
    std::u16string_view zhuyin;
  };
  const Number numbers[] = {{0, u"ㄅㄚ"},     {1, u"ㄅㄛ"}, {9, u"ㄅㄧ"},  {115, u"ㄋㄧ"}, {199, u"ㄏㄠ"},
                            {255, u"ㄒㄩㄥ"}, {256, u"ㄓ"}, {378, u"ㄚ"},  {389, u"ㄦ"},   {390, u"ㄧ"},
                            {401, u"ㄨ"},     {410, u"ㄩ"}, {414, u"ㄩㄥ"}};
  for (const Number& n : numbers) {
    EXPECT_EQ(syllables::ZhuyinOfNumber(n.number), n.zhuyin) << n.number;
    EXPECT_EQ(syllables::NumberOfZhuyin(n.zhuyin), n.number);
  }
  // Out-of-range numbers give an empty string, and unknown or tone-marked syllables give -1, so
  // numbers name toneless syllables only.
  EXPECT_EQ(syllables::ZhuyinOfNumber(-1), u"");
  EXPECT_EQ(syllables::ZhuyinOfNumber(415), u"");
  EXPECT_EQ(syllables::NumberOfZhuyin(u"ㄉㄣ"), -1);
  EXPECT_EQ(syllables::NumberOfZhuyin(u"ㄅㄚˇ"), -1);
}

TEST(SyllableNumbers, ExactlyOneOfEachDoubleSpellingAnswers) {
  CPinyinZhuyin engine;
  EXPECT_EQ(engine.ZhuyinTable().GetCount(), 415);
  EXPECT_EQ(engine.PinyinTable().GetCount(), 418);
  // For each of these toneless inputs the engine answers with the v spelling plus digit 1, not the
  // y spelling.
  for (std::u16string_view zhuyin : {u"ㄌㄩ", u"ㄋㄩ", u"ㄌㄩㄢ"}) {
    const std::u16string pinyin = engine.ZhuyinSyllableToPinyin(zhuyin);
    EXPECT_TRUE(pinyin == std::u16string(zhuyin == u"ㄌㄩ"   ? u"lv1"
                                         : zhuyin == u"ㄋㄩ" ? u"nv1"
                                                             : u"lvan1"))
        << std::string(pinyin.begin(), pinyin.end());
  }
}

}  // namespace
