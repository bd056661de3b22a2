/*
 * Tests CEnglishLexicon::ProcessEnglishWords on units shaped like the normaliser's output, one per
 * character. The fixture attaches the lexicon and alphabet images from englishtest before each
 * test. Run copies the units, runs the pass on the copy, and Render sets the copy against the
 * original to print, for each unit, a whole word with its pronunciation, a spelled letter, a
 * character turned into punctuation, or nothing. Cases cover the article a, hyphens and
 * apostrophes, unknown and overlong words, broken lexicon data, units that already hold a word,
 * and bookmarks.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/english_lexicon.h"
#include "engine/text/tests/english_fixture.h"

namespace {

// Units as the normaliser leaves them: one per character; a character above
// U+00FF stands for a Chinese character (double-byte, code A4A4). `spell`
// marks with 's' the units whose fragment asked for spelling.
std::vector<TextUnit> Units(std::u16string_view text, std::string_view spell = {}) {
  std::vector<TextUnit> units;
  for (std::size_t i = 0; i < text.size(); ++i) {
    TextUnit u;
    // Zeroing clears the fixed word arrays too, so Render sees an empty written word on every unit
    // the pass did not fill.
    std::memset(&u, 0, sizeof u);
    u.type = UnitType::Text;
    u.textPosition = static_cast<std::int32_t>(i);
    u.textLength = 1;
    u.firstMarkup = -1;
    u.doubleByte = text[i] > 0xFF ? 1 : 0;
    u.code = text[i] > 0xFF ? 0xA4A4 : text[i];
    // A spell string shorter than the text flags only its own positions: "daybook" with "sss"
    // flags d, a and y, leaving "book" to be read as a word.
    if (i < spell.size() && spell[i] == 's') u.attributes.flags |= kAttrSpellOut;
    units.push_back(u);
  }
  return units;
}

// What the pass did to each unit, joined by "|": "W word=pronunciation" for
// a word stored on its first unit, "S letter=name" for a spelled letter, "#"
// for a character turned into punctuation, "" for a unit left alone.
std::string Render(const std::vector<TextUnit>& before, const std::vector<TextUnit>& after) {
  std::string out;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (i > 0) out += "|";
    const TextUnit& u = after[i];
    // Tested first, so a character the pass made double-byte prints as punctuation even if it also
    // holds a word.
    if (u.doubleByte && !before[i].doubleByte) {
      out += "#";
    } else if (u.writtenWord[0]) {
      out += u.wordGroup ? "S " : "W ";
      out += u.writtenWord;
      out += "=";
      out += u.spokenWord;
    } else if (u.wordGroup) {
      out += "G";  // never expected: a group flag without a letter
    }
  }
  return out;
}

class EnglishWordPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string problem;
    // Asserting here stops the test at once and prints the problem text if the images do not
    // attach.
    ASSERT_TRUE(lexicon.Attach(lexiconBytes, alphabetBytes, &problem)) << problem;
  }
  std::string Run(std::u16string_view text, std::string_view spell = {}) {
    const std::vector<TextUnit> before = Units(text, spell);
    std::vector<TextUnit> after = before;
    // The pass reports success for every input used with this helper.
    EXPECT_TRUE(lexicon.ProcessEnglishWords(after));
    return Render(before, after);
  }
  std::vector<BYTE> lexiconBytes = englishtest::LexiconImage();
  std::vector<BYTE> alphabetBytes = englishtest::AlphabetImage();
  CEnglishLexicon lexicon;
};

struct Case {
  const char* what;
  std::u16string text;
  std::string spell;
  std::string expected;
};

// "a" reads as the article AX0 only when blanks and then a word follow, whether or not that word
// is in the lexicon. Before a full stop, a digit, a Chinese character, the end of the text or
// trailing blanks, or under the spell-out flag, it is the letter named EY1.
TEST_F(EnglishWordPassTest, ArticleAIsReadBeforeAWordAndSpelledElsewhere) {
  const Case cases[] = {
      {"before a word", u"a book", "", "W a=AX0||W book=bUH1k|||"},
      {"upper case, two blanks", u"A  Book", "", "W a=AX0|||W book=bUH1k|||"},
      {"before an unknown word", u"a qz", "", "W a=AX0||S q=kyUW1|S z=zIY1"},
      {"before a full stop", u"a.", "", "S a=EY1|#"},
      {"ending the text", u"a", "", "S a=EY1"},
      {"blanks, then the end", u"a  ", "", "S a=EY1||"},
      {"before a digit", u"a 3", "", "S a=EY1||#"},
      {"before a Chinese character", u"a \u4e2d", "", "S a=EY1||"},
      {"with the spell-out flag", u"a book", "s", "S a=EY1||W book=bUH1k|||"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text, c.spell), c.expected) << c.what;
}

// An apostrophe keeps a lexicon word whole, lower-cased in the written form. A hyphen becomes
// punctuation and each piece is read alone, so the piece "a" there is spelled as a letter, and
// repeated or trailing hyphens each become a mark.
TEST_F(EnglishWordPassTest, JoiningCharactersKeepKnownWordsWholeAndSplitOthers) {
  const Case cases[] = {
      {"apostrophe word in the lexicon", u"don't", "", "W don't=dOW1nt||||"},
      {"upper-case apostrophe word", u"DON'T", "", "W don't=dOW1nt||||"},
      {"hyphenated word split", u"x-ray", "", "W x=EH1ks|#|W ray=rEY1||"},
      {"piece a is spelled, unknown piece spelled", u"well-a-qz", "",
       "W well=wEH1l||||#|S a=EY1|#|S q=kyUW1|S z=zIY1"},
      {"doubled and trailing hyphens", u"day--", "", "W day=dEY1|||#|#"},
      {"a lone hyphen", u"-", "", "#"},
      {"a lone apostrophe between words", u"book ' day", "", "W book=bUH1k|||||#||W day=dEY1||"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text, c.spell), c.expected) << c.what;
}

// A word missing from the lexicon, and each single letter, is spelled with alphabet names. A
// digit, a comma or the spell-out flag ending ends a word, and a Chinese character next to letters
// is left untouched.
TEST_F(EnglishWordPassTest, UnknownWordsAndLettersAreSpelledLetterByLetter) {
  const Case cases[] = {
      {"known word, upper case", u"HELLO", "", "W hello=hEH1lOW0||||"},
      {"unknown word", u"Qzb", "", "S q=kyUW1|S z=zIY1|S b=bIY1"},
      {"single letter", u"b", "", "S b=bIY1"},
      {"spell-out flag on a known word", u"day", "sss", "S d=dIY1|S a=EY1|S y=wAY1"},
      {"spell-out flag ends a word", u"daybook", "sss", "S d=dIY1|S a=EY1|S y=wAY1|W book=bUH1k|||"},
      {"spelled word with a hyphen", u"b-q", "sss", "S b=bIY1|#|S q=kyUW1"},
      {"digit then letter", u"3d", "", "#|S d=dIY1"},
      {"letters around a digit", u"ab3cd", "", "S a=EY1|S b=bIY1|#|S c=sIY1|S d=dIY1"},
      {"punctuation ends a word", u"hello,book", "", "W hello=hEH1lOW0|||||#|W book=bUH1k|||"},
      {"Chinese characters around", u"\u4e2dhello\u6587", "", "|W hello=hEH1lOW0|||||"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.text, c.spell), c.expected) << c.what;
}

TEST_F(EnglishWordPassTest, WordTooLongForTheUnitIsSpelled) {
  // 50 letters: no unit field holds the word, so it is read letter by letter.
  const std::u16string text(50, u'q');
  std::string expected;
  // The first entry has no separator; each later one is preceded by "|".
  for (int i = 0; i < 50; ++i) expected += i ? "|S q=kyUW1" : "S q=kyUW1";
  EXPECT_EQ(Run(text), expected);
}

// The entry for "zz" cannot be turned into phones, so those letters are spelled, while "book" from
// the same image is still read as a word.
TEST(EnglishWordPassBadDataTest, UndecodablePronunciationIsSpelled) {
  // "zz" carries the phone byte 0xD0, which is no phone code.
  const std::vector<BYTE> lexiconBytes{2, 0, 0, 0, 'b', 'o', 'o', 'k', 0x80 + 18, 0x80 + 59, 0x80 + 41,
                                       'z', 'z', 0xD0};
  const std::vector<BYTE> alphabetBytes = englishtest::AlphabetImage();
  CEnglishLexicon lexicon;
  std::string problem;
  ASSERT_TRUE(lexicon.Attach(lexiconBytes, alphabetBytes, &problem)) << problem;
  const std::vector<TextUnit> before = Units(u"zz-book");
  std::vector<TextUnit> after = before;
  lexicon.ProcessEnglishWords(after);
  EXPECT_EQ(Render(before, after), "S z=zIY1|S z=zIY1|#|W book=bUH1k|||");
}

// An alphabet with only b: q is still marked as a spelled letter, but its name stays empty.
TEST(EnglishWordPassBadDataTest, WithoutAnAlphabetEntryALetterKeepsAnEmptyName) {
  const std::vector<BYTE> lexiconBytes = englishtest::LexiconImage();
  const std::vector<BYTE> alphabetBytes = englishtest::Image({{"b", "b IY1"}});
  CEnglishLexicon lexicon;
  std::string problem;
  ASSERT_TRUE(lexicon.Attach(lexiconBytes, alphabetBytes, &problem)) << problem;
  const std::vector<TextUnit> before = Units(u"qb");
  std::vector<TextUnit> after = before;
  lexicon.ProcessEnglishWords(after);
  EXPECT_EQ(Render(before, after), "S q=|S b=bIY1");
}

// A word given whole in one unit (code 'a', its written form set): ePron
// gives it a form for speech, a number reading only the written word.
TextUnit WordUnit(const char* written, const char* spoken) {
  TextUnit u = Units(u"a")[0];
  // strcpy needs the word and its terminator to fit the unit's arrays; every word passed here is
  // short.
  std::strcpy(u.writtenWord, written);
  std::strcpy(u.spokenWord, spoken);
  return u;
}

// An ePron form is kept. An empty spoken form is filled from the lexicon, found without regard to
// case ("Day") while the written form keeps its case; a word not found ("qqq") stays empty rather
// than being spelled. A letter or an article before a word unit is read as it would be before a
// typed word.
TEST_F(EnglishWordPassTest, WordsGivenWholeKeepOrTakeTheirPronunciation) {
  struct WordCase {
    const char* what;
    std::vector<TextUnit> units;
    std::string expected;
  } cases[] = {
      {"ePron word keeps its form, then an article", {WordUnit("hello", "hAX0lOW1"), Units(u" ")[0], Units(u"a")[0]},
       "W hello=hAX0lOW1||S a=EY1"},
      {"number words take their lexicon entries",
       {WordUnit("Day", ""), WordUnit("zebra", ""), WordUnit("qqq", "")},
       "W Day=dEY1|W zebra=zIY1brAX0|W qqq="},
      {"a letter before a word unit is a word of its own", {Units(u"b")[0], WordUnit("book", "")},
       "S b=bIY1|W book=bUH1k"},
      {"the article before a word unit", {Units(u"a")[0], Units(u" ")[0], WordUnit("book", "")},
       "W a=AX0||W book=bUH1k"},
  };
  // Not const, because the pass rewrites each case's units in place.
  for (WordCase& c : cases) {
    const std::vector<TextUnit> before = c.units;
    lexicon.ProcessEnglishWords(c.units);
    EXPECT_EQ(Render(before, c.units), c.expected) << c.what;
  }
}

// A bookmark carrying the placeholder code gets no word and is not turned into punctuation, and
// the word after it is still found.
TEST_F(EnglishWordPassTest, LeavesBookmarkUnitsAlone) {
  std::vector<TextUnit> units = Units(u"?book");
  units[0].type = UnitType::Bookmark;
  units[0].code = kPlaceholderCode;
  const std::vector<TextUnit> before = units;
  lexicon.ProcessEnglishWords(units);
  EXPECT_EQ(Render(before, units), "|W book=bUH1k|||");
  EXPECT_EQ(units[0].doubleByte, 0);
}

}  // namespace
