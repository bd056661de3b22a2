// Pause classes of the marks of analysed sentences, written as words with
// their tags; marks are decided in order, as the analysis does.
#include "engine/text/pause_classes.h"

#include <gtest/gtest.h>

#include "engine/text/chinese_analysis.h"
#include "engine/text/tests/chinese_fixture.h"
#include "platform/win32/codepage.h"

namespace {

using zh::R;

// A word and its tag; a mark (any non-Chinese text) is one unit per character.
struct W {
  const char16_t* text;
  // Marks need no tag, so it defaults to 0.
  int tag = 0;
};

// Chinese units carry the word's tag in breakLevel, with the word length and a 1-based position in
// the word. Every other character gets kNonChineseTone and break level '1' as a one-character
// word; ChoosePauseClass later overwrites a mark's break level with its class.
CTextUnitStore Marked(const std::vector<W>& words) {
  CTextUnitStore store;
  UnitAttributes attributes{};
  for (const W& w : words) {
    const std::u16string_view text(w.text);
    for (std::size_t i = 0; i < text.size(); ++i) {
      // store.Count() as the text position numbers the units 0, 1, 2 ... in order.
      TextUnit unit = MakeTextUnit(attributes, store.Count());
      unit.code = zh::C(text[i]);
      unit.doubleByte = unit.code > 0xFF ? 1 : 0;
      // Called after code and doubleByte are set, because it decides from them whether the unit is
      // Chinese.
      if (IsChineseUnit(unit)) {
        unit.tone = 1;
        unit.breakLevel = static_cast<BYTE>(w.tag);
        unit.wordLength = static_cast<std::uint8_t>(text.size());
        unit.positionInWord = static_cast<std::uint8_t>(i + 1);
      } else {
        unit.tone = kNonChineseTone;
        unit.breakLevel = '1';
        unit.wordLength = 1;
        unit.positionInWord = 1;
      }
      store.Append(unit);
    }
  }
  return store;
}

class PauseClassesTest : public ::testing::Test {
 protected:
  // The dictionary is built once and shared by every test in the suite, and TearDownTestSuite
  // unloads it after the last one.
  static void SetUpTestSuite() {
    zh::FixtureDictionary d;
    // 父母 and 中學 are the dictionary words the enumeration-comma cases look up.
    d.Word(u"父母", {R(u"ㄈㄨ", 4), R(u"ㄇㄨ", 3)}, {2});
    d.Word(u"中學", {R(u"ㄓㄨㄥ", 1), R(u"ㄒㄩㄝ", 2)}, {2});
    d.Load(dictionary_);
  }
  static void TearDownTestSuite() { dictionary_.Unload(); }

  // The classes of the sentence's marks, in order.
  static std::string Classes(const std::vector<W>& words) {
    CTextUnitStore store = Marked(words);
    std::string classes;
    // Marks are decided in ascending order, so a later mark sees the class already written into an
    // earlier one, as the "earlier class seen" case needs.
    for (int j = 0; j < store.Count(); ++j) {
      if (store.Units()[j].tone != kNonChineseTone) continue;
      ChoosePauseClass(store.Units(), j, dictionary_);
      // The class is stored as a digit character in breakLevel, so it can be appended straight to
      // the string.
      classes += static_cast<char>(store.Units()[j].breakLevel);
    }
    return classes;
  }

