/*
 * Drives the Mandarin and English synthesizers on a small voice folder that SetUp writes under
 * KV_WINROOT. Each test checks the chunk the synthesizer fills: sample count, buffer capacity,
 * byte timings per label, unit and syllable records, and viseme event ids. The label-to-event-id
 * parsers are also tested directly. Removing any one voice file must stop loading, and Mandarin
 * synthesis must then fail with zero samples.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>
#include <filesystem>

#include "engine/synth/synth_chunk.h"
#include "engine/synth/chinese_synthesizer.h"
#include "engine/synth/chunk_timings.h"
#include "engine/synth/english_synthesizer.h"
#include "engine/synth/tests/chinese_units.h"
#include "engine/testing/engine_support.h"
#include "engine/text/text_unit_store.h"

namespace fs = std::filesystem;

namespace {

class LanguageSynthesizersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // KV_WINROOT must be set before these tests run, because the voice folder is written beneath
    // it.
    voice_ = fs::path(std::getenv("KV_WINROOT")) / "voice";
    // SetUp rewrites the folder before every test, so a test that removes or replaces a file does
    // not affect the next test.
    ASSERT_TRUE(synthtest::WriteSmallVoiceFolder(voice_));
  }
  std::string Folder() const { return voice_.string(); }

  fs::path voice_;
};

TEST_F(LanguageSynthesizersTest, ChineseChunkHasSamplesAndTimingsOfItsUnits) {
  CChineseSynthesizer chinese;
  ASSERT_TRUE(chinese.LoadS2P(Folder(), 0));
  CTextUnitStore store;
  // ㄇㄚ (two phones), punctuation, ㄧ (one phone), then a tail pause.
  for (const TextUnit& u : {synthtest::Syllable(24, 3), synthtest::Punctuation('2'), synthtest::Syllable(187, 1),
                            synthtest::Punctuation('5')}) {
    ASSERT_TRUE(store.Append(u));
  }
  CSynthChunk chunk;
  int samples = 0;
  ASSERT_TRUE(chinese.SynthesizeChunk(store, 0, 3, &samples, chunk));
  ASSERT_GT(samples, 0);
  // The samples form a whole number of 80-sample frames.
  EXPECT_EQ(samples % 80, 0);
  // The buffer was grown once, to the samples plus half a second.
  EXPECT_EQ(chunk.Capacity(), static_cast<std::size_t>(samples) * 2 + 16000);
  // m a sp i tail: five labels, two syllables, four unit openings (the tail pause opens one).
  ASSERT_EQ(chunk.labels.size(), 5u);
  // Label 2 is the sp between the syllables, which reports the silence event 50.
  EXPECT_EQ(chunk.labels[2].eventId, 50);
  EXPECT_EQ(chunk.syllableBytes.size(), 2u);
  ASSERT_EQ(chunk.units.size(), 4u);
  // Unit offsets are byte positions within the chunk. The first unit starts at 0, and the second
  // starts after the two labels of ㄇㄚ.
  EXPECT_EQ(chunk.units[0].bytes, 0u);
  DWORD total = 0;
  for (const LabelTiming& l : chunk.labels) total += l.bytes;
  // The label byte counts cover the whole chunk: their sum is the sample count times two bytes per
  // sample.
  EXPECT_EQ(total, static_cast<DWORD>(samples) * 2);
  EXPECT_EQ(chunk.units[1].bytes, chunk.labels[0].bytes + chunk.labels[1].bytes);
  // scaledLength rescales bytes by 2000/16000 with integer division, so 3200 bytes give 400.
  EXPECT_EQ(chunk.units[0].scaledLength, (chunk.labels[0].bytes + chunk.labels[1].bytes) * 2000 / 16000);
  EXPECT_EQ(chinese.PhoneEntryCount(), 5);  // m a 601 i SP

  // A second chunk reuses the grown buffer.
  const std::size_t capacity = chunk.Capacity();
  ASSERT_TRUE(chinese.SynthesizeChunk(store, 2, 1, &samples, chunk));
  EXPECT_EQ(chunk.Capacity(), capacity);
}

// English labels must map into 51..90, the range EnglishEventId gives (51 for aa up to 90 for any
// unrecognised name). SynthesizeLabels leaves the syllable and unit records empty.
TEST_F(LanguageSynthesizersTest, EnglishWordGetsTheEnglishVisemes) {
  CEnglishSynthesizer english;
  ASSERT_TRUE(english.LoadEnglishModels(Folder(), 0));
  CTextUnitStore store;
  ASSERT_TRUE(store.Append(synthtest::Letter('b', "bank")));
  const std::vector<LabelRecord> labels = english.BuildWordLabels(store, 0, "bank");
  ASSERT_FALSE(labels.empty());
  CSynthChunk chunk;
  int samples = 0;
  ASSERT_TRUE(english.SynthesizeLabels(labels, &samples, chunk));
  EXPECT_GT(samples, 0);
  // There is one timing for each input label.
  ASSERT_EQ(chunk.labels.size(), labels.size());
  for (const LabelTiming& l : chunk.labels) {
    EXPECT_GE(l.eventId, 51);
    EXPECT_LE(l.eventId, 90);
  }
  EXPECT_TRUE(chunk.syllableBytes.empty());
  EXPECT_TRUE(chunk.units.empty());
}

// Each case writes a fresh folder and removes one file, and loading both synthesizers must then
// fail. The && stops at the first failed load, so English loading is never tried when S2P.dat is
// missing.
TEST_F(LanguageSynthesizersTest, MissingOrRefusedFilesLeaveTheSynthesizerUnloaded) {
  const struct {
    const char* name;
    fs::path removed;
  } cases[] = {{"no S2P.dat", "CHN/S2P.dat"}, {"no Mandarin mp.bin", "CHN/mp.bin"}, {"no English mp.bin", "ENGW/mp.bin"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(synthtest::WriteSmallVoiceFolder(voice_));
    fs::remove(voice_ / c.removed);
    CChineseSynthesizer chinese;
    CEnglishSynthesizer english;
    const bool loaded = chinese.LoadS2P(Folder(), 0) && english.LoadEnglishModels(Folder(), 0);
    EXPECT_FALSE(loaded) << c.name;
    CTextUnitStore store;
    ASSERT_TRUE(store.Append(synthtest::Syllable(24, 1)));
    CSynthChunk chunk;
    // samples starts at 7, so the check below shows that a failed SynthesizeChunk writes 0 instead
    // of leaving the value unchanged.
    int samples = 7;
    EXPECT_FALSE(chinese.IsLoaded() && english.IsLoaded()) << c.name;
    // Only the Mandarin synthesizer is driven. When only the English load failed, no synthesis is
    // attempted.
    if (!chinese.IsLoaded()) {
      EXPECT_FALSE(chinese.SynthesizeChunk(store, 0, 1, &samples, chunk)) << c.name;
      EXPECT_EQ(samples, 0) << c.name;
    }
  }
}

// ChineseEventId takes the digits that end the centre phone, between '-' and '+'. It gives 50 for
// sil and sp, and 0 for ids of 50 or more, for names without digits or a centre, and for digits
// inside the name. EnglishEventId gives 51 for aa, 89 for zh and 90 for anything else.
TEST(ChunkTimings, EventIdsOfCentrePhones) {
  const struct {
    const char* label;
    WORD chinese;
    WORD english;
  } cases[] = {
      {"sil-a12+b/A:1", 12, 90}, {"x-sp+b", 50, 90}, {"a-sil+sp", 50, 90}, {"x-aa+b", 0, 51},
      {"x-zh+b", 0, 89},         {"no centre", 0, 90},
      // The id ends the name: a two-letter phone carries one digit.
      {"sil-zh3+a07/A:4", 3, 90}, {"x-a07+b", 7, 90}, {"x-i49+b", 49, 90},
      // Never the first character, never a stray digit inside the name.
      {"x-7+b", 0, 90}, {"x-a7x+b", 0, 90},
      // Ids from 50 on would read as silence or an English phone.
      {"x-a50+b", 0, 90}, {"x-a99+b", 0, 90}, {"x-a000012+b", 12, 90}, {"x-a99999999999+b", 0, 90},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChineseEventId(c.label), c.chinese) << c.label;
    EXPECT_EQ(EnglishEventId(c.label), c.english) << c.label;
  }
}

// What the Mandarin voice's S2P.dat names reach the viseme events as: the
// ids its phone names carry, silence between the syllables.
TEST_F(LanguageSynthesizersTest, ChineseVisemesCarryTheIdsOfThePhoneNames) {
  SyllablePhoneTable table{};
  auto set = [&](int index, std::initializer_list<const char*> phones) {
    // set takes the 1-based syllable number while the table is 0-based, so set(24, …) fills
    // table[23].
    SyllablePhones& s = table[index - 1];
    // Each name is copied with its terminating zero and counted, so every name must fit in the
    // fixed array.
    for (const char* p : phones) std::memcpy(s.names[s.count++].data(), p, std::strlen(p) + 1);
  };
  set(24, {"m21", "a01"});
  set(186, {"zh4", "i3"});
  ASSERT_TRUE(synthtest::WriteSyllablePhoneFile(voice_ / "CHN" / "S2P.dat", table));
  CChineseSynthesizer chinese;
  ASSERT_TRUE(chinese.LoadS2P(Folder(), 0));
  CTextUnitStore store;
  for (const TextUnit& u : {synthtest::Syllable(24, 3), synthtest::Punctuation('2'), synthtest::Syllable(186, 1)}) {
    ASSERT_TRUE(store.Append(u));
  }
  CSynthChunk chunk;
  int samples = 0;
  ASSERT_TRUE(chinese.SynthesizeChunk(store, 0, 3, &samples, chunk));
  std::vector<WORD> ids;
  for (const LabelTiming& l : chunk.labels) ids.push_back(l.eventId);
  // 21 and 1 come from m21 and a01, with the leading zero dropped. 50 is the silence at the
  // punctuation. 4 and 3 come from zh4 and i3.
  EXPECT_EQ(ids, (std::vector<WORD>{21, 1, 50, 4, 3}));
}

}  // namespace
