// The converted voice speaking: an English sentence through the English
// synthesizer, a Mandarin/English sentence through the chunk driver, and an
// English text through the engine object's Speak. Each must give audible
// speech of a plausible length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/sapi/chunk_driver.h"
#include "engine/testing/engine_support.h"
#include "engine/sapi/voice_manager.h"
#include "engine/synth/english_synthesizer.h"
#include "engine/synth/tests/chinese_units.h"
#include "engine/text/text_unit_store.h"
#include "engine/text/utterance.h"
#include "install/builders/engw_voice/engw_converter.h"
#include "platform/testing/child_process.h"
#include "platform/win32/paths.h"

namespace {

// Every test in this file is skipped when this voice file is absent, because the check sits in the
// fixture's SetUp.
const std::filesystem::path kVoiceFile =
    "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice";

// "the quick brown fox jumps over the lazy dog" as the lexicon gives it.
const char* const kSentence[] = {"DHAX0",      "kwIH1k",   "brAW1n", "fAA1ks", "jAH1mps",
                                 "OW1vER0",    "DHAX0",    "lEY1zIY0", "dAO1g"};

// A block of 16-bit samples reduced to its duration, RMS level in dB below full scale and the
// share of samples at either rail. The defaults, with rmsDb at -200, are what an empty block
// reports.
struct Loudness {
  double seconds = 0;
  double rmsDb = -200;      // relative to full scale
  double clipped = 0;       // share of samples at full scale
};

// rate is in samples per second. An empty vector returns the defaults at once, which also keeps
// the divisions below from dividing by zero.
Loudness Measure(const std::vector<int>& samples, int rate) {
  Loudness l;
  if (samples.empty()) return l;
  double sum = 0;
  std::size_t clipped = 0;
  for (int s : samples) {
    sum += static_cast<double>(s) * s;
    // Both rails count: 32767 is the highest 16-bit value and -32768 the lowest.
    if (s >= 32767 || s <= -32768) ++clipped;
  }
  l.seconds = static_cast<double>(samples.size()) / rate;
  // The 1e-12 keeps log10 finite on all-zero input, so silence reads as 20·log10(1e-12) = -240 dB.
  // For example, a constant 3277 gives an RMS of about 0.1 of full scale, which is -20 dB.
  l.rmsDb = 20 * std::log10(std::sqrt(sum / static_cast<double>(samples.size())) / 32768.0 + 1e-12);
  l.clipped = static_cast<double>(clipped) / static_cast<double>(samples.size());
  return l;
}

class EngwSpeechTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kVoiceFile)) GTEST_SKIP() << "festvox-us-slt-hts is not installed";
    // source_ is read here once per test and is then used by every WriteVoice call.
    ASSERT_TRUE(ReadHtsVoice(kVoiceFile, source_, &error_)) << error_;
  }
  // Writes the converted voice as <voice>/ENGW.
  void WriteVoice(const std::filesystem::path& voice) {
    EngwFigures figures;
    // Because ASSERT_TRUE in a helper returns only from the helper, callers wrap WriteVoice in
    // ASSERT_NO_FATAL_FAILURE so that a failed write stops the test.
    ASSERT_TRUE(WriteEngwFolder(source_, EngwTarget{}, voice / "ENGW", figures, &error_)) << error_;
  }

  HtsVoice source_;
  std::string error_;
};

