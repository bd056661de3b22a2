/*
 * Writes a small synthetic voice under the test machine root, loads it into CHsmmEngine, and
 * checks the generated speech. Load writes the model files, reads mp.bin with LoadModelParameters,
 * then calls LoadVoiceModels; the last test group shows that the voice models refuse to load
 * before parameters exist. The checks cover frame counts per label, sample counts, signal level,
 * the appended F0 dump, the pitch and volume factors, length mode, and refusal of broken model
 * folders without ending the process.
 */
#include "engine/synth/hsmm_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <vector>

#include "engine/testing/engine_support.h"
#include "engine/synth/voicing.h"
#include "platform/testing/child_process.h"

namespace {

namespace fs = std::filesystem;
using synthtest::Label;

class HsmmEngineTest : public ::testing::Test {
 protected:
  fs::path Voices() const { return fs::path(kvtest::machineRoot()) / "voices"; }

  // Writes the small voice as <voices>/ENGW after `change` edits it, and
  // loads it into a new engine with the given windows.
  bool Load(CHsmmEngine& engine, const std::function<void(synthtest::SmallModel&)>& change = {}) {
    synthtest::SmallModel model = synthtest::MakeSmallModel();
    if (change) change(model);
    // Each load starts from an empty voices folder, so files from an earlier case cannot mix in.
    fs::remove_all(Voices());
    if (!synthtest::WriteSmallVoice(Voices(), "ENGW", model)) return false;
    return engine.LoadModelParameters(Voices() / "ENGW" / "mp.bin") && engine.LoadVoiceModels(Voices(), "ENGW", 2);
  }

