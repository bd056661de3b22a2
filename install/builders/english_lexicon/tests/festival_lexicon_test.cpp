/*
 * Tests the two Festival text readers: the compiled form, where the "MNCL" tag is passed over, a
 * list that is not syllabified is counted but not returned and an escaped quote stays in the word;
 * the addenda form, where only live lex.add.entry calls yield entries, not those in ";" comments
 * or inside a doc string; and refusal of unbalanced brackets or strings. Render flattens entries
 * into one string so each test compares a single value.
 */
#include "install/builders/english_lexicon/festival_lexicon.h"

#include <gtest/gtest.h>

namespace {

// "word pos: phones/stress | phones/stress" per entry, joined by "; ".
std::string Render(const std::vector<FestivalEntry>& entries) {
  std::string out;
  for (const FestivalEntry& e : entries) {
    if (!out.empty()) out += "; ";
    out += e.word + " " + e.pos + ":";
    for (std::size_t i = 0; i < e.syllables.size(); ++i) {
      // " |" goes before every syllable but the first, giving "aa r d/1 | v aa r k/1".
      out += i ? " |" : "";
      for (const std::string& p : e.syllables[i].phones) out += " " + p;
      out += "/" + std::to_string(e.syllables[i].stress);
    }
  }
  return out;
}

TEST(FestivalLexiconTest, ReadsCompiledLexiconEntries) {
  const char* text =
      "MNCL\n"
      "(\"a\" dt (((ax) 0)))\n"
      "(\"aardvark\" nil (((aa r d) 1) ((v aa r k) 1)))\n"
      "(\"odd\" nil (ax 0))\n"  // not syllabified: no entry
      "(\"quo\\\"te\" n (((k w ow t) 1)))\n";
  std::vector<FestivalEntry> entries;
  FestivalReadFigures figures;
  std::string error;
  ASSERT_TRUE(ReadFestivalLexicon(text, entries, &figures, &error)) << error;
  // The escaped quote inside the string comes back as a plain quote in the word.
  EXPECT_EQ(Render(entries), "a dt: ax/0; aardvark nil: aa r d/1 | v aa r k/1; quo\"te n: k w ow t/1");
  EXPECT_EQ(figures.entries, 3u);
  // entries counts only returned entries; the "odd" list, whose pronunciation is not a list of
  // syllables, is counted under otherShapes.
  EXPECT_EQ(figures.otherShapes, 1u);
}

TEST(FestivalLexiconTest, ReadsAddendaCallsButNotCommentedOnes) {
  const char* text =
      "(define (cmulex_addenda)\n"
      "  \"(cmulex_addenda)\nAdd entries (lex.add.entry in a string).\"\n"
      "  (lex.add.entry '(\"I'll\" v (((ay l) 1))))\n"
      ";  (lex.add.entry\n"
      ";   '(\"usual\" r (((y uw zh) 1) ((ax l) 0))))\n"
      "  (lex.add.entry\n"
      "   '(\"non-intoxicating\" () (((n aa n) 1))))\n"
      ")\n";
  std::vector<FestivalEntry> entries;
  std::string error;
  // The figures pointer may be null when the counts are not wanted.
  ASSERT_TRUE(ReadFestivalAddenda(text, entries, nullptr, &error)) << error;
  // The "()" part of speech is kept as written, and the doc string's mention of lex.add.entry
  // yields nothing.
  EXPECT_EQ(Render(entries), "I'll v: ay l/1; non-intoxicating (): n aa n/1");
}

TEST(FestivalLexiconTest, RefusesUnclosedListsAndStrings) {
  struct Case {
    const char* text;
  } cases[] = {{"(\"a\" dt (((ax) 0))"}, {"(\"a dt (((ax) 0)))"}, {")"}};
  for (const Case& c : cases) {
    std::vector<FestivalEntry> entries;
    std::string error;
    EXPECT_FALSE(ReadFestivalLexicon(c.text, entries, nullptr, &error)) << c.text;
    EXPECT_FALSE(error.empty()) << c.text;
  }
}

}  // namespace