TEST_F(EngwSpeechTest, EnglishSentenceIsAudibleSpeechOfPlausibleLength) {
  const std::filesystem::path voice = std::filesystem::path(kvtest::machineRoot()) / "voice";
  ASSERT_NO_FATAL_FAILURE(WriteVoice(voice));
  CEnglishSynthesizer synthesizer;
  ASSERT_TRUE(synthesizer.LoadEnglishModels(voice.string(), 0));
  // The 16000 rate is relied on below, both by the Measure calls and by the 80 samples per frame.
  ASSERT_EQ(synthesizer.GetSamplingRate(), 16000);

  const CTextUnitStore store;
  std::vector<LabelRecord> labels;
  for (const char* word : kSentence) {
    // The labels are built word by word and joined in order, so the per-word phone counts
    // recomputed in the second loop line up with speech.labelFrames.
    const std::vector<LabelRecord> w = synthesizer.BuildWordLabels(store, -1, word);
    ASSERT_FALSE(w.empty()) << word;
    labels.insert(labels.end(), w.begin(), w.end());
  }
  GeneratedSpeech speech;
  ASSERT_TRUE(synthesizer.GenerateSpeech(labels, {}, speech));
  const Loudness all = Measure(std::vector<int>(speech.samples.begin(), speech.samples.end()), 16000);
  // Nine words said one by one: about a third of a second each.
  EXPECT_GT(all.seconds, 1.5);
  EXPECT_LT(all.seconds, 6.0);
  // -35 dB is an RMS of about 1.8% of full scale. Fewer than 0.1% of the samples may sit at a
  // rail.
  EXPECT_GT(all.rmsDb, -35.0);
  EXPECT_LT(all.clipped, 0.001);
  // No word is lost in silence.
  std::size_t at = 0;
  std::size_t label = 0;
  for (const char* word : kSentence) {
    // The labels are rebuilt only to learn how many of them this word contributed. This relies on
    // BuildWordLabels giving the same count as in the first loop.
    const std::size_t phones = synthesizer.BuildWordLabels(store, -1, word).size();
    std::int64_t frames = 0;
    for (std::size_t k = 0; k < phones; ++k) frames += speech.labelFrames[label + k];
    label += phones;
    // Each frame spans 80 samples, which is 5 ms at 16 kHz. For example, a word of 60 frames
    // covers 4800 samples, or 0.3 s.
    const std::size_t count = static_cast<std::size_t>(frames) * 80;
    // This keeps the slice for this word inside the buffer before it is measured.
    ASSERT_LE(at + count, speech.samples.size());
    const Loudness w = Measure(std::vector<int>(speech.samples.begin() + at, speech.samples.begin() + at + count), 16000);
    // 0.08 s is 16 frames. A word that has collapsed to a few frames, or that has gone quiet,
    // fails here by name.
    EXPECT_GT(w.seconds, 0.08) << word;
    EXPECT_GT(w.rmsDb, -40.0) << word;
    at += count;
  }
}

