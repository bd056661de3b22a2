/*
 * Tests the English pronunciation helpers: a phone splitter that puts a blank after each phone it
 * recognises in a packed pronunciation, a token splitter with trimming and lower-casing, and a
 * syllabifier whose Parse fills a phone list and groups it into syllables. Two render helpers
 * flatten those lists so each case compares against one line. The expected lines show phone names
 * lower-cased with their stress digit removed into a field of its own, -1 stress on consonants,
 * and syllables numbered from 0.
 */
#include "engine/text/english_pron.h"

#include <gtest/gtest.h>

namespace {

// "name/stress/syllable" per phone, blank-separated.
std::string RenderPhones(const std::vector<EnglishPhone>& phones) {
  std::string out;
  for (const EnglishPhone& p : phones) {
    if (!out.empty()) out += ' ';
    // For example, the consonant h in the first syllable prints as "h/-1/0", and a stressed vowel
    // prints as "eh/1/0".
    out += p.name + "/" + std::to_string(p.stress) + "/" + std::to_string(p.syllable);
  }
  return out;
}

// "text,count,stress,vowel" per syllable, joined by " | ".
std::string RenderSyllables(const std::vector<EnglishSyllable>& syllables) {
  std::string out;
  for (const EnglishSyllable& s : syllables) {
    if (!out.empty()) out += " | ";
    // The vowel field can be empty, as for "st", so a syllable may end in a bare comma.
    out += s.text + "," + std::to_string(s.phoneCount) + "," + std::to_string(s.stress) + "," + s.vowel;
  }
  return out;
}

TEST(PhoneSplitterTest, PutsABlankAfterEveryPhone) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {
      {"hEH1lOW0", "h EH1 l OW0 "},
      {"CHAA1NG", "CH AA1 NG "},
      {"AX0bAW1t", "AX0 b AW1 t "},
      // The dark and syllabic consonants are cut after their lower-case
      // letter; the upper-case one stays with what follows.
      {"lHEH1", "l HE H1"},
      {"AA1lT", "AA1 l T"},
      {"nT", "n T"},
      {"xyz", "xy z "},  // x is no phone
      {"A1", "A1"},
      {"", ""},
  };
  // One splitter serves every case, so each SeparatePhones call has to stand on its own without
  // keeping anything from the call before.
  CPhoneSplitter splitter;
  for (const Case& c : cases) EXPECT_EQ(splitter.SeparatePhones(c.text), c.expected) << c.text;
}

TEST(TokenSplitterTest, SplitsTrimsAndLowerCases) {
  CTokenSplitter s;
  struct SplitCase {
    const char* text;
    const char* delimiters;
    std::vector<std::string> expected;
  } splits[] = {
      {"a  bc ", " ", {"a", "bc"}},
      {"  ", " ", {}},
      {"", " ", {}},
      {"a,b;;c", ",;", {"a", "b", "c"}},
  };
  for (const SplitCase& c : splits) {
    // The output starts with one entry so the cases show that Split appends tokens after it rather
    // than clearing the vector; runs of delimiters yield no empty tokens.
    std::vector<std::string> out{"kept"};
    s.Split(c.text, out, c.delimiters);
    std::vector<std::string> expected{"kept"};
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(out, expected) << c.text;
  }
  // Only the ends are trimmed; blanks between the phones stay.
  EXPECT_EQ(s.Trim("  h eh l ", " "), "h eh l");
  EXPECT_EQ(s.Trim("   ", " "), "");
  EXPECT_EQ(s.ToLower("hEH1 NG"), "heh1 ng");
}

TEST(SyllabifierTest, CutsPhonesAndGroupsThemIntoSyllables) {
  struct Case {
    const char* what;
    const char* pronunciation;
    const char* phones;
    const char* syllables;
  } cases[] = {
      {"hello: sonority 5,4,5 keeps l with eh", "hEH1lOW0", "h/-1/0 eh/1/0 l/-1/0 ow/0/1", "h eh l,3,1,eh | ow,1,0,ow"},
      {"doubled blanks make no empty phones", "  h  EH1   lOW0 ", "h/-1/0 eh/1/0 l/-1/0 ow/0/1",
       "h eh l,3,1,eh | ow,1,0,ow"},
      {"rising sonority starts a syllable", "AA1strAA1", "aa/1/0 s/-1/0 t/-1/1 r/-1/1 aa/1/1",
       "aa s,2,1,aa | t r aa,3,1,aa"},
      {"no vowel: one syllable, stress 0, no vowel name", "st", "s/-1/0 t/-1/0", "s t,2,0,"},
      {"a syllable without a stressed phone keeps the previous vowel name", "AA1tAXn", "aa/1/0 t/-1/0 ax/-1/1 n/-1/1",
       "aa t,2,1,aa | ax n,2,0,aa"},
      {"consonants after the last vowel stay in its syllable", "b AE1 n d z", "b/-1/0 ae/1/0 n/-1/0 d/-1/0 z/-1/0",
       "b ae n d z,5,1,ae"},
      {"dark l: its T is a phone of its own", "AA1lT", "aa/1/0 l/-1/0 t/-1/0", "aa l t,3,1,aa"},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    // A fresh syllabifier for each case; the next test covers reuse.
    CSyllabifier s;
    s.Parse(c.pronunciation);
    EXPECT_EQ(RenderPhones(s.Phones()), c.phones) << c.what;
    EXPECT_EQ(RenderSyllables(s.Syllables()), c.syllables) << c.what;
  }
}

// A second Parse must discard the first word's phones and syllables, leaving only those of "AA1".
TEST(SyllabifierTest, ParseReplacesThePreviousWord) {
  CSyllabifier s;
  s.Parse("hEH1lOW0");
  s.Parse("AA1");
  EXPECT_EQ(RenderPhones(s.Phones()), "aa/1/0");
  EXPECT_EQ(RenderSyllables(s.Syllables()), "aa,1,1,aa");
}

}  // namespace
