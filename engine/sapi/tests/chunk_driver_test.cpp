/*
 * Drives the chunk driver over a small test voice. Each test loads the voice, appends units to an
 * utterance and collects every chunk, then checks how many units each chunk used and how many
 * bytes it held. Chunks() follows the Speak loop: a chunk not marked last is asked for again at
 * the same index. The index moves on only after the last piece, by the units used or at least one.
 * Load must run before Add, and reloading gives a fresh voice and utterance.
 */
#include "engine/sapi/chunk_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sapi/voice_manager.h"
#include "engine/synth/chinese_synthesizer.h"
#include "engine/synth/english_synthesizer.h"
#include "engine/synth/tests/chinese_units.h"
#include "engine/testing/engine_support.h"
#include "engine/text/utterance.h"
#include "platform/win32/paths.h"

namespace {

using synthtest::Letter;
using synthtest::Punctuation;
using synthtest::Syllable;

const std::string kVoice = "C:\\Voices\\Small";

struct Chunk {
  int used = 0;
  int bytes = 0;
  bool silence = false;
  bool last = true;
  std::size_t labels = 0;
};

class ChunkDriverTest : public ::testing::Test {
 protected:
  // Rewrites the voice folder and builds a new voice and utterance, so the looping tests start
  // each case clean. eightBit asks the utterance for 8-bit output.
  void Load(int chineseRate = 16000, bool eightBit = false) {
    ASSERT_TRUE(synthtest::WriteSmallVoiceFolder(kv::win32::hostPathA(kVoice), chineseRate));
    voice_ = std::make_unique<CVoiceInstance>();
    ASSERT_TRUE(voice_->Create(kVoice));
    ASSERT_TRUE(voice_->Load(0));
    utterance_ = std::make_unique<CUtterance>(voice_.get(), eightBit);
  }
  void Add(std::initializer_list<TextUnit> units) {
    for (const TextUnit& u : units) ASSERT_TRUE(utterance_->Store()->Append(u));
  }
  // Every chunk of the sentence, as the Speak loop asks for them.
  std::vector<Chunk> Chunks() {
    std::vector<Chunk> chunks;
    int index = 0;
    while (index < utterance_->Store()->Count()) {
      CTextUnitCursor cursor;
      Chunk c;
      if (!driver_->SynthesizeNextChunk(*utterance_, index, cursor, chunk_, &c.used)) {
        ADD_FAILURE() << "no chunk at " << index;
        break;
      }
      c.bytes = chunk_.byteCount;
      c.silence = chunk_.IsSilence();
      c.last = chunk_.IsLast();
      c.labels = chunk_.labels.size();
      chunks.push_back(c);
      // A piece that is not last leaves the index where it is, so the rest of the same units comes
      // next.
      if (!c.last) continue;
      // A chunk that used 0 units, such as a bookmark, still moves the index on by one.
      index += std::max(c.used, 1);
    }
    return chunks;
  }

  std::unique_ptr<CVoiceInstance> voice_;
  std::unique_ptr<CUtterance> utterance_;
  std::unique_ptr<IChunkSource> driver_ = MakeChunkDriver();
  CSynthChunk chunk_;
};

// 3000 ms at 16 kHz, 16-bit, is 96000 bytes. It comes as a 64000-byte piece (2 s) and then a
// 32000-byte piece (1 s), and each piece reports one unit used.
TEST_F(ChunkDriverTest, LongSilenceComesInBufferSizedPiecesOfOneUnit) {
  Load();
  Add({synthtest::Silence(3000)});
  const std::vector<Chunk> chunks = Chunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].bytes, 32000 * 2);
  EXPECT_FALSE(chunks[0].last);
  EXPECT_TRUE(chunks[0].silence);
  EXPECT_EQ(chunks[1].bytes, 16000 * 2);
  EXPECT_TRUE(chunks[1].last);
  EXPECT_EQ(chunks[0].used, 1);
  EXPECT_EQ(chunks[1].used, 1);
  EXPECT_EQ(chunk_.silenceMs, 3000);
}

// The two syllables form one chunk; the four letters of "bank" form a second chunk that carries
// labels.
TEST_F(ChunkDriverTest, ChineseThenEnglishWordGiveTwoChunks) {
  Load();
  Add({Syllable(24, 3, 2), Syllable(187, 3, 1), Letter('b', "bank"), Letter('a'), Letter('n'), Letter('k')});
  const std::vector<Chunk> chunks = Chunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].used, 2);
  EXPECT_GT(chunks[0].bytes, 0);
  EXPECT_EQ(chunks[1].used, 4);
  EXPECT_GT(chunks[1].bytes, 0);
  EXPECT_GT(chunks[1].labels, 0u);
}

