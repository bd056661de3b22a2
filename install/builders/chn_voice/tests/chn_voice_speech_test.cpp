// Speech of a small built voice, measured with SPTK's pitch extraction: the
// four tones keep their shapes and unvoiced initials begin without voice.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "install/builders/chn_voice/tests/small_chn_voice.h"

namespace {

class ChnVoiceSpeechTest : public ::testing::Test {
 protected:
  // The voice is built once for the whole suite. When that build fails, its error is printed once
  // here and every test then stops at SetUp.
  static void SetUpTestSuite() {
    std::string error;
    built_ = chntest::BuildSmallVoice(&error);
    if (!built_) std::fprintf(stderr, "build: %s\n", error.c_str());
  }
  void SetUp() override { ASSERT_TRUE(built_); }

  static bool built_;
};

bool ChnVoiceSpeechTest::built_ = false;

// The mean over [from, to); callers must keep to above from, or the division is by zero.
double Mean(const std::vector<float>& v, std::size_t from, std::size_t to) {
  return std::accumulate(v.begin() + from, v.begin() + to, 0.0) / static_cast<double>(to - from);
}

// Start, middle and end F0 of the voiced frames, each the mean of a fifth.
struct Contour {
  double start = 0, middle = 0, end = 0, lowest = 0;
};

// Only frames with F0 above 0 count. With fewer than 10, every field stays 0, which the tone test
// reports as too few voiced frames. With n = 23: start averages frames 0-3, middle 9-12, end
// 19-22.
Contour ContourOf(const std::vector<float>& f0) {
  std::vector<float> voiced;
  for (float v : f0) {
    if (v > 0) voiced.push_back(v);
  }
  Contour c;
  const std::size_t n = voiced.size();
  if (n < 10) return c;
  c.start = Mean(voiced, 0, n / 5);
  c.middle = Mean(voiced, 2 * n / 5, 3 * n / 5);
  c.end = Mean(voiced, n - n / 5, n);
  c.lowest = *std::min_element(voiced.begin(), voiced.end());
  return c;
}

TEST_F(ChnVoiceSpeechTest, TonesKeepTheirShapes) {
  const SyllablePhoneTable table = chntest::PhoneTable();
  struct Case {
    int syllable;
    const char* name;
  } syllables[] = {{24, "ma"}, {8, "a"}, {186, "yi"}, {193, "li"}, {264, "nian"}};
  for (const Case& s : syllables) {
    Contour tones[5];
    for (int tone = 1; tone <= 4; ++tone) {
      std::vector<SHORT> samples;
      std::vector<std::int64_t> labelFrames;
      ASSERT_TRUE(
          chnvoice::SpeakSyllables(chntest::VoiceFolder(), "CHN", table, {{s.syllable, tone}}, samples, &labelFrames));
      // The syllable's frames, without the pause after it.
      std::vector<float> f0 = chntest::PitchOf(samples, std::string(s.name) + std::to_string(tone));
      // labelFrames holds one length per label; summing all but the last drops the trailing pause,
      // so f0 is cut to the syllable's own frames.
      const std::int64_t syllableFrames = std::accumulate(labelFrames.begin(), labelFrames.end() - 1, std::int64_t{0});
      ASSERT_GE(static_cast<std::int64_t>(f0.size()), syllableFrames);
      f0.resize(static_cast<std::size_t>(syllableFrames));
      tones[tone] = ContourOf(f0);
      const Contour& c = tones[tone];
      ASSERT_GT(c.start, 0) << s.name << tone << ": too few voiced frames";
      std::printf("%s%d: start %.0f middle %.0f end %.0f lowest %.0f Hz\n", s.name, tone, c.start, c.middle, c.end,
                  c.lowest);
    }
    SCOPED_TRACE(s.name);
    // 1 level and high, 2 rising, 3 dipping (isolated: it rises again) and
    // low, 4 falling.
    EXPECT_NEAR(tones[1].end / tones[1].start, 1.0, 0.08);
    EXPECT_GT(tones[1].middle, 250);
    EXPECT_GT(tones[2].end / tones[2].start, 1.15);
    EXPECT_LT(tones[3].middle, tones[3].start);
    EXPECT_LT(tones[3].middle, tones[3].end);
    EXPECT_LT(tones[3].lowest, 195);
    EXPECT_LT(tones[4].end / tones[4].start, 0.85);
    EXPECT_GT(tones[4].start - tones[4].end, 40);
  }
}

TEST_F(ChnVoiceSpeechTest, UnvoicedInitialsBeginWithoutVoice) {
  const SyllablePhoneTable table = chntest::PhoneTable();
  struct Case {
    int syllable;
    const char* name;
  } cases[] = {{14, "sa"}, {11, "sha"}, {25, "fa"}, {17, "ha"}, {16, "ka"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<SHORT> samples;
    std::vector<std::int64_t> labelFrames;
    ASSERT_TRUE(
        chnvoice::SpeakSyllables(chntest::VoiceFolder(), "CHN", table, {{c.syllable, 1}}, samples, &labelFrames));
    ASSERT_GE(labelFrames.size(), 2u);
    const std::vector<float> f0 = chntest::PitchOf(samples, c.name);
    // labelFrames[0] is the initial's length in frames. Only its first two thirds must be
    // unvoiced, so voicing may begin just before the vowel; e.g. an initial of 12 frames checks
    // frames 0-7.
    const std::int64_t initial = labelFrames[0];
    ASSERT_GE(initial, 3);
    ASSERT_GE(static_cast<std::int64_t>(f0.size()), initial + labelFrames[1]);
    // The initial's first part has no voiced frame; the vowel is voiced.
    for (std::int64_t t = 0; t < initial * 2 / 3; ++t) EXPECT_EQ(f0[t], 0.0f) << "frame " << t;
    std::int64_t voiced = 0;
    // The vowel passes when more than half of its frames are voiced, e.g. at least 16 of 30.
    for (std::int64_t t = initial; t < initial + labelFrames[1]; ++t) voiced += f0[t] > 0;
    EXPECT_GT(voiced, labelFrames[1] / 2);
  }
}

}  // namespace
