/*
 * Checks GenerateWaveform on a single label with chosen state durations and voicing. It confirms
 * the sample count is frames x 80, checks that default parameters produce sound, and inspects
 * which log-F0 frames keep dynamic terms. The log-F0 stream is indexed by voiced frame, not by
 * chunk frame.
 */
#include "engine/synth/waveform_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// One label whose states last `durations` frames with the given voicing; a
// flat spectrum and log-F0 streams with variance 0.5 everywhere.
struct Fixture {
  ModelSet model;
  std::vector<double> mcepMeans = std::vector<double>(6, 0.0);
  std::vector<double> mcepVariances = std::vector<double>(6, 1.0);
  // Three log-F0 streams with mean 5 and variance 0.5, so every inverse variance that is kept
  // equals 2.0.
  std::vector<LogF0Stream> logF0 = std::vector<LogF0Stream>(3, LogF0Stream{5.0, 0.5, 1.0, 0.0});
  ChunkModel chunk;
  WaveformStreams streams;
  MlsaVocoder vocoder;
  SynthesisParameters parameters;

  Fixture(const std::vector<int>& durations, const std::string& voicing) {
    model.stateCount = static_cast<int>(durations.size());
    model.mcepVectorSize = 6;
    model.logF0StreamCount = 3;
    chunk.stateCount = model.stateCount;
    chunk.labels.push_back(LabelModel{});
    for (std::size_t s = 0; s < durations.size(); ++s) {
      StateModel state;
      state.duration = durations[s];
      state.voiced = voicing[s] == '1';
      state.logF0 = logF0.data();
      state.mcepMeans = mcepMeans.data();
      state.mcepVariances = mcepVariances.data();
      chunk.states.push_back(state);
    }
    streams.mcepWindows = 3;
    streams.logF0Windows = 3;
    // A frame period of 80 samples, which every sample-count check below multiplies by.
    vocoder.Prepare(5, 16000, 80);
  }

  std::vector<SHORT> Run() {
    std::vector<SHORT> samples;
    GenerateWaveform(chunk, model, streams, parameters, vocoder, {}, samples);
    return samples;
  }
};

// A parameter set made in code (no mp.bin) speaks: F0 and gain are not 0.
TEST(WaveformGeneration, DefaultParametersSpeak) {
  Fixture f({4, 4, 4}, "111");
  const std::vector<SHORT> samples = f.Run();
  // 4 + 4 + 4 = 12 frames of 80 samples.
  ASSERT_EQ(samples.size(), 12u * 80);
  EXPECT_TRUE(std::any_of(samples.begin(), samples.end(), [](SHORT s) { return s != 0; }));
}

TEST(WaveformGeneration, DynamicLogF0TermsOnlyWhereTheWholeWindowIsVoiced) {
  // Frames: u u V u u V V V u -> voiced frames 2, 5, 6, 7.
  Fixture f({2, 1, 2, 3, 1}, "01010");
  const std::vector<SHORT> samples = f.Run();
  EXPECT_EQ(samples.size(), 9u * 80);
  ASSERT_EQ(f.streams.logF0.Frames(), 4);
  struct Case {
    int voicedFrame;
    bool dynamics;
  } const cases[] = {{0, false}, {1, false}, {2, true}, {3, false}};
  for (const Case& c : cases) {
    const double* ivar = f.streams.logF0.InverseVariances(c.voicedFrame);
    EXPECT_EQ(ivar[0], 2.0) << c.voicedFrame;
    EXPECT_EQ(ivar[1], c.dynamics ? 2.0 : 0.0) << c.voicedFrame;
    EXPECT_EQ(ivar[2], c.dynamics ? 2.0 : 0.0) << c.voicedFrame;
  }
}

TEST(WaveformGeneration, VoicedFramesAtTheChunkEdgesHaveNoDynamics) {
  // Three voiced frames: frames 0 and 2 sit at the chunk edges, so their window leaves the chunk
  // and only the middle frame keeps dynamics.
  Fixture f({2, 1}, "11");
  f.Run();
  ASSERT_EQ(f.streams.logF0.Frames(), 3);
  EXPECT_EQ(f.streams.logF0.InverseVariances(0)[1], 0.0);
  EXPECT_EQ(f.streams.logF0.InverseVariances(1)[1], 2.0);
  EXPECT_EQ(f.streams.logF0.InverseVariances(2)[2], 0.0);
}

TEST(WaveformGeneration, UnvoicedChunkHasNoLogF0Frames) {
  // With no voiced frames the log-F0 stream is empty, yet all 7 frames still produce samples.
  Fixture f({3, 4}, "00");
  const std::vector<SHORT> samples = f.Run();
  EXPECT_EQ(f.streams.logF0.Frames(), 0);
  EXPECT_EQ(samples.size(), 7u * 80);
}

}  // namespace
