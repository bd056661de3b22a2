/*
 * Builds Chinese label sequences from hand-made text units and checks the label text, the pause
 * labels, and the volume and speed factors. Each test fills the fixture's unit store with
 * synthtest units, calls Build over a range of units, and compares the result. Build passes the
 * fixture's small phone table, which holds only syllables 8, 24 and 186. The last test covers
 * ParseSyllablePhones, which reads that table back from bytes and refuses malformed input without
 * touching its output.
 */
#include "engine/synth/chinese_labels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/synth/tests/chinese_units.h"
#include "engine/text/text_unit_store.h"

namespace {

using synthtest::Punctuation;
using synthtest::Syllable;

class ChineseLabelsTest : public ::testing::Test {
 protected:
  // ASSERT inside a helper only ends this helper. A failed append still lets the test body go on.
  void Add(const TextUnit& u) { ASSERT_TRUE(store_.Append(u)); }
  // The variant defaults to 0, the plain voice. The tests below use variants 2 and 3 to show how
  // the labels differ.
  ChineseLabels Build(int first, int count, BYTE variant = 0) {
    return BuildChineseLabels(store_, first, count, table_, variant);
  }
  static std::vector<std::string> Texts(const ChineseLabels& labels) {
    std::vector<std::string> texts;
    for (const LabelRecord& r : labels.labels) texts.emplace_back(r.Text());
    return texts;
  }