TEST_F(ChunkDriverTest, RunsSplitAtPunctuationPausesAndBookmarks) {
  Load();
  TextUnit bookmark = synthtest::Silence(0);
  bookmark.type = UnitType::Bookmark;
  // 你，。好 pause 好 bookmark
  Add({Syllable(24, 1), Punctuation('3'), Punctuation('5'), Syllable(187, 2), Letter(' '), Syllable(8, 4), bookmark});
  const std::vector<Chunk> chunks = Chunks();
  // The first syllable takes the first mark with it. The second mark stands alone (16 samples),
  // then come a syllable, the pause (160 samples, not flagged as silence), a syllable, and the
  // bookmark, which uses 0 units and writes no bytes.
  const std::vector<int> used = {2, 1, 1, 1, 1, 0};
  ASSERT_EQ(chunks.size(), used.size());
  for (std::size_t k = 0; k < used.size(); ++k) EXPECT_EQ(chunks[k].used, used[k]) << k;
  EXPECT_EQ(chunks[1].bytes, 16 * 2);   // a lone mark: 1 ms
  EXPECT_EQ(chunks[3].bytes, 160 * 2);  // a pause: 10 ms
  EXPECT_FALSE(chunks[3].silence);
  EXPECT_EQ(chunks[5].bytes, 0);
}

// A word that came whole in one unit covers that unit only, whatever the
// length of its written form; a word found in the text covers its letters.
TEST_F(ChunkDriverTest, WholeWordUnitsSpeakOneUnitEach) {
  struct Case {
    const char* what;
    std::vector<TextUnit> units;
    std::vector<int> used;
  };
  TextUnit hello = Letter('a', "hello");  // as markup gives it: code 'a'
  TextUnit one = Letter('a', "one");
  TextUnit hundred = Letter('a', "hundred");
  const Case cases[] = {
      {"pronounced word, then a word of the text", {hello, Letter('b', "bank"), Letter('a'), Letter('n'), Letter('k')}, {1, 4}},
      {"pronounced word last", {Syllable(24, 3), hello}, {1, 1}},
      {"words of a number reading", {one, hundred, one}, {1, 1, 1}},
      {"pronounced word before letters it does not spell", {hello, Letter('e'), Letter('l')}, {1, 1, 1}},
      {"upper-case letters of a word", {Letter('B', "bank"), Letter('A'), Letter('N'), Letter('K')}, {4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load();
    for (const TextUnit& u : c.units) ASSERT_TRUE(utterance_->Store()->Append(u));
    std::vector<int> used;
    std::size_t at = 0;
    for (const Chunk& chunk : Chunks()) {
      used.push_back(chunk.used);
      // Every word with a pronunciation is heard.
      if (at < c.units.size() && c.units[at].spokenWord[0] != '\0') {
        EXPECT_GT(chunk.bytes, 0) << at;
      }
      at += static_cast<std::size_t>(std::max(chunk.used, 1));
    }
    EXPECT_EQ(used, c.used);
  }
}

// Five more identical syllables than the cap split into one full chunk and then a chunk of five.
TEST_F(ChunkDriverTest, RunsKeepTheUnitCap) {
  Load();
  for (int k = 0; k < kMaxChunkUnits + 5; ++k) Add({Syllable(8, 1)});
  const std::vector<Chunk> chunks = Chunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].used, kMaxChunkUnits);
  EXPECT_EQ(chunks[1].used, 5);
}

TEST_F(ChunkDriverTest, EightBitOutputOnlyForAnEightKilohertzModel) {
  const struct {
    int rate;
    int bytesPerSample;
  } cases[] = {{16000, 2}, {8000, 1}};
  for (const auto& c : cases) {
    Load(c.rate, true);
    chunk_.samples.clear();
    Add({synthtest::Silence(100)});
    const std::vector<Chunk> chunks = Chunks();
    ASSERT_EQ(chunks.size(), 1u);
    // The silence follows the English model's rate (16 kHz), the bytes the output's width.
    EXPECT_EQ(chunks[0].bytes, 1600 * c.bytesPerSample) << c.rate;
  }
}

// The first two letters, made with a third argument of 1, are spoken as one chunk. The third
// letter follows alone. The English working parameters must come back unchanged.
TEST_F(ChunkDriverTest, SpelledLettersSpeakAsOneGroupWithTheSecondSet) {
  Load();
  Add({Letter('a', "a", 1), Letter('b', "b", 1), Letter('c', "bank")});
  // A working set that differs from the stored second one must come back.
  voice_->EnglishSynthesizer()->WorkingParameters().durationRho = 0.25;
  const std::vector<Chunk> chunks = Chunks();
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].used, 2);
  EXPECT_GT(chunks[0].bytes, 0);
  EXPECT_EQ(chunks[1].used, 1);
  EXPECT_EQ(voice_->EnglishSynthesizer()->WorkingParameters().durationRho, 0.25);
}

}  // namespace
