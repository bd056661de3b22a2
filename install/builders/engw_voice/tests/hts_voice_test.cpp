// The HTS voice reader on the real festvox-us-slt-hts voice and on damaged
// copies of it.
#include "install/builders/engw_voice/hts_voice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::filesystem::path kVoiceFile =
    "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice";

class HtsVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kVoiceFile)) GTEST_SKIP() << "festvox-us-slt-hts is not installed";
    // The whole file is kept as bytes so that each damage case can edit its own copy.
    std::ifstream in(kVoiceFile, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    bytes_ = all.str();
  }
  std::string bytes_;
};

TEST_F(HtsVoiceTest, ReadsTheSltVoice) {
  HtsVoice voice;
  std::string error;
  ASSERT_TRUE(ParseHtsVoice(bytes_, voice, &error)) << error;
  // A frame period of 160 samples at 32 kHz is 5 ms.
  EXPECT_EQ(voice.rate, 32000);
  EXPECT_EQ(voice.framePeriod, 160);
  EXPECT_EQ(voice.stateCount, 5);
  EXPECT_DOUBLE_EQ(voice.alpha, 0.45);
  // 45 static coefficients times 3 windows gives the vector size of 135.
  EXPECT_EQ(voice.mcepStatic, 45);
  EXPECT_EQ(voice.windowCount, 3);
  EXPECT_EQ(voice.labelFormat, "HTS_TTS_ENG");
  const ModelSet& m = voice.model;
  EXPECT_EQ(m.durationPdfCount, 1029);
  EXPECT_EQ(m.mcepVectorSize, 135);
  EXPECT_EQ(m.mcepPdfCount, (std::vector<int>{153, 147, 166, 158, 169}));
  EXPECT_EQ(m.logF0PdfCount, (std::vector<int>{507, 619, 1171, 866, 520}));
  EXPECT_EQ(voice.trees[kDurationTree].trees.size(), 1u);
  EXPECT_EQ(voice.trees[kLogF0Tree].trees.size(), 5u);
  EXPECT_EQ(voice.trees[kMcepTree].trees.size(), 5u);
  // Means that a mis-read layout would not give: durations of whole frames
  // or so, log F0 near that of a female voice, positive variances.
  for (int s = 0; s < 5; ++s) {
    for (int pdf = 1; pdf <= m.logF0PdfCount[s]; ++pdf) {
      const LogF0Stream& f0 = m.LogF0Streams(s, pdf)[0];
      ASSERT_GT(f0.variance, 0);
      // Only pdfs weighted toward voiced frames are checked. A natural-log mean between 4.0 and
      // 6.5 is roughly 55 to 665 Hz.
      if (f0.voicedWeight > 0.5) {
        ASSERT_TRUE(f0.mean > 4.0 && f0.mean < 6.5) << f0.mean;
      }
    }
    for (int pdf = 1; pdf <= m.mcepPdfCount[s]; ++pdf)
      for (int k = 0; k < m.mcepVectorSize; ++k) ASSERT_GT(m.McepVariances(s, pdf)[k], 0);
  }
  for (int pdf = 1; pdf <= m.durationPdfCount; ++pdf)
    for (int s = 0; s < 5; ++s) ASSERT_TRUE(m.DurationMeans(pdf)[s] >= 0.5 && m.DurationMeans(pdf)[s] < 200);
}

TEST_F(HtsVoiceTest, RefusesDamagedVoices) {
  struct Case {
    const char* what;
    std::string from;
    std::string to;
  };
  // Each case replaces the first occurrence of `from` with `to`, and `from` must be present, so
  // these strings are tied to this exact voice file.
  const Case cases[] = {
      {"no data section", "[DATA]", "[DATA-]"},
      {"another all-pass constant form", "ALPHA=0.45", "BETA=0.45"},
      {"a window the engine lacks", "3 -0.5 0.0 0.5", "3 -0.5 0.0 0.6"},
      {"a stream without multi-space F0", "IS_MSD[LF0]:1", "IS_MSD[LF0]:0"},
      {"a position beyond the data", "DURATION_PDF:0-41163", "DURATION_PDF:0-9941163"},
      {"a pdf block cut short", "DURATION_PDF:0-41163", "DURATION_PDF:0-41159"},
      {"a missing key", "NUM_STATES:5", "NUM_STATEZ:5"},
  };
  for (const Case& c : cases) {
    std::string damaged = bytes_;
    const std::size_t at = damaged.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.what;
    damaged.replace(at, c.from.size(), c.to);
    HtsVoice voice;
    std::string error;
    EXPECT_FALSE(ParseHtsVoice(damaged, voice, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  HtsVoice voice;
  std::string error;
  // Cutting the file in half must also be refused.
  EXPECT_FALSE(ParseHtsVoice(std::string_view(bytes_).substr(0, bytes_.size() / 2), voice, &error)) << "truncated";
}

}  // namespace