  CTextUnitStore store_;
  SyllablePhoneTable table_ = synthtest::SmallPhoneTable();
};

TEST_F(ChineseLabelsTest, TwoThirdTonesCarryTheirNeighboursTones) {
  Add(Syllable(24, 3, 2));
  Add(Syllable(24, 3, 1));
  // Two tone-3 syllables of "m a" give four phone labels. The phone entry count of 6 also includes
  // the short pause after each syllable.
  const ChineseLabels labels = Build(0, 2);
  EXPECT_EQ(Texts(labels), (std::vector<std::string>{
                               "sil-m+a/A:3^0/B:0+3/C:1=2/D:1@1",
                               "m-a+m/A:3^1/B:0+3/C:1=2/D:1@1",
                               "a-m+a/A:3^0/B:3+0/C:2=2/D:1@1",
                               "m-a+sil/A:3^1/B:3+0/C:2=2/D:1@1",
                           }));
  // m a SP m a SP
  EXPECT_EQ(labels.phoneEntryCount, 6);
}

TEST_F(ChineseLabelsTest, PunctuationBetweenSyllablesIsAShortPauseOfItsClass) {
  Add(Syllable(24, 1));
  Add(Punctuation('1'));
  Add(Syllable(186, 4));
  const ChineseLabels labels = Build(0, 3);
  EXPECT_EQ(Texts(labels), (std::vector<std::string>{
                               "sil-m+a/A:1^0/B:2+0/C:1=2/D:1@2",
                               "m-a+sp/A:1^1/B:2+0/C:1=2/D:1@2",
                               "a-sp+i/A:x^x/B:x+x/C:x=x/D:x@x",
                               "sp-i+sil/A:4^0/B:2+0/C:1=2/D:1@2",
                           }));
  const std::vector<LabelRecord>& r = labels.labels;
  // The pause is the punctuation unit's: a quarter of the volume, its class's speed.
  EXPECT_FLOAT_EQ(r[2].volumeFactor, r[1].volumeFactor * 0.25f);
  EXPECT_FLOAT_EQ(r[2].speedFactor, r[1].speedFactor * 8.0f);
  EXPECT_FLOAT_EQ(r[3].volumeFactor, r[1].volumeFactor);
  EXPECT_FLOAT_EQ(r[3].speedFactor, r[1].speedFactor);
}

TEST_F(ChineseLabelsTest, VoiceVariantTwoNeverIsolatesASyllable) {
  Add(Syllable(8, 2));
  const struct {
    BYTE variant;
    const char* text;
  } cases[] = {{0, "sil-a+sil/A:2^0/B:2+0/C:1=2/D:1@2"}, {2, "sil-a+sil/A:2^0/B:0+0/C:1=1/D:1@1"}};
  for (const auto& c : cases) {
    const ChineseLabels labels = Build(0, 1, c.variant);
    ASSERT_EQ(labels.labels.size(), 1u);
    EXPECT_EQ(labels.labels[0].Text(), c.text) << int{c.variant};
  }
}

TEST_F(ChineseLabelsTest, VariantThreeSoftensOnlyTheFirstUnit) {
  Add(Syllable(8, 1, 2));
  Add(Syllable(186, 1, 1));
  const ChineseLabels plain = Build(0, 2, 0);
  const ChineseLabels soft = Build(0, 2, 3);
  // Variant 3 scales only the first unit's volume, by 2/3. The second unit keeps the plain factor.
  EXPECT_FLOAT_EQ(soft.labels[0].volumeFactor, plain.labels[0].volumeFactor * 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(soft.labels[1].volumeFactor, plain.labels[1].volumeFactor);
}

TEST_F(ChineseLabelsTest, PhrasesCountTheirWordsAndSyllables) {
  Add(Syllable(8, 1, 2));
  Add(Syllable(8, 1, 1));
  Add(Syllable(186, 1, 1));
  Add(Punctuation('3'));
  Add(Syllable(24, 1, 1));
  // Five units give six labels: three single-phone syllables, the pause for the class '3' mark,
  // and one label for each of the two phones of syllable 24.
  const std::vector<std::string> texts = Texts(Build(0, 5));
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_NE(texts[0].find("/C:1=3/D:1@2"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("/C:2=3/D:1@2"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("/C:1=3/D:2@2"), std::string::npos) << texts[2];
  EXPECT_NE(texts[3].find("sp"), std::string::npos) << texts[3];
  // After a pause both neighbour tones are 0: an isolated syllable.
  EXPECT_NE(texts[4].find("/B:2+0/C:1=2/D:1@2"), std::string::npos) << texts[4];
}

// The chunk is only the first syllable, and the units after it decide whether a tail label is
// added. Punctuation and a blank add one; a syllable or the end of the sentence does not. The tail
// has a quarter of the volume. Its speed factor is 5/7, which is 0.71428573, for class 5 and 1 for
// a blank.
TEST_F(ChineseLabelsTest, TailPauseOnlyWhenTheSentenceGoesOnWithABreak) {
  const struct {
    const char* name;
    std::vector<TextUnit> after;
    bool tail;
    float speed;
  } cases[] = {
      {"comma of class 5", {Punctuation('5')}, true, 0.71428573f},
      {"blank", {synthtest::Letter(' ')}, true, 1.0f},
      {"another syllable", {Syllable(8, 1)}, false, 1.0f},
      {"end of the sentence", {}, false, 1.0f},
  };
  for (const auto& c : cases) {
    store_.Clear();
    Add(Syllable(8, 1));
    for (const TextUnit& u : c.after) Add(u);
    const ChineseLabels labels = Build(0, 1);
    ASSERT_EQ(labels.labels.size(), c.tail ? 2u : 1u) << c.name;
    if (!c.tail) continue;
    const LabelRecord& tail = labels.labels[1];
    EXPECT_EQ(tail.Text(), "a-sil+sp/A:x^x/B:x+x/C:x=x/D:x@x") << c.name;
    EXPECT_FLOAT_EQ(tail.volumeFactor, labels.labels[0].volumeFactor / 4) << c.name;
    EXPECT_FLOAT_EQ(tail.speedFactor, labels.labels[0].speedFactor * c.speed) << c.name;
  }
}

TEST_F(ChineseLabelsTest, ChunkEndingInPunctuationHasNoShortPause) {
  Add(Syllable(24, 1));
  Add(Punctuation('2'));
  // When the chunk ends on its own punctuation mark, that mark becomes the closing sil/sp tail
  // instead of an sp between syllables.
  const std::vector<std::string> texts = Texts(Build(0, 2));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], "m-a+sil/A:1^1/B:2+0/C:1=2/D:1@2");
  EXPECT_EQ(texts[2], "a-sil+sp/A:x^x/B:x+x/C:x=x/D:x@x");
}

TEST(SyllablePhones, ReadsTheTableAndRefusesWhatLabelsCannotHold) {
  const SyllablePhoneTable good = synthtest::SmallPhoneTable();
  const std::string bytes = SyllablePhoneBytes(good);
  SyllablePhoneTable read{};
  // read[23] is syllable 24 because SmallPhoneTable stores syllable n at n-1. Record 1 (read[0])
  // has no phones.
  ASSERT_TRUE(ParseSyllablePhones(bytes, read));
  EXPECT_EQ(read[23].count, 2);
  EXPECT_STREQ(read[23].names[1].data(), "a");
  EXPECT_EQ(read[0].count, 0);

  std::string tooMany = bytes;
  // Sets record 1's phone count to 5, above the four that a record may hold.
  tooMany[0] = 5;
  std::string longName = bytes;
  // The offset adds up the byte sizes of records 1 to 23, as the inline comment lists them. The
  // assertion checks that record 24 begins with its count of 2 and then "m".
  const std::size_t record24 = 2 * 7 + 2 + 4 + 2 * 15;  // records 1..23: seven empty, "a", fifteen empty
  ASSERT_EQ(longName.substr(record24, 4), std::string("\x02\x00m\x00", 4));
  // Overwrites the first name of record 24 with four characters, one more than a name can hold.
  longName.replace(record24 + 2, 4, "mmmm");
  std::string punctuation = bytes;
  punctuation[record24 + 2] = '-';
  const struct {
    const char* name;
    std::string bytes;
  } refused[] = {{"count above 4", tooMany},
                 {"name of four characters", longName},
                 {"name the labels cannot hold", punctuation},
                 {"short file", bytes.substr(0, bytes.size() - 1)},
                 {"a byte after the last record", bytes + '\0'},
                 {"empty", ""},
                 {"all zero: 420 records without phones", std::string(2 * kSyllableCount, '\0')},
                 {"all zero, as long as the table", std::string(bytes.size(), '\0')}};
  for (const auto& c : refused) {
    SyllablePhoneTable table = good;
    EXPECT_FALSE(ParseSyllablePhones(c.bytes, table)) << c.name;
    // Each refusal must leave the caller's table as it was; syllable 24 still has its two phones.
    EXPECT_EQ(table[23].count, 2) << c.name;
  }
}

}  // namespace
