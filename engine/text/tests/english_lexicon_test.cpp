/*
 * Tests the English dictionary reader and the lexicon that pairs a word file with a letter-name
 * file. A lookup answers the entry's index in sorted word order and fills the pronunciation with
 * the phone names run together. Open and Attach refuse malformed files and then answer nothing.
 * Test files come either from the writer through the fixture or from Raw: a little-endian 32-bit
 * count, then entries whose word characters are plain bytes and whose phones are bytes of 0x80
 * plus the phone code. The phone code table is also checked by name and by code.
 */
#include "engine/text/english_lexicon.h"

#include <gtest/gtest.h>

#include "engine/text/tests/english_fixture.h"

namespace {

using englishtest::AlphabetImage;
using englishtest::LexiconImage;

// A dictionary file from its count and the raw bytes after it.
std::vector<BYTE> Raw(DWORD count, std::initializer_list<int> body) {
  // The count goes first as four bytes, low byte first; the body bytes follow exactly as given,
  // with no checks, so malformed files can be built.
  std::vector<BYTE> out{static_cast<BYTE>(count), static_cast<BYTE>(count >> 8), static_cast<BYTE>(count >> 16),
                        static_cast<BYTE>(count >> 24)};
  for (int b : body) out.push_back(static_cast<BYTE>(b));
  return out;
}
// Phone bytes have the high bit set, which is how a reader tells them from word bytes: code 18 (b)
// becomes 0x92, and 0xD0 is code 80, which EnglishPhoneName maps to an empty name.
constexpr int P(int code) { return 0x80 + code; }

class EnglishLexiconTest : public ::testing::Test {
 protected:
  // Attach takes the word file first and the letter file second; a failure stops the test with the
  // reason Attach gave.
  void SetUp() override {
    std::string problem;
    ASSERT_TRUE(lexicon.Attach(lexiconBytes, alphabetBytes, &problem)) << problem;
  }
  std::vector<BYTE> lexiconBytes = LexiconImage();
  std::vector<BYTE> alphabetBytes = AlphabetImage();
  CEnglishLexicon lexicon;
};

TEST_F(EnglishLexiconTest, LooksUpWordsAndLetterNames) {
  struct Case {
    const char* word;
    int which;
    bool found;
    const char* pronunciation;
  } cases[] = {
      {"hello", kEnglishLexicon, true, "hEH1lOW0"},
      {"a", kEnglishLexicon, true, "AX0"},
      {"don't", kEnglishLexicon, true, "dOW1nt"},
      {"zebra", kEnglishLexicon, true, "zIY1brAX0"},  // the last entry
      {"book", kEnglishLexicon, true, "bUH1k"},
      {"Hello", kEnglishLexicon, false, ""},  // callers lower-case first
      {"hell", kEnglishLexicon, false, ""},
      {"helloo", kEnglishLexicon, false, ""},
      {"", kEnglishLexicon, false, ""},
      {"a", kEnglishAlphabet, true, "EY1"},
      {"w", kEnglishAlphabet, true, "dAH1bAX0lyUW0"},
      {"z", kEnglishAlphabet, true, "zIY1"},
      {"hello", kEnglishAlphabet, false, ""},
      {"hello", 2, false, ""},
  };
  for (const Case& c : cases) {
    // Starting from a non-empty value shows that a miss clears the output rather than leaving it
    // as it was.
    std::string pronunciation = "stale";
    // The third argument selects the file: kEnglishLexicon or kEnglishAlphabet, while any other
    // value, such as 2, finds nothing.
    const int index = lexicon.LookUp(c.word, pronunciation, c.which);
    EXPECT_EQ(index >= 0, c.found) << c.word << " in " << c.which;
    EXPECT_EQ(pronunciation, c.pronunciation) << c.word << " in " << c.which;
  }
}

// Indices follow the writer's sorted order, not the fixture's listing: "hello" is listed first,
// but "a" is entry 0 and "zebra" entry 8 of nine.
TEST_F(EnglishLexiconTest, AnswersEntryIndexInWordOrder) {
  std::string pronunciation;
  EXPECT_EQ(lexicon.LookUp("a", pronunciation, kEnglishLexicon), 0);
  EXPECT_EQ(lexicon.LookUp("zebra", pronunciation, kEnglishLexicon), 8);
  EXPECT_EQ(lexicon.LookUp("z", pronunciation, kEnglishAlphabet), 25);
}

TEST(EnglishDictionaryTest, PhoneByteBeyondTheCodesGivesEmptyPronunciationButTheIndex) {
  // "ab": b, then 0xD0 (code 80); "cd": d.
  const std::vector<BYTE> file = Raw(2, {'a', 'b', P(18), 0xD0, 'c', 'd', P(20)});
  EnglishDictionary dictionary;
  std::string problem;
  ASSERT_TRUE(dictionary.Open(file, &problem)) << problem;
  std::string pronunciation;
  // One unnamed phone byte empties the whole pronunciation, yet the lookup still succeeds and
  // answers index 0.
  EXPECT_EQ(dictionary.LookUp("ab", pronunciation), 0);
  EXPECT_EQ(pronunciation, "");
  EXPECT_EQ(dictionary.LookUp("cd", pronunciation), 1);
  EXPECT_EQ(pronunciation, "d");
}

TEST(EnglishDictionaryTest, LastEntryEndsAtTheFileEndOrAtUncountedData) {
  struct Case {
    const char* what;
    std::vector<BYTE> file;
    const char* word;
    const char* pronunciation;
  } cases[] = {
      {"ends with the file", Raw(2, {'a', P(0), 'b', P(18), P(37)}), "b", "bIY0"},
      // Bytes after the counted entries are not part of the last one.
      {"uncounted entry after it", Raw(1, {'a', P(0), P(1), 'b', P(18)}), "a", "AA0AA1"},
  };
  // In the first file the last entry's phones run to the end of the file: codes 18 and 37 give "b"
  // and "IY0". In the second, the count of 1 ends the entries after "a", so its codes 0 and 1 give
  // "AA0AA1". The 'b' and phone 18 that follow are not read as part of it.
  for (const Case& c : cases) {
    EnglishDictionary dictionary;
    std::string problem;
    ASSERT_TRUE(dictionary.Open(c.file, &problem)) << c.what << ": " << problem;
    std::string pronunciation;
    EXPECT_GE(dictionary.LookUp(c.word, pronunciation), 0) << c.what;
    EXPECT_EQ(pronunciation, c.pronunciation) << c.what;
  }
}

TEST(EnglishDictionaryTest, RefusesMalformedFiles) {
  // 128 bytes is one past the longest word accepted; AcceptsWordOf127Bytes shows the 127-byte word
  // being read.
  std::string longWord(128, 'a');
  std::vector<BYTE> tooLong = Raw(1, {});
  tooLong.insert(tooLong.end(), longWord.begin(), longWord.end());
  tooLong.push_back(P(0));
  // The writer's own file, zeroed whole or in part.
  const std::vector<BYTE> good = LexiconImage();
  // A zeroed count means no entries, which is refused as in the "no entries" case. Byte 4 is the
  // first byte after the count, so zeroing it puts a 0 byte into the first word.
  std::vector<BYTE> countZeroed = good;
  std::fill(countZeroed.begin(), countZeroed.begin() + 4, 0);
  std::vector<BYTE> wordZeroed = good;
  wordZeroed[4] = 0;  // the first word's first byte

  struct Case {
    const char* what;
    std::vector<BYTE> file;
  } cases[] = {
      {"shorter than the count", std::vector<BYTE>{1, 0, 0}},
      {"count beyond the entries present", Raw(3, {'a', P(0), 'b', P(1)})},
      {"count larger than the file could hold", Raw(1000, {'a', P(0), 'b', P(1)})},
      {"count of four billion", Raw(0xFFFFFFFF, {'a', P(0)})},
      {"only phone bytes", Raw(1, {P(0), P(1)})},
      {"last entry without phones", Raw(2, {'a', P(0), 'b', 'c'})},
      {"word of 128 bytes", tooLong},
      {"words out of order", Raw(2, {'b', P(0), 'a', P(1)})},
      {"word given twice", Raw(2, {'a', P(0), 'a', P(1)})},
      {"no entries", Raw(0, {})},
      {"all zero, four bytes", std::vector<BYTE>(4, 0)},
      {"all zero, as long as a lexicon", std::vector<BYTE>(good.size(), 0)},
      {"entry count zeroed", countZeroed},
      {"a zero byte in a word", wordZeroed},
      {"a control character in a word", Raw(2, {'a', P(0), 'b', '\t', P(1)})},
  };
  // A refused Open must leave the dictionary empty: Count answers 0 and a lookup answers -1.
  for (const Case& c : cases) {
    EnglishDictionary dictionary;
    std::string problem;
    EXPECT_FALSE(dictionary.Open(c.file, &problem)) << c.what;
    EXPECT_FALSE(problem.empty()) << c.what;
    EXPECT_EQ(dictionary.Count(), 0) << c.what;
    std::string pronunciation;
    EXPECT_EQ(dictionary.LookUp("a", pronunciation), -1) << c.what;
  }
}

TEST(EnglishDictionaryTest, WriterRefusesWhatTheReaderRefuses) {
  const struct {
    const char* what;
    std::vector<EnglishEntry> entries;
  } cases[] = {
      {"no entries", {}},
      {"a control character in a word", {{"a\tb", {1}}}},
      {"a zero byte in a word", {{std::string("a\0b", 3), {1}}}},
      {"a byte of 0x80", {{"a\x80", {1}}}},
      {"no phones", {{"a", {}}}},
  };
  // The writer refuses the same contents the reader refuses. A word byte of 0x80 would be
  // indistinguishable from P(0), the byte for phone code 0.
  for (const auto& c : cases) {
    std::string image, error;
    EXPECT_FALSE(BuildEnglishDictionary(c.entries, image, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(EnglishDictionaryTest, AcceptsWordOf127Bytes) {
  std::string word(127, 'q');
  std::vector<BYTE> file = Raw(1, {});
  file.insert(file.end(), word.begin(), word.end());
  // P(41) is read back as the phone name "k".
  file.push_back(P(41));
  EnglishDictionary dictionary;
  std::string problem, pronunciation;
  ASSERT_TRUE(dictionary.Open(file, &problem)) << problem;
  EXPECT_EQ(dictionary.LookUp(word, pronunciation), 0);
  EXPECT_EQ(pronunciation, "k");
}

// The alphabet file claims five entries but holds one, so it is malformed. Attach must fail, name
// that file in the problem, and leave the lexicon unloaded even though the word file is good; the
// second Attach checks the same with the roles swapped.
TEST(EnglishLexiconAttachTest, EitherFileMalformedLeavesBothUnloaded) {
  const std::vector<BYTE> good = LexiconImage();
  const std::vector<BYTE> bad = Raw(5, {'a', P(0)});
  CEnglishLexicon lexicon;
  std::string problem;
  EXPECT_FALSE(lexicon.Attach(good, bad, &problem));
  EXPECT_NE(problem.find("mEnglishAlphabet.dat"), std::string::npos) << problem;
  EXPECT_FALSE(lexicon.IsLoaded());
  std::string pronunciation;
  EXPECT_EQ(lexicon.LookUp("hello", pronunciation, kEnglishLexicon), -1);

  EXPECT_FALSE(lexicon.Attach(bad, good, &problem));
  EXPECT_NE(problem.find("mEnglishLexicon.dat"), std::string::npos) << problem;
  EXPECT_FALSE(lexicon.IsLoaded());
}

TEST(EnglishPhoneCodesTest, NamesAndCodesMatchBothWays) {
  struct Case {
    int code;
    const char* name;
  } cases[] = {{0, "AA0"}, {17, "AY2"}, {18, "b"},  {19, "CH"}, {33, "h"},  {40, "j"},  {45, "NG"},
               {57, "TH"}, {68, "ZH"},  {69, "AX0"}, {71, "AX2"}, {72, "lH"}, {79, "rT"}};
  for (const Case& c : cases) {
    EXPECT_EQ(EnglishPhoneName(c.code), c.name);
    EXPECT_EQ(EnglishPhoneCode(c.name), c.code);
  }
  // Every code below kEnglishPhoneCount must round-trip through its name. Names match exactly:
  // "AA" without its stress digit and "hh" give -1, and codes outside the table give an empty
  // name.
  for (int code = 0; code < kEnglishPhoneCount; ++code) EXPECT_EQ(EnglishPhoneCode(EnglishPhoneName(code)), code);
  EXPECT_EQ(EnglishPhoneName(80), "");
  EXPECT_EQ(EnglishPhoneName(-1), "");
  EXPECT_EQ(EnglishPhoneCode("hh"), -1);
  EXPECT_EQ(EnglishPhoneCode("AA"), -1);
}

}  // namespace