  // Decodes 4-byte little-endian floats, one per frame. A partial value at the end stops the loop.
  static std::vector<float> ReadF0(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<float> values;
    unsigned char b[4];
    while (in.read(reinterpret_cast<char*>(b), 4)) {
      const std::uint32_t bits = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
      values.push_back(std::bit_cast<float>(bits));
    }
    return values;
  }
};

TEST_F(HsmmEngineTest, SynthesisesAChunkOfLabels) {
  // Three windows each for mel-cepstrum and log F0, matching the streams of the default small
  // model.
  CHsmmEngine engine(3, 3);
  ASSERT_TRUE(Load(engine));
  EXPECT_TRUE(engine.IsLoaded());
  EXPECT_EQ(engine.VoiceVariant(), 2);
  EXPECT_EQ(engine.GetSamplingRate(), 16000);

  const std::vector<LabelRecord> labels = synthtest::MakeLabels(20);
  GeneratedSpeech speech;
  ASSERT_TRUE(engine.GenerateSpeech(labels, {}, speech));
  ASSERT_EQ(speech.labelFrames.size(), labels.size());
  EXPECT_EQ(std::accumulate(speech.labelFrames.begin(), speech.labelFrames.end(), std::int64_t{0}), speech.frames);
  // 80 samples per frame comes from the frame period stored in the voice's mp.bin.
  EXPECT_EQ(speech.samples.size(), static_cast<std::size_t>(speech.frames) * 80);

  // Each label lasts its five state means, the rounding carried along.
  for (std::size_t k = 0; k < labels.size(); ++k) {
    const std::string_view phone = CentrePhone(labels[k].Text());
    // The expected frames per label are the sums of the five state duration means: 42.5 for sil,
    // 34 for a or i, 20.5 otherwise. The 1.5 slack allows for rounding carried from label to
    // label.
    const double mean = phone == "sil" ? 42.5 : (phone == "a" || phone == "i") ? 34.0 : 20.5;
    EXPECT_NEAR(static_cast<double>(speech.labelFrames[k]), mean, 1.5) << labels[k].Text();
  }
  // Speech, not silence and not a clipped square wave.
  double energy = 0;
  int clipped = 0;
  for (SHORT s : speech.samples) {
    energy += static_cast<double>(s) * s;
    clipped += s == 32767 || s == -32768;
  }
  const double rms = std::sqrt(energy / speech.samples.size());
  EXPECT_GT(rms, 50.0);
  // A level above 50 RMS rules out silence. Fewer than one clipped sample per thousand rules out
  // saturation.
  EXPECT_LT(clipped, static_cast<int>(speech.samples.size() / 1000));
}

TEST_F(HsmmEngineTest, StopsAtTheFirstLabelNotBeginningWithALetterOrDigit) {
  CHsmmEngine engine(3, 3);
  ASSERT_TRUE(Load(engine));
  std::vector<LabelRecord> labels = synthtest::MakeLabels(6);
  labels[3].SetText("#-a+k");
  GeneratedSpeech speech;
  ASSERT_TRUE(engine.GenerateSpeech(labels, {}, speech));
  // Label 3 starts with '#', so generation stops after the first three labels and still succeeds.
  EXPECT_EQ(speech.labelFrames.size(), 3u);

  // An empty first label stops generation at once: no frames and no samples, but no failure
  // either.
  labels[0].SetText("");
  ASSERT_TRUE(engine.GenerateSpeech(labels, {}, speech));
  EXPECT_TRUE(speech.samples.empty());
  EXPECT_EQ(speech.frames, 0);
}

TEST_F(HsmmEngineTest, PitchFactorScalesTheDumpedF0AndAppends) {
  const fs::path dump = fs::path(kvtest::machineRoot()) / "f0.bin";
  std::vector<LabelRecord> labels = synthtest::MakeLabels(10);
  CHsmmEngine engine(3, 3);
  ASSERT_TRUE(Load(engine));
  GeneratedSpeech plain, raised;
  ASSERT_TRUE(engine.GenerateSpeech(labels, dump, plain));
  // The dump holds 4 bytes per frame. The second call appends its F0 after the first, so the file
  // holds twice the frames.
  EXPECT_EQ(fs::file_size(dump), static_cast<std::uintmax_t>(plain.frames) * 4);
  for (LabelRecord& label : labels) label.pitchFactor = 2.0f;
  ASSERT_TRUE(engine.GenerateSpeech(labels, dump, raised));
  ASSERT_EQ(raised.frames, plain.frames);

  const std::vector<float> f0 = ReadF0(dump);
  ASSERT_EQ(f0.size(), static_cast<std::size_t>(2 * plain.frames));
  int voiced = 0;
  for (std::int64_t t = 0; t < plain.frames; ++t) {
    const float before = f0[t];
    const float after = f0[plain.frames + t];
    // Unvoiced frames dump 0 and stay 0 at any pitch factor. Voiced frames must double exactly.
    if (before == 0.0f) {
      EXPECT_EQ(after, 0.0f);
      continue;
    }
    ++voiced;
    EXPECT_GT(before, 100.0f);
    EXPECT_LT(before, 250.0f);
    EXPECT_NEAR(after / before, 2.0, 1e-5);
  }
  EXPECT_GT(voiced, 0);
}

TEST_F(HsmmEngineTest, VolumeFactorScalesTheSamples) {
  std::vector<LabelRecord> labels = synthtest::MakeLabels(8);
  // Two engines, so the half-volume run cannot inherit any state from the full-volume run.
  CHsmmEngine full(3, 3), half(3, 3);
  ASSERT_TRUE(Load(full));
  ASSERT_TRUE(Load(half));
  GeneratedSpeech loud, soft;
  ASSERT_TRUE(full.GenerateSpeech(labels, {}, loud));
  for (LabelRecord& label : labels) label.volumeFactor = 0.5f;
  ASSERT_TRUE(half.GenerateSpeech(labels, {}, soft));
  ASSERT_EQ(loud.samples.size(), soft.samples.size());
  double cross = 0, power = 0;
  for (std::size_t i = 0; i < loud.samples.size(); ++i) {
    cross += static_cast<double>(loud.samples[i]) * soft.samples[i];
    power += static_cast<double>(loud.samples[i]) * loud.samples[i];
  }
  // cross/power is the least-squares gain that maps the loud samples onto the soft ones; a volume
  // factor of 0.5 should give 0.5.
  EXPECT_NEAR(cross / power, 0.5, 0.01);
}

TEST_F(HsmmEngineTest, AnAllUnvoicedChunkIsNoiseOnly) {
  const fs::path dump = fs::path(kvtest::machineRoot()) / "f0-unvoiced.bin";
  CHsmmEngine engine(3, 3);
  ASSERT_TRUE(Load(engine));
  const std::vector<LabelRecord> labels = {Label("x-k+s"), Label("k-s+t"), Label("s-t+x")};
  GeneratedSpeech speech;
  ASSERT_TRUE(engine.GenerateSpeech(labels, dump, speech));
  for (float f0 : ReadF0(dump)) EXPECT_EQ(f0, 0.0f);
  const int nonZero = static_cast<int>(std::count_if(speech.samples.begin(), speech.samples.end(), [](SHORT s) { return s != 0; }));
  // Noise excitation should leave most samples non-zero even with no voiced frame.
  EXPECT_GT(nonZero, static_cast<int>(speech.samples.size() / 2));
}

TEST_F(HsmmEngineTest, LengthModeFitsTheChunkToWholeSeconds) {
  CHsmmEngine engine(3, 3);
  ASSERT_TRUE(Load(engine, [](synthtest::SmallModel& m) { m.parameters.length = 2.7; }));
  GeneratedSpeech speech;
  // Speed factors are ignored in length mode.
  std::vector<LabelRecord> labels = synthtest::MakeLabels(12);
  for (LabelRecord& label : labels) label.speedFactor = 2.0f;
  ASSERT_TRUE(engine.GenerateSpeech(labels, {}, speech));
  // 2 whole seconds of 80-sample frames at 16 kHz.
  EXPECT_NEAR(static_cast<double>(speech.frames), 400.0, 1.0);
  // The fit is made by raising durationRho, which shows in the working set after the call.
  EXPECT_GT(engine.WorkingParameters().durationRho, 0.0);

  // 120 labels of 5 states need 600 frames; 2.7 seconds hold 540.
  const std::vector<LabelRecord> many = synthtest::MakeLabels(120);
  // 2.7 s × 16000 / 80 = 540 frames, fewer than the 600 frames at least one per state for 120
  // labels × 5 states. The call fails and leaves no samples.
  EXPECT_FALSE(engine.GenerateSpeech(many, {}, speech));
  EXPECT_TRUE(speech.samples.empty());
}

TEST_F(HsmmEngineTest, MandarinWindowCountsGenerateToo) {
  CHsmmEngine engine(2, 3);
  // Swaps in a model built for two mel-cepstrum windows but keeps the parameters read from mp.bin.
  ASSERT_TRUE(Load(engine, [](synthtest::SmallModel& m) {
    const SynthesisParameters p = m.parameters;
    m = synthtest::MakeSmallModel(24, 2);
    m.parameters = p;
  }));
  GeneratedSpeech speech;
  ASSERT_TRUE(engine.GenerateSpeech(synthtest::MakeLabels(6), {}, speech));
  EXPECT_GT(speech.frames, 0);
}

TEST_F(HsmmEngineTest, RefusesBrokenModelFoldersWithoutEndingTheProcess) {
  struct Case {
    const char* name;
    BYTE mcepWindows;
    BYTE logF0Windows;
    std::function<void(synthtest::SmallModel&)> change;
  } const cases[] = {
      {"mcep leaf beyond its state's pdfs", 3, 3,
       [](synthtest::SmallModel& m) { m.trees[kMcepTree].trees[2].nodes[0].yes = LeafChild(5); }},
      {"log f0 leaf beyond its state's pdfs", 3, 3,
       [](synthtest::SmallModel& m) { m.trees[kLogF0Tree].trees[4].nodes[0].no = LeafChild(3); }},
      {"duration leaf beyond the pdfs", 3, 3,
       [](synthtest::SmallModel& m) { m.trees[kDurationTree].trees[0].nodes[1].yes = LeafChild(4); }},
      {"fewer mcep trees than states", 3, 3, [](synthtest::SmallModel& m) { m.trees[kMcepTree].trees.pop_back(); }},
      {"fewer log f0 trees than states", 3, 3, [](synthtest::SmallModel& m) { m.trees[kLogF0Tree].trees.resize(2); }},
      {"log f0 windows not the streams", 3, 2, {}},
      {"mcep vector not a multiple of the windows", 2, 3, {}},
      {"window count beyond the built-in windows", 4, 3, [](synthtest::SmallModel& m) {
         const SynthesisParameters p = m.parameters;
         m = synthtest::MakeSmallModel(24, 4);
         m.parameters = p;
       }},
      {"state and phone alignment together", 3, 3,
       [](synthtest::SmallModel& m) { m.parameters.stateAlignment = m.parameters.phoneAlignment = 1; }},
      {"length together with rho", 3, 3,
       [](synthtest::SmallModel& m) {
         m.parameters.length = 3;
         m.parameters.durationRho = 0.2;
       }},
  };
  for (const Case& c : cases) {
    CHsmmEngine engine(c.mcepWindows, c.logF0Windows);
    // A refused load must leave the engine unloaded, and generation must then fail instead of
    // running on partial models.
    EXPECT_FALSE(Load(engine, c.change)) << c.name;
    EXPECT_FALSE(engine.IsLoaded()) << c.name;
    GeneratedSpeech speech;
    EXPECT_FALSE(engine.GenerateSpeech(synthtest::MakeLabels(4), {}, speech)) << c.name;
  }
}

TEST_F(HsmmEngineTest, RefusesMissingFilesAndLoadsWithoutParameters) {
  CHsmmEngine engine(3, 3);
  ASSERT_TRUE(Load(engine));
  fs::remove(Voices() / "ENGW" / "sp.bin");
  EXPECT_FALSE(engine.LoadVoiceModels(Voices(), "ENGW", 0));
  EXPECT_FALSE(engine.IsLoaded());

  // Model files present but no mp.bin read yet.
  CHsmmEngine fresh(3, 3);
  // Rewrites the voice so that sp.bin exists again for the fresh engine.
  ASSERT_TRUE(Load(engine));
  EXPECT_FALSE(fresh.LoadVoiceModels(Voices(), "ENGW", 0));
  // The folder is found whatever the case of its name.
  ASSERT_TRUE(fresh.LoadModelParameters(Voices() / "ENGW" / "mp.bin"));
  // The folder was written as "ENGW" but is found as "engw".
  EXPECT_TRUE(fresh.LoadVoiceModels(Voices(), "engw", 0));
}

TEST_F(HsmmEngineTest, SecondParameterSetReplacesTheWorkingSet) {
  synthtest::SmallModel model = synthtest::MakeSmallModel();
  SynthesisParameters second = model.parameters;
  second.gain = 0.5;
  second.alpha = 0.35;
  ASSERT_TRUE(synthtest::WriteSmallVoice(Voices(), "ENGW", model, &second));
  CHsmmEngine engine(3, 3);
  ASSERT_TRUE(engine.LoadModelParameters(Voices() / "ENGW" / "mp.bin"));
  ASSERT_TRUE(engine.LoadVoiceModels(Voices(), "ENGW", 0));
  EXPECT_EQ(engine.WorkingParameters().gain, 1.0);
  // Switches the working set to the second set from mp.bin. The rate stays 16000 because both sets
  // must share it.
  engine.UseSecondParameterSet();
  EXPECT_EQ(engine.WorkingParameters().gain, 0.5);
  EXPECT_EQ(engine.WorkingParameters().alpha, 0.35);
  EXPECT_EQ(engine.GetSamplingRate(), 16000);
}

TEST_F(HsmmEngineTest, RefusesAPdfFileShorterThanItsCounts) {
  CHsmmEngine engine(3, 3);
  ASSERT_TRUE(Load(engine));
  const fs::path sp = Voices() / "ENGW" / "sp.bin";
  // Cutting 4 bytes leaves sp.bin shorter than the pdf counts it declares, and loading must fail.
  fs::resize_file(sp, fs::file_size(sp) - 4);
  EXPECT_FALSE(engine.LoadVoiceModels(Voices(), "ENGW", 0));
}

}  // namespace
