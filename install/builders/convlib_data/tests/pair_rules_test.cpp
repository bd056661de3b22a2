// The rules that make the built-in Zhuyin–pinyin pairs from Unihan's
// readings: pinyin syllables with tone marks, the pinyin-to-Zhuyin rules,
// and the generated table, which must be what the library carries, byte for
// byte on every run.
#include <gtest/gtest.h>

#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "convlib/tests/convlib_fixture.h"
#include "install/builders/convlib_data/zhuyin_pair_rules.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"

namespace {

using namespace convlibdata;

// The ".bz2" extension makes ReadUnihanReadings decompress this file through bzcat. The parse test
// and the generator tool both read it.
const char kUnihan[] = "/usr/share/unicode/Unihan_Readings.txt.bz2";

// Accepted cases cover precomposed marks, ü written as v, and a combining grave after m ("m̀"
// gives "m", tone 4). With no mark the tone is 5. "lüè" reads l, then ü as v with no tone, then è
// as e with tone 4, giving "lve" and 4. Rejected cases are ê, the digit in "ni3" and the empty
// string.
TEST(PairRules, ReadsTonedSyllables) {
  struct Case {
    const char* text;
    bool ok;
    const char* letters;
    int tone;
  };
  const Case cases[] = {{"nǐ", true, "ni", 3},   {"hǎo", true, "hao", 3}, {"lǜ", true, "lv", 4},
                        {"lüè", true, "lve", 4}, {"ma", true, "ma", 5},   {"zhuāng", true, "zhuang", 1},
                        {"m̀", true, "m", 4},     {"ê̄", false, "", 0},     {"", false, "", 0},
                        {"ni3", false, "", 0},   {"nü", true, "nv", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    PinyinSyllable s;
    // A mismatch on acceptance stops the case, so the fields are compared only for accepted
    // syllables.
    ASSERT_EQ(ParsePinyinSyllable(c.text, s), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(s.letters, c.letters);
    EXPECT_EQ(s.tone, c.tone);
  }
}

// "zhi", "si" and "ri" give bare initials, and u after j, q and x is read as ü. "wong" has no
// Zhuyin while "weng" has. Interjections such as m, hm and ng are refused, as are forms that are
// not syllables, like "ja", "ber" and "i".
TEST(PairRules, ConvertsPinyinToZhuyin) {
  struct Case {
    const char* pinyin;
    std::u16string_view zhuyin;  // empty: no Zhuyin
  };
  const Case cases[] = {{"zhi", u"ㄓ"},       {"si", u"ㄙ"},        {"ri", u"ㄖ"},      {"ju", u"ㄐㄩ"},
                        {"quan", u"ㄑㄩㄢ"},  {"xiong", u"ㄒㄩㄥ"}, {"lv", u"ㄌㄩ"},    {"lve", u"ㄌㄩㄝ"},
                        {"nvan", u"ㄋㄩㄢ"},  {"yi", u"ㄧ"},        {"you", u"ㄧㄡ"},   {"yong", u"ㄩㄥ"},
                        {"yuan", u"ㄩㄢ"},    {"wu", u"ㄨ"},        {"weng", u"ㄨㄥ"},  {"wong", u""},
                        {"er", u"ㄦ"},        {"e", u"ㄜ"},         {"ou", u"ㄡ"},      {"dong", u"ㄉㄨㄥ"},
                        {"gui", u"ㄍㄨㄟ"},   {"liu", u"ㄌㄧㄡ"},   {"lun", u"ㄌㄨㄣ"}, {"bo", u"ㄅㄛ"},
                        {"fueng", u"ㄈㄨㄥ"}, {"m", u""},           {"hm", u""},        {"ng", u""},
                        {"ja", u""},          {"ong", u""},         {"ber", u""},       {"i", u""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pinyin);
    const auto zhuyin = ZhuyinOfPinyin(c.pinyin);
    // Checking has_value as well keeps an empty Zhuyin result from passing as "none".
    EXPECT_EQ(zhuyin.value_or(u""), c.zhuyin);
    EXPECT_EQ(zhuyin.has_value(), !c.zhuyin.empty());
  }
}

// The comment line and the kDefinition line are skipped. Only kMandarin and kHanyuPinlu values are
// stored.
TEST(PairRules, ParsesUnihanLines) {
  UnihanReadings readings;
  std::string error;
  ASSERT_TRUE(
      ParseUnihanReadings("# comment\n"
                          "U+4F60\tkMandarin\tnǐ\n"
                          "U+3A85\tkMandarin\tgèng gēng\n"
                          "U+597D\tkHanyuPinlu\thǎo(6060) hào(142)\n"
                          "U+597D\tkDefinition\tgood\n",
                          readings, &error))
      << error;
  EXPECT_EQ(readings.mandarin[0x4F60], (std::vector<PinyinSyllable>{{"ni", 3}}));
  // Two values: the Taiwan reading (the second) comes first.
  EXPECT_EQ(readings.mandarin[0x3A85], (std::vector<PinyinSyllable>{{"geng", 1}, {"geng", 4}}));
  // kHanyuPinlu values keep their order and counts: hào's count is 142.
  ASSERT_EQ(readings.pinlu[0x597D].size(), 2u);
  EXPECT_EQ(readings.pinlu[0x597D][1].second, 142);
  EXPECT_FALSE(ParseUnihanReadings("U+597D\tkHanyuPinlu\thǎo\n", readings, &error));
  EXPECT_NE(error.find("line 1"), std::string::npos);
  // "U+ZZ" is shorter than a code point allows, so it fails as a bad code point.
  EXPECT_FALSE(ParseUnihanReadings("U+ZZ\tkMandarin\tnǐ\n", readings, &error));
}

// The pairs are made from the real Unihan file, checked, and compared one by one with the
// library's built-in pairs, after their UTF-8 pinyin is converted to UTF-16.
TEST(PairRules, GeneratedTableIsTheLibrarysAndTheSameEveryRun) {
  UnihanReadings readings;
  std::string error;
  ASSERT_TRUE(ReadUnihanReadings(kUnihan, readings, &error)) << error;
  const auto pairs = MakeZhuyinPairs(SyllableInventory(readings));
  ASSERT_TRUE(CheckZhuyinPairs(pairs, &error)) << error;
  const auto builtin = BuiltinZhuyinPairs();
  ASSERT_EQ(pairs.size(), builtin.size());
  for (size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].zhuyin, builtin[i].zhuyin);
    EXPECT_EQ(kv::win32::fromUtf8(pairs[i].pinyin), builtin[i].pinyin);
  }

  // The generator writes the same bytes twice.
  const std::string root = kvtest::machineRoot();
  // The generator tool runs twice with the same input, writing under the test's root.
  for (const char* name : {"/one.inc", "/two.inc"}) {
    const auto run = convlibtest::tool("gen_zhuyin_pairs", {"--unihan", kUnihan, "--out", root + name});
    ASSERT_EQ(run.status, 0) << run.err;
  }
  const std::string one = convlibtest::readBytes(root + "/one.inc");
  EXPECT_EQ(one, convlibtest::readBytes(root + "/two.inc"));
  // The output must contain ㄌㄩㄢ "lyuan" followed directly by ㄌㄩ "lyu". This shows that ü after l
  // is written "yu", and fixes that order.
  EXPECT_NE(one.find("{u\"ㄌㄩㄢ\", u\"lyuan\"},\n{u\"ㄌㄩ\", u\"lyu\"},"), std::string::npos);
}

// An inventory of two syllables makes far fewer pairs than the 418 that CheckZhuyinPairs expects,
// so the error reports the count.
TEST(PairRules, CheckNamesTheFirstDifference) {
  std::vector<ZhuyinPinyinPair> pairs = MakeZhuyinPairs({"a", "ba"});
  std::string error;
  EXPECT_FALSE(CheckZhuyinPairs(pairs, &error));
  EXPECT_NE(error.find("not 418"), std::string::npos) << error;
}

}  // namespace