  static CChineseDictionary dictionary_;
};

CChineseDictionary PauseClassesTest::dictionary_;

struct Case {
  std::vector<W> words;
  std::string classes;
  const char* what;
};

void CheckAll(const std::vector<Case>& cases, std::string (*classes)(const std::vector<W>&)) {
  for (const Case& c : cases) EXPECT_EQ(classes(c.words), c.classes) << c.what;
}

// The full stop and semicolon give 5, and the colon and dash give 4. A question mark gives 4 after
// three characters and 5 after seven; an exclamation mark gives 3, 4 after tag 13, and 5 after
// four characters. A blank or letter gives 3, and parentheses give 1 and 2.
TEST_F(PauseClassesTest, ClassesByMark) {
  CheckAll(
      {
          {{{u"你好", 5}, {u"。"}}, "5", "full stop"},
          {{{u"你好", 5}, {u"；"}}, "5", "semicolon"},
          {{{u"你好", 5}, {u"："}}, "4", "colon"},
          {{{u"你好", 5}, {u"－"}}, "4", "dash"},
          {{{u"你好", 5}, {u"嗎", 30}, {u"？"}}, "4", "question after three characters"},
          {{{u"一二三", 1}, {u"四五六", 2}, {u"七", 3}, {u"？"}}, "5", "question after seven"},
          {{{u"你好", 5}, {u"！"}}, "3", "short exclamation"},
          {{{u"你好", 13}, {u"！"}}, "4", "exclamation after an interjection"},
          {{{u"一二三四", 1}, {u"！"}}, "5", "long exclamation"},
          {{{u"你好", 5}, {u" "}, {u"好", 9}}, "3", "blank"},
          {{{u"你好", 5}, {u"a"}}, "3", "letter"},
          {{{u"（"}, {u"你好", 5}, {u"）"}}, "12", "parentheses"},
      },
      Classes);
}

// Both quotation marks get the same class, growing with the quoted length: 1 for two characters, 3
// for seven, 4 for ten. A quotation mark that is never closed or never opened gives 1.
TEST_F(PauseClassesTest, QuotationMarksByLength) {
  CheckAll(
      {
          {{{u"「"}, {u"你好", 5}, {u"」"}}, "11", "short quotation"},
          {{{u"「"}, {u"一二三四五", 1}, {u"六七八九十", 1}, {u"」"}}, "44", "ten characters"},
          {{{u"「"}, {u"一二三四五", 1}, {u"六七", 1}, {u"」"}}, "33", "seven characters"},
          {{{u"「"}, {u"你好", 5}}, "1", "never closed"},
          {{{u"你好", 5}, {u"」"}}, "1", "never opened"},
      },
      Classes);
}

// A comma after a short phrase gives 3 and after nine characters gives 4, unless the phrases on
// both sides carry the same tags in order (7, 8, 9 on each side), which brings it back to 3.
TEST_F(PauseClassesTest, CommaByPhraseLengthAndParallels) {
  CheckAll(
      {
          {{{u"你好", 5}, {u"，"}, {u"我們", 30}}, "3", "short phrase at the start"},
          {{{u"一二三", 1}, {u"四五六", 2}, {u"七八九", 3}, {u"，"}, {u"你好", 4}, {u"我們", 6}},
           "4",
           "nine characters before"},
          {{{u"一二三", 7}, {u"四五六", 8}, {u"七八九", 9}, {u"，"}, {u"甲乙丙", 7}, {u"丁戊己", 8}, {u"庚辛壬", 9}},
           "3",
           "parallel phrases"},
          {{{u"一二三", 7}, {u"四五六", 8}, {u"七八九", 9}, {u"，"}, {u"甲乙丙", 7}, {u"丁戊己", 8}, {u"庚辛壬", 10}},
           "4",
           "phrases that differ"},
          // The full stop's class, decided first, makes the comma start a phrase.
          {{{u"你好", 5}, {u"。"}, {u"我", 30}, {u"，"}, {u"一二三", 1}, {u"四五六", 2}, {u"七八九", 3}},
           "53",
           "earlier class seen"},
      },
      Classes);
}

// An enumeration comma gives 1 between a position pair, between a dictionary word's characters
// with the same tag class, before a dictionary word's tail, and between numerals before a measure;
// otherwise it gives 3. A point gives 2 only when both sides carry tag 15.
TEST_F(PauseClassesTest, EnumerationCommaAndPoint) {
  CheckAll(
      {
          {{{u"東", 20}, {u"、"}, {u"西", 20}}, "1", "position pair"},
          {{{u"上", 20}, {u"、"}, {u"下", 20}}, "1", "position pair"},
          {{{u"東", 20}, {u"、"}, {u"下", 20}}, "3", "not a pair"},
          {{{u"父", 2}, {u"、"}, {u"母", 3}}, "1", "a dictionary word, same tag class"},
          {{{u"父", 2}, {u"、"}, {u"母", 30}}, "3", "a dictionary word, other tag classes"},
          {{{u"中", 20}, {u"、"}, {u"小學", 30}}, "1", "中、小學"},
          {{{u"三", 23}, {u"、"}, {u"四", 23}, {u"個", 24}}, "1", "numerals before a measure"},
          {{{u"一二", 15}, {u"．"}, {u"五", 15}}, "2", "point between digits"},
          {{{u"一二", 15}, {u"．"}, {u"五", 23}}, "4", "point elsewhere"},
      },
      Classes);
}

TEST_F(PauseClassesTest, TagClasses) {
  // The pairs map tag numbers to classes at the edges listed, including 28 to 8 with 29 to 7, and
  // 255 to 9.
  const std::pair<int, int> cases[] = {{0, 0},  {1, 1},  {4, 1},  {5, 2},  {11, 2}, {12, 3}, {13, 4}, {14, 5},
                                       {26, 5}, {27, 6}, {28, 8}, {29, 7}, {30, 8}, {45, 8}, {46, 9}, {255, 9}};
  for (const auto& [tag, tagClass] : cases) EXPECT_EQ(TagClass(TagOfNumber(static_cast<std::uint8_t>(tag))), tagClass) << tag;
}

TEST_F(PauseClassesTest, MarksAtTheEdgesReadNothingOutside) {
  // Marks only, first and last: every neighbour and word look-up is at an
  // edge.
  EXPECT_EQ(Classes({{u"，"}}), "3");
  EXPECT_EQ(Classes({{u"、"}}), "3");
  EXPECT_EQ(Classes({{u"）"}, {u"（"}}), "12");
  // With only marks present, the enumeration comma and the comma both come back 3, and the
  // parentheses keep 1 and 2 even out of order.
  EXPECT_EQ(Classes({{u"、"}, {u"、"}, {u"，"}}), "333");
}

}  // namespace
