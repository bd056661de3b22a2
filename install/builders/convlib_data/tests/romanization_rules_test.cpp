// The romanization rules: syllables of each kind of initial and final in the
// four systems, the ü spellings of Hanyu pinyin, and the generated rows,
// which must be what the library carries.
#include "install/builders/convlib_data/romanization_rules.h"

#include <gtest/gtest.h>

#include "convlib/hpintpin/builtin_romanization_table.h"
#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "platform/win32/codepage.h"

namespace {

using namespace convlibdata;

// Each case holds all five fields, so operator== checks the Hanyu spelling too. Examples are
// "quan", which becomes "ch'uan" in Wade-Giles, and "meng", which becomes "mong" in Tongyong.
TEST(RomanizationRules, SpellsEachKindOfSyllable) {
  const Romanization cases[] = {
      {"ge", "ge", "ge", "ko", "ge"},  // Wade-Giles o after k, k', h
      {"ke", "ke", "ke", "k'o", "ke"},
      {"guo", "guo", "guo", "kuo", "gwo"},  // uo kept after k ...
      {"duo", "duo", "duo", "to", "dwo"},   // ... and o elsewhere
      {"shuo", "shuo", "shuo", "shuo", "shwo"},
      {"gui", "guei", "guei", "kuei", "gwei"},  // uei in full
      {"hui", "huei", "huei", "hui", "hwei"},
      {"dun", "dun", "duen", "tun", "dwun"},
      {"liu", "liou", "liou", "liu", "lyou"},
      {"xue", "syue", "shiue", "hsueh", "sywe"},
      {"quan", "cyuan", "chiuan", "ch'uan", "chywan"},
      {"yuan", "yuan", "yuan", "yuan", "ywan"},
      {"xiong", "syong", "shiung", "hsiung", "syung"},
      {"zhong", "jhong", "jung", "chung", "jung"},
      {"meng", "mong", "meng", "meng", "meng"},  // Tongyong ong after labials
      {"you", "you", "you", "yu", "you"},
      {"ye", "ye", "ye", "yeh", "ye"},
      {"bian", "bian", "bian", "pien", "byan"},
      {"hao", "hao", "hau", "hao", "hau"},
      {"cong", "cong", "tsung", "ts'ung", "tsung"},
      {"zei", "zei", "tzei", "tsei", "dzei"},
      {"lue", "lyue", "liue", "lueh", "lywe"},  // the pairs' spelling of lüe
  };
  for (const Romanization& c : cases) {
    SCOPED_TRACE(c.hanyu);
    const std::optional<Romanization> r = Romanize(c.hanyu);
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, c);
  }
  // Spellings that are not syllables are refused, and so is "ba1", because Romanize takes toneless
  // spellings only.
  for (const char* unknown : {"", "zhv", "jo", "ong", "i", "xyz", "ba1"}) EXPECT_FALSE(Romanize(unknown)) << unknown;
}

// MakeRomanizationRows builds on these pairs, so each of their UTF-16 pinyin spellings, converted
// to UTF-8, must romanize.
TEST(RomanizationRules, EveryPairSyllableHasSpellings) {
  for (const ZhuyinPair& pair : BuiltinZhuyinPairs()) {
    const std::string pinyin = kv::win32::toUtf8(pair.pinyin);
    EXPECT_TRUE(Romanize(pinyin)) << pinyin;
  }
}

// The input may use any of the three ü spellings. "nyu" becomes "nv", and "lue" is read as ü-e,
// giving "lve", "lyue" and "lue". "lu" is read as plain u, and "ju" is unchanged because only l
// and n are affected.
TEST(RomanizationRules, HanyuSpellingsOfUmlaut) {
  struct Case {
    const char* in;
    const char* v;
    const char* yu;
    const char* u;
  } cases[] = {{"lv", "lv", "lyu", "lu"},          {"nyu", "nv", "nyu", "nu"}, {"lue", "lve", "lyue", "lue"},
               {"lyuan", "lvan", "lyuan", "luan"}, {"ju", "ju", "ju", "ju"},   {"lu", "lu", "lu", "lu"}};
  for (const Case& c : cases) {
    EXPECT_EQ(HanyuWithUmlaut(c.in, UmlautSpelling::V), c.v);
    EXPECT_EQ(HanyuWithUmlaut(c.in, UmlautSpelling::Yu), c.yu);
    EXPECT_EQ(HanyuWithUmlaut(c.in, UmlautSpelling::U), c.u);
  }
}

// The rows are checked first, and the size is asserted before indexing. After that, only the Hanyu
// and Wade-Giles fields are compared with the library's table.
TEST(RomanizationRules, LibraryCarriesTheGeneratedRows) {
  std::vector<ZhuyinPinyinPair> pairs;
  for (const ZhuyinPair& p : BuiltinZhuyinPairs())
    pairs.push_back({std::u16string(p.zhuyin), kv::win32::toUtf8(p.pinyin)});
  const std::vector<Romanization> rows = MakeRomanizationRows(pairs);
  std::string error;
  EXPECT_TRUE(CheckRomanizationRows(rows, &error)) << error;
  const auto builtin = BuiltinRomanizationTable();
  ASSERT_EQ(rows.size(), builtin.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].hanyu, kv::win32::toUtf8(builtin[i].hanyu));
    EXPECT_EQ(rows[i].wadeGiles, kv::win32::toUtf8(builtin[i].wadeGiles));
  }
}

}  // namespace
