// The writers: shared polyphone lists, and refusal of contents that the
// formats cannot hold (so that a builder never writes a file the engine
// would misread).
#include <gtest/gtest.h>

#include <functional>

#include "engine/text/dictionary_view.h"
#include "engine/testing/engine_support.h"

using namespace enginetest;

namespace {

// Lists that are equal, or that are the start of a longer list, are stored once. 行's four readings
// also serve 銀, one pair serves both 好 and 人, and 中's reversed pair is a third list. That gives 4
// + 2 + 2 = 8 entries for 5 polyphone characters.
TEST(DictionaryWriter, IdenticalAndLeadingReadingListsShareThePolyphoneTable) {
  const WORD a = R(u"ㄏㄤ", 2), b = R(u"ㄒㄧㄥ", 2), c = R(u"ㄏㄤ", 4), d = R(u"ㄒㄧㄥ", 4);
  const WORD e = R(u"ㄏㄠ", 3), f = R(u"ㄏㄠ", 4);
  DictionaryBuilder builder;
  builder.Char(u'行', {a, b, c, d})
      .Char(u'銀', {a, b})  // the start of 行's list
      .Char(u'好', {e, f})
      .Char(u'人', {e, f})  // the same list as 好's
      .Char(u'中', {b, a})  // the same readings in another order: a list of its own
      .Word(u"銀行", {b, d})
      .Word(u"人中", {f, a});
  std::string image;
  DictionaryFigures figures;
  std::string error;
  ASSERT_TRUE(BuildDictionary(builder.Contents(), image, &figures, &error)) << error;
  EXPECT_EQ(figures.polyphoneCharacters, 5u);
  EXPECT_EQ(figures.polyphoneLists, 3u);
  EXPECT_EQ(figures.polyphoneEntries, 8u);
  // wordsByLength is indexed by the length itself, so index 2 holds the two two-character words.
  EXPECT_EQ(figures.wordsByLength[2], 2u);

  DictionaryView view;
  ASSERT_TRUE(view.Open({reinterpret_cast<const BYTE*>(image.data()), image.size()}, &error))
      << error;
  struct Case {
    std::u16string text;
    std::vector<WORD> readings;
  } cases[] = {{u"銀", {a}}, {u"人", {e}}, {u"中", {b}}, {u"銀行", {b, d}}, {u"人中", {f, a}}};
  for (const auto& k : cases) {
    auto codes = Codes(k.text);
    CandidateRecord record;
    // The count passed is the last index, one less than the number of codes, as in the lookup
    // fixture; the full-length word is then at byLength[size − 1].
    view.LookupWords(codes.data(), static_cast<int>(codes.size()) - 1, record);
    const auto& word = record.byLength[codes.size() - 1];
    for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(word.readings[i], k.readings[i]) << i;
  }
}

TEST(DictionaryWriter, RefusesWhatTheFormatCannotHold) {
  struct Case {
    const char* name;
    std::function<void(DictionaryBuilder&)> add;
  } cases[] = {
      {"a word reading its character lacks",
       [](DictionaryBuilder& b) {
         // ㄏㄤ tone 3 is the reading that the case name says 行 lacks, so the word's selector would
         // find nothing to point at.
         b.Word(u"銀行", {R(u"ㄧㄣ", 2), R(u"ㄏㄤ", 3)});
       }},
      {"a reading for a character with one",
       [](DictionaryBuilder& b) {
         // Characters with a single reading take 0 in a word's readings, as the hand-built DicWord
         // cases below show, so naming 人's readings is refused.
         b.Word(u"人人", {R(u"ㄖㄣ", 1), R(u"ㄖㄣ", 2)});
       }},
      {"the same word twice",
       [](DictionaryBuilder& b) {
         // 行人 is already in the sample, since the lookup tests find it, so this entry is a second
         // copy.
         b.Word(u"行人", {R(u"ㄏㄤ", 2), R(u"ㄖㄣ", 2)});
       }},
      {"a tag above 48",
       [](DictionaryBuilder& b) {
         // The third argument stays 1 in every case here and only the tags change; tag 49 is one
         // above the highest tag number.
         b.Word(u"人行", {R(u"ㄖㄣ", 2), R(u"ㄏㄤ", 2)}, 1, Tags({49}));
       }},
      {"no tags",
       [](DictionaryBuilder& b) {
         b.Word(u"人行", {R(u"ㄖㄣ", 2), R(u"ㄏㄤ", 2)}, 1, {});
       }},
      {"seventeen tags",
       [](DictionaryBuilder& b) {
         // Seventeen tags are refused, while the sample's 中國, with five, is written through a tag
         // list.
         b.Word(u"人行", {R(u"ㄖㄣ", 2), R(u"ㄏㄤ", 2)}, 1, std::vector<PosTag>(17, PosTag::Conjunction));
       }},
      {"six characters",
       [](DictionaryBuilder& b) { b.Word(u"一二三四五一", std::vector<WORD>(6, R(u"ㄧ", 1))); }},
      {"a reading missing", [](DictionaryBuilder& b) { b.Word(u"人行", {R(u"ㄖㄣ", 2)}); }},
      {"nine readings",
       [](DictionaryBuilder& b) { b.Char(u'龜', std::vector<WORD>(9, R(u"ㄍㄨㄟ", 1))); }},
      {"a reading of tone 6", [](DictionaryBuilder& b) { b.Char(u'龜', {6001}); }},
      {"a code below the characters",
       [](DictionaryBuilder& b) {
         // DicWord is built by hand so that codes Char and Word would not give can be passed;
         // 0xA141 lies below 0xA440, character index 0.
         b.Contents().words.push_back(DicWord{{0xA141, Code(u'人')}, {0, R(u"ㄖㄣ", 2)}, 1, {PosTag::Modifier}});
       }},
      {"a code of the unused area",
       [](DictionaryBuilder& b) {
         // 0xC6A1 falls in the gap between 0xC67E (index 5400) and 0xC940 (index 5401) that
         // CharIndex skips.
         b.Contents().words.push_back(DicWord{{Code(u'人'), 0xC6A1}, {R(u"ㄖㄣ", 2), 0}, 1, {PosTag::Modifier}});
       }},
      {"more than 16-bit ranges reach",
       [](DictionaryBuilder& b) {
         // 257 × 256 words of two characters, every one a different pair.
         auto& words = b.Contents().words;
         // 257 first characters each start 256 words, 65,792 pairs in all, which is more than the
         // 65,536 values a 16-bit range bound can hold.
         for (int first = 0; first < 257; ++first) {
           for (int second = 0; second < 256; ++second) {
             const WORD codes[] = {CodeOfCharIndex(6000 + first), CodeOfCharIndex(7000 + second)};
             words.push_back(DicWord{{codes[0], codes[1]}, {0, 0}, 1, {PosTag::Modifier}});
           }
         }
       }},
      {"a polyphone table past 8192 entries",
       [](DictionaryBuilder& b) {
         // The pairs (i % 400, i % 401) do not repeat within 3000 steps, so no two of these lists
         // are equal, and all have length three, so none starts another. Their 9000 entries pass
         // 8192.
         for (int i = 0; i < 3000; ++i) {
           b.Contents().characters[1000 + i].readings = {static_cast<WORD>(1001 + i % 400),
                                                         static_cast<WORD>(2001 + i % 401),
                                                         static_cast<WORD>(3001 + i / 400)};
         }
       }},
  };
  // Each case changes a fresh copy of the sample; the build must fail and give a reason.
  for (const auto& c : cases) {
    DictionaryBuilder builder = SampleDictionary();
    c.add(builder);
    std::string image;
    std::string error;
    EXPECT_FALSE(BuildDictionary(builder.Contents(), image, nullptr, &error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

// An empty list and a 20-character spelling are refused and 19 characters are taken; the
// single-spelling image is 2 + 20 bytes.
TEST(TableWriters, RefuseSpellingsAndScoreCountsThatDoNotFit) {
  std::string image;
  EXPECT_FALSE(BuildSyllableTable({}, image, nullptr));
  EXPECT_FALSE(BuildSyllableTable({std::string(20, 'a')}, image, nullptr));
  EXPECT_TRUE(BuildSyllableTable({std::string(19, 'a')}, image, nullptr));
  EXPECT_EQ(image.size(), 2u + 20u);

  std::vector<double> start;
  std::vector<double> transitions;
  SamplePosScores(start, transitions);
  EXPECT_TRUE(BuildPosModel(start, transitions, image, nullptr));
  EXPECT_EQ(image.size(), kPosModelSize);
  // With one start score removed, the counts no longer match what the model holds, so it is
  // refused.
  start.pop_back();
  EXPECT_FALSE(BuildPosModel(start, transitions, image, nullptr));
}

}  // namespace
