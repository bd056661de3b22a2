/*
 * Tests the English lexicon builder at three levels: mapping Festival phone names with stress onto
 * engine phone names, choosing one pronunciation per word for the lexicon and alphabet lists from
 * dictionary, addenda and overrides, and, when festlex-cmu is installed, building both .dat files
 * from the real sources and loading them back through CEnglishLexicon. The helpers build
 * FestivalEntry values and render an EnglishEntry's phone codes as joined engine names so
 * expectations read as plain strings.
 */
#include "install/builders/english_lexicon/english_lexicon_builder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/text/english_lexicon.h"
#include "platform/testing/child_process.h"

namespace {

FestivalEntry Entry(const char* word, const char* pos, std::vector<FestivalSyllable> syllables) {
  return FestivalEntry{word, pos, std::move(syllables)};
}

// Letters c to z, each named by one phone, as a dictionary would give them.
std::vector<FestivalEntry> LettersFromC() {
  std::vector<FestivalEntry> out;
  // Twenty-four letters, c to z; each test adds a and b itself when it needs the full 26.
  for (char c = 'c'; c <= 'z'; ++c) out.push_back(Entry(std::string(1, c).c_str(), "nil", {{{"iy"}, 1}}));
  return out;
}

// Joins the engine names of the first entry that has the word, with no separator, so "hello" reads
// "hEH1lOW0"; a word with no entry gives "(absent)".
std::string Pronunciation(const std::vector<EnglishEntry>& entries, const std::string& word) {
  for (const EnglishEntry& e : entries) {
    if (e.word != word) continue;
    std::string out;
    for (std::uint8_t p : e.phones) out += EnglishPhoneName(p);
    return out;
  }
  return "(absent)";
}

TEST(EnglishLexiconBuilderTest, MapsFestivalPhonesToEngineNames) {
  struct Case {
    const char* phone;
    int stress;
    const char* name;
  } cases[] = {{"aa", 1, "AA1"}, {"ax", 0, "AX0"}, {"er", 1, "ER1"}, {"uw", 2, "UW2"}, {"iy", 3, "IY2"},
               {"hh", 1, "h"},   {"jh", 0, "j"},   {"ng", 1, "NG"},  {"zh", 0, "ZH"},  {"b", 1, "b"},
               {"dx", 0, ""},    {"axr", 0, ""},   {"", 0, ""}};
  // Vowels take their stress digit, with 3 shown as 2 (iy, 3 gives IY2); consonants drop the
  // stress, some as lowercase names (hh gives h, jh gives j); dx, axr and the empty phone have no
  // engine name and give "".
  for (const Case& c : cases) EXPECT_EQ(EnginePhoneName(c.phone, c.stress), c.name) << c.phone;
}

TEST(EnglishLexiconBuilderTest, ChoosesOnePronunciationPerWord) {
  std::vector<FestivalEntry> dictionary = LettersFromC();
  dictionary.push_back(Entry("a", "dt", {{{"ax"}, 0}}));
  dictionary.push_back(Entry("a", "n", {{{"ey"}, 1}}));
  dictionary.push_back(Entry("b", "nil", {{{"b", "iy"}, 1}}));
  dictionary.push_back(Entry("read", "v", {{{"r", "iy", "d"}, 1}}));
  dictionary.push_back(Entry("read", "n", {{{"r", "eh", "d"}, 1}}));
  dictionary.push_back(Entry("jan", "nil", {{{"jh", "ae", "n"}, 1}}));
  dictionary.push_back(Entry("hello", "nil", {{{"hh", "ax"}, 0}, {{"l", "ow"}, 1}}));
  // The capitalised word is looked up below as "awol", so selection lowercases the spelling.
  dictionary.push_back(Entry("AWOL", "n", {{{"ey"}, 1}, {{"w", "ao", "l"}, 0}}));
  // The "&" makes this the one entry counted under otherCharacters.
  dictionary.push_back(Entry("at&t", "n", {{{"ey"}, 1}}));
  // "dx" has no engine name, so this is the one entry counted under unknownPhones.
  dictionary.push_back(Entry("odd", "n", {{{"aa", "dx"}, 1}}));
  // A fifty-letter word is the one entry counted under tooLong.
  dictionary.push_back(Entry(std::string(50, 'q').c_str(), "n", {{{"k"}, 1}}));
  std::vector<FestivalEntry> addenda = {
      Entry("Jan", "n", {{{"jh", "ae", "n", "y"}, 1}, {{"uw"}, 0}}),  // capitals lose to "jan"
      Entry("I'll", "v", {{{"ay", "l"}, 1}}),
      Entry("w", "n", {{{"d", "ah", "b"}, 1}}),
  };
  // The override replaces the dictionary's "hello" in the lexicon, giving hEH1lOW0 instead of
  // hAX0lOW1.
  std::vector<FestivalEntry> overrides = {Entry("hello", "nil", {{{"hh", "eh"}, 1}, {{"l", "ow"}, 0}})};

  std::vector<EnglishEntry> lexicon, alphabet;
  EnglishLexiconFigures figures;
  std::string error;
  ASSERT_TRUE(SelectEnglishEntries(dictionary, addenda, overrides, lexicon, alphabet, figures, &error)) << error;
  struct Case {
    const char* word;
    const char* inLexicon;
    const char* inAlphabet;
  } cases[] = {
      {"a", "AX0", "EY1"},  // the first entry; the letter's name is its noun entry
      {"read", "rIY1d", "(absent)"},
      {"jan", "jAE1n", "(absent)"},
      {"hello", "hEH1lOW0", "(absent)"},
      {"awol", "EY1wAO0l", "(absent)"},
      {"i'll", "AY1l", "(absent)"},
      {"w", "dAH1b", "dAH1b"},  // the addenda's noun entry
      {"b", "bIY1", "bIY1"},
      {"at&t", "(absent)", "(absent)"},
      {"odd", "(absent)", "(absent)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Pronunciation(lexicon, c.word), c.inLexicon) << c.word;
    EXPECT_EQ(Pronunciation(alphabet, c.word), c.inAlphabet) << c.word;
  }
  // a and b plus the twenty-four letters from c give exactly 26 alphabet entries.
  EXPECT_EQ(alphabet.size(), 26u);
  EXPECT_EQ(figures.otherCharacters, 1u);
  EXPECT_EQ(figures.unknownPhones, 1u);
  EXPECT_EQ(figures.tooLong, 1u);
}

// With "b" missing only 25 letters are present, so selection must fail and say that all 26 letters
// are needed.
TEST(EnglishLexiconBuilderTest, RefusesSourcesWithoutAllLetters) {
  std::vector<FestivalEntry> dictionary = LettersFromC();
  dictionary.push_back(Entry("a", "n", {{{"ey"}, 1}}));
  std::vector<EnglishEntry> lexicon, alphabet;
  EnglishLexiconFigures figures;
  std::string error;
  EXPECT_FALSE(SelectEnglishEntries(dictionary, {}, {}, lexicon, alphabet, figures, &error));
  EXPECT_NE(error.find("26 letters"), std::string::npos);
}

// Reads the whole file as bytes; a file that cannot be opened yields an empty vector.
std::vector<BYTE> ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The real sources, as the installation uses them.
TEST(EnglishLexiconBuilderTest, BuildsFilesFromDebianCmuDictionaryThatTheEngineLoads) {
  const std::filesystem::path cmu = "/usr/share/festival/dicts/cmu";
  // Runs only where festlex-cmu has put the compiled dictionary in its usual place.
  if (!std::filesystem::exists(cmu / "cmudict-0.4.out")) GTEST_SKIP() << "festlex-cmu is not installed";
  const EnglishLexiconSources sources{cmu / "cmudict-0.4.out", cmu / "cmulex.scm",
                                      kvtest::sourceDir() + "/install/builders/english_lexicon/overrides.scm"};
  const std::filesystem::path out = kvtest::machineRoot() + "/english-data";
  EnglishLexiconFigures figures;
  std::string error;
  ASSERT_TRUE(BuildEnglishLexiconFiles(sources, out, figures, &error)) << error;
  EXPECT_GT(figures.lexiconWords, 100000u);
  EXPECT_EQ(figures.alphabetWords, 26u);

  const std::vector<BYTE> lexiconBytes = ReadFile(out / kEnglishLexiconFileName);
  const std::vector<BYTE> alphabetBytes = ReadFile(out / kEnglishAlphabetFileName);
  // The byte count the builder reports must match the size of the file it wrote.
  EXPECT_EQ(lexiconBytes.size(), figures.lexiconBytes);
  CEnglishLexicon lexicon;
  std::string problem;
  // Attaching both files checks that the engine accepts what the builder wrote, before any
  // lookups.
  ASSERT_TRUE(lexicon.Attach(lexiconBytes, alphabetBytes, &problem)) << problem;
  struct Case {
    const char* word;
    int which;
    const char* pronunciation;
  } cases[] = {
      {"hello", kEnglishLexicon, "hEH1lOW0"}, {"a", kEnglishLexicon, "AX0"},  {"don't", kEnglishLexicon, "dOW1nt"},
      {"book", kEnglishLexicon, "bUH1k"},     {"a", kEnglishAlphabet, "EY1"}, {"w", kEnglishAlphabet, "dAH1bAH0lyUW1"},
      {"z", kEnglishAlphabet, "zIY1"},
  };
  for (const Case& c : cases) {
    std::string pronunciation;
    // A negative result from LookUp means the word was not found in the chosen list.
    EXPECT_GE(lexicon.LookUp(c.word, pronunciation, c.which), 0) << c.word;
    EXPECT_EQ(pronunciation, c.pronunciation) << c.word;
  }
}

}  // namespace
