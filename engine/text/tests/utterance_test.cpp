// The utterance as the Speak loop uses it: inputs, the read view of units,
// and the front end over whole requests, including arbitrary text.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/text/tests/unit_text.h"
#include "engine/text/utterance.h"

using unittext::U16;

namespace {

// Reads a request sentence by sentence through the front end; answers the
// sentences' units.
std::vector<std::string> Speak(const std::u16string& text) {
  // Each round clears the utterance and adds text from `position`, which AddText moves on. The
  // loop ends when position comes back to 0, and the guard stops it after 100000 rounds. Each
  // round's units are shown after the front end has run.
  CUtterance utterance(nullptr, false);
  std::vector<std::string> sentences;
  std::int32_t position = 0;
  int guard = 0;
  do {
    utterance.Clear();
    bool ended = false, advance = false;
    EXPECT_TRUE(utterance.AddText(text.data(), &position, static_cast<std::int32_t>(text.size()), 0,
                                  UnitAttributes{}, &ended, &advance));
    EXPECT_TRUE(utterance.RunFrontEnd(""));
    // After the front end, no silence is left pending.
    EXPECT_EQ(utterance.Store()->pendingSilence(), 0);
    sentences.push_back(unittext::Show(*utterance.Store()));
  } while (position != 0 && ++guard < 100000);
  return sentences;
}

}  // namespace

TEST(Utterance, CursorViewsOneUnit) {
  // Constructed with true, the store is in eight-bit mode.
  CUtterance utterance(nullptr, true);
  EXPECT_TRUE(utterance.Store()->eightBit());
  const std::u16string text = u"ㄅa";
  std::int32_t position = 0;
  bool ended, advance;
  // With fragment offset 5, ㄅ becomes a syllable unit at text position 5 and a becomes a letter
  // unit.
  ASSERT_TRUE(utterance.AddText(text.data(), &position, 2, 5, UnitAttributes{}, &ended, &advance));
  const std::u16string name = u"mark";
  // Attached to the last unit as markup, the bookmark becomes the third unit only when
  // ExpandMarkup runs.
  ASSERT_TRUE(utterance.AddBookmark(name.data(), 4, 7, UnitAttributes{}, &ended));
  ASSERT_TRUE(utterance.Store()->ExpandMarkup());
  ASSERT_EQ(utterance.Count(), 3);

  CTextUnitCursor cursor;
  ASSERT_TRUE(utterance.GetUnit(0, cursor));
  EXPECT_EQ(cursor.Index(), 0);
  EXPECT_EQ(cursor.Kind(), UnitKind::Syllable);
  EXPECT_EQ(cursor.SyllableIndex(), 418);
  EXPECT_EQ(cursor.Tone(), 1);
  EXPECT_EQ(cursor.TextPosition(), 5);
  ASSERT_TRUE(utterance.GetUnit(1, cursor));
  EXPECT_EQ(cursor.Kind(), UnitKind::EnglishLetter);
  ASSERT_TRUE(utterance.GetUnit(2, cursor));
  EXPECT_EQ(cursor.UnitType(), UnitType::Bookmark);
  char16_t buffer[8];
  // The 4 characters of "mark" need 5 slots with the terminator.
  EXPECT_EQ(cursor.BookmarkName(buffer, 5), 4);
  EXPECT_EQ(std::u16string(buffer), u"mark");
  EXPECT_EQ(cursor.BookmarkName(buffer, 4), 0);  // no room for the terminator

  // Out of range, the cursor is left on no unit, and every accessor answers its empty value: null,
  // -1 or None.
  EXPECT_FALSE(utterance.GetUnit(3, cursor));
  EXPECT_EQ(cursor.Unit(), nullptr);
  EXPECT_EQ(cursor.Index(), -1);
  EXPECT_EQ(cursor.UnitType(), UnitType::None);
  EXPECT_EQ(cursor.SyllableIndex(), -1);
  EXPECT_EQ(cursor.Tone(), -1);
  EXPECT_EQ(cursor.Kind(), UnitKind::None);
  EXPECT_EQ(cursor.WrittenWord(), nullptr);
  EXPECT_EQ(cursor.BookmarkName(buffer, 8), 0);
  EXPECT_FALSE(utterance.GetUnit(-1, cursor));
}

TEST(Utterance, ClampsRateAndVolume) {
  CUtterance utterance(nullptr, false);
  // 200 and 128 are both cut to 127, the top of the 0..127 scale; 30 is in range and kept.
  utterance.SetRate(200);
  utterance.SetVolume(128);
  EXPECT_EQ(utterance.Store()->rate(), 127);
  EXPECT_EQ(utterance.Store()->volume(), 127);
  utterance.SetRate(30);
  EXPECT_EQ(utterance.Store()->rate(), 30);
}

TEST(Utterance, PronouncedSyllablesNeedTheSyllableTable) {
  // No voice has loaded the syllable table in this process: no syllable is valid.
  CUtterance utterance(nullptr, false);
  const std::vector<std::int32_t> syllables{1}, tones{1};
  bool ended = false;
  // The one syllable is rejected, so the call fails.
  EXPECT_FALSE(utterance.AddPronouncedUnits(syllables, tones, 0, 1, UnitAttributes{}, PosTag::Conjunction, &ended));
}

TEST(Utterance, FrontEndReadsSentenceBySentence) {
  // Two sentences, each closed by its own end mark. The front end reads digits as Chinese
  // numerals: 2 before a measure word as 兩, and 3,000 as 三千.
  const std::vector<std::string> sentences = Speak(U16("我有2個。你有3,000元！"));
  ASSERT_EQ(sentences.size(), 2u);
  EXPECT_EQ(sentences[0], "我有兩個。");
  EXPECT_EQ(sentences[1], "你有三千元！");
}

TEST(Utterance, FrontEndSurvivesArbitraryText) {
  // Fixed seed: every run feeds the same texts. The checks are those inside Speak, which must hold
  // on every round.
  std::mt19937 random(4242);
  for (int round = 0; round < 10; ++round) {
    std::u16string text(3000, u' ');
    for (char16_t& ch : text) {
      // About a fifth each: printable ASCII, digits, CJK ideographs, the FF00 block and any UTF-16
      // unit, including unpaired surrogates.
      switch (random() % 5) {
        case 0: ch = static_cast<char16_t>(0x20 + random() % 0x5F); break;
        case 1: ch = static_cast<char16_t>(u'0' + random() % 10); break;
        case 2: ch = static_cast<char16_t>(0x4E00 + random() % 0x5200); break;
        case 3: ch = static_cast<char16_t>(0xFF00 + random() % 0x100); break;
        default: ch = static_cast<char16_t>(random() % 0x10000); break;
      }
    }
    Speak(text);
  }
  // Long runs of one digit, of one Chinese character, and of number-like text with separators.
  Speak(std::u16string(10000, u'8'));
  Speak(std::u16string(10000, u'中'));
  std::u16string numbers;
  for (int i = 0; i < 2000; ++i) numbers += u"1,234.5:6/7-8 ";
  Speak(numbers);
}