TEST_F(EngwSpeechTest, MandarinAndEnglishSentenceSpeaksBothThroughTheChunkDriver) {
  const std::string folder = "C:\\Voices\\Mixed";
  // The Windows-style folder is mapped onto the host file system. The engine objects get the
  // Windows form and the file operations get the host form.
  const std::filesystem::path host = kv::win32::hostPathA(folder);
  ASSERT_TRUE(synthtest::WriteSmallVoiceFolder(host));
  // The small voice's own ENGW folder is removed so that the converted voice written next takes
  // its place.
  std::filesystem::remove_all(host / "ENGW");
  ASSERT_NO_FATAL_FAILURE(WriteVoice(host));
  CVoiceInstance voice;
  ASSERT_TRUE(voice.Create(folder));
  ASSERT_TRUE(voice.Load(0));
  CUtterance utterance(&voice, false);
  using synthtest::Letter;
  using synthtest::Syllable;
  // The word pass writes the word into its first unit, the pronunciation
  // as its word for speech.
  auto word = [](const char* written, const char* spoken) {
    TextUnit u = Letter(written[0], written);
    std::strncpy(u.spokenWord, spoken, kWordTextSize - 1);
    return u;
  };
  // 你好 hello 好 world
  for (const TextUnit& u : {Syllable(24, 3, 2), Syllable(187, 3, 1), word("hello", "hAX0lOW1"), Letter('e'), Letter('l'),
                            Letter('l'), Letter('o'), Syllable(8, 3), word("world", "wER1ld"), Letter('o'), Letter('r'),
                            Letter('l'), Letter('d')}) {
    ASSERT_TRUE(utterance.Store()->Append(u));
  }
  std::unique_ptr<IChunkSource> driver = MakeChunkDriver();
  CSynthChunk chunk;
  std::vector<double> englishSeconds;
  int chinese = 0;
  // index moves on only when a chunk is the last one for the units starting at index. Until then
  // the driver is called again with the same index to get the following chunks.
  for (int index = 0; index < utterance.Store()->Count();) {
    CTextUnitCursor cursor;
    int used = 0;
    ASSERT_TRUE(driver->SynthesizeNextChunk(utterance, index, cursor, chunk, &used)) << index;
    const TextUnit* first = utterance.Store()->At(index);
    std::vector<int> samples;
    // The chunk bytes are little-endian 16-bit samples, low byte first. The cast to int16_t
    // restores the sign, so bytes 0x00, 0x80 give -32768. An odd trailing byte is dropped.
    for (std::size_t b = 0; b + 1 < static_cast<std::size_t>(chunk.byteCount); b += 2)
      samples.push_back(static_cast<std::int16_t>(chunk.samples[b] | chunk.samples[b + 1] << 8));
    const Loudness l = Measure(samples, 16000);
    // A chunk is classed by its first unit. Mandarin chunks are counted but not measured.
    if (first->doubleByte) {
      ++chinese;
    } else {
      EXPECT_GT(l.rmsDb, -35.0) << "English chunk at " << index;
      EXPECT_LT(l.clipped, 0.001) << "English chunk at " << index;
      englishSeconds.push_back(l.seconds);
    }
    // std::max(used, 1) moves index forward by at least one unit even if the driver reports none
    // used, so the loop cannot stall.
    if (chunk.IsLast()) index += std::max(used, 1);
  }
  // Every chunk starting at a double-byte unit is counted, last or not, so exactly two such chunks
  // are expected.
  EXPECT_EQ(chinese, 2);
  ASSERT_EQ(englishSeconds.size(), 2u);
  for (double s : englishSeconds) {
    EXPECT_GT(s, 0.25);
    EXPECT_LT(s, 1.5);
  }
}

TEST_F(EngwSpeechTest, EngineSpeaksEnglishTextWithTheConvertedVoice) {
  ASSERT_EQ(enginetest::InstallVoice(), S_OK);
  const std::filesystem::path host = kv::win32::hostPathA(enginetest::kVoicePath);
  std::filesystem::remove_all(host / "ENGW");
  ASSERT_NO_FATAL_FAILURE(WriteVoice(host));
  enginetest::LoadedEngine loaded;
  ASSERT_EQ(enginetest::VoiceToken(loaded.token), S_OK);
  CTTSEngObj* made = nullptr;
  ASSERT_EQ(CTTSEngObj::createObject(&made), S_OK);
  // loaded.engine takes over the object returned by createObject through attach.
  loaded.engine = kv::com::ComPtr<CTTSEngObj>::attach(made);
  ASSERT_EQ(loaded.engine->SetObjectToken(loaded.token.get()), S_OK);

  kv::sapi::ScriptedSite site;
  // ScriptedSite collects the audio the engine writes. That audio is then turned back into samples
  // for Measure.
  ASSERT_EQ(kv::sapi::speakWithSite(loaded.engine.get(), u"hello world", SPF_IS_XML, site), S_OK);
  const std::vector<BYTE> audio = site.audio();
  const Loudness l = Measure(enginetest::Samples(audio), 16000);
  // Two words must come to between 0.5 and 4 s. The loudness floor of -38 dB is a little looser
  // than in the tests above.
  EXPECT_GT(l.seconds, 0.5);
  EXPECT_LT(l.seconds, 4.0);
  EXPECT_GT(l.rmsDb, -38.0);
  EXPECT_LT(l.clipped, 0.001);
}

}  // namespace
