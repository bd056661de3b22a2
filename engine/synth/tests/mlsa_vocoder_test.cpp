/*
 * Compares the MLSA vocoder's filter, pulse excitation and postfilter energy against SPTK's
 * command-line programs. The programs are run through std::system on raw float files in the sptk
 * folder under the machine root, and each such test skips when a program it needs is not found.
 * Further tests need no SPTK: the postfilter keeping energy, the noise sequence, sample clipping,
 * and recovery after bad F0 values. Every test calls Prepare on the vocoder before using it.
 */
#include "engine/synth/mlsa_vocoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/child_process.h"

namespace {

// Order 24 means 25 coefficients per frame. The order, alpha and 80-sample period match the -m 24,
// -a 0.42 and -p 80 flags passed to SPTK.
constexpr int kOrder = 24;
constexpr double kAlpha = 0.42;
constexpr int kPeriod = 80;

// SPTK's programs: Debian keeps them in /usr/libexec/sptk/bin; elsewhere they
// may be on the PATH. Empty when SPTK is not installed.
std::string SptkTool(const std::string& name) {
  const std::filesystem::path debian = std::filesystem::path("/usr/libexec/sptk/bin") / name;
  if (std::filesystem::exists(debian)) return debian.string();
  if (const char* path = std::getenv("PATH")) {
    std::string folders = path;
    std::size_t start = 0;
    // Walks PATH one colon-separated folder at a time, and `<=` lets the last folder, which has no
    // colon after it, be tried. For "a:b:" the loop tries a, then b, then skips the empty final
    // entry.
    while (start <= folders.size()) {
      const std::size_t end = std::min(folders.find(':', start), folders.size());
      const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / name;
      if (!folders.substr(start, end - start).empty() && std::filesystem::exists(candidate)) return candidate.string();
      start = end + 1;
    }
  }
  return {};
}

// Skips the whole test when any listed program is missing. GTEST_SKIP returns from the enclosing
// function, so this macro must be used directly in a test body.
#define REQUIRE_SPTK(...)                                                                 \
  for (const char* tool : {__VA_ARGS__}) {                                                \
    if (SptkTool(tool).empty()) GTEST_SKIP() << "SPTK (" << tool << ") is not installed"; \
  }

// The folder is created on every call so files can be written to it. The same names are reused, so
// each run overwrites the previous files.
std::filesystem::path WorkFile(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(kvtest::machineRoot()) / "sptk";
  std::filesystem::create_directories(folder);
  return folder / name;
}

// Writes raw native-order floats, the layout SPTK reads and writes.
void WriteFloats(const std::filesystem::path& path, const std::vector<float>& values) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * sizeof(float)));
}

std::vector<float> ReadFloats(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<float> values;
  float v;
  while (in.read(reinterpret_cast<char*>(&v), sizeof v)) values.push_back(v);
  return values;
}

// Records a failure that includes the command text, but still returns the status so callers can
// ASSERT on it to stop the test.
int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  return status;
}

// Single quotes keep a path containing spaces as one shell word.
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Smooth random mel-cepstra, rounded to floats as SPTK reads them.
std::vector<float> RandomMcep(int frames, std::mt19937& random) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<float> mcep;
  for (int t = 0; t < frames; ++t) {
    for (int k = 0; k <= kOrder; ++k) {
      // c0 is centred on 1 with a wide spread. Higher coefficients shrink as 0.72^k, so k = 10 has
      // a scale of 0.8 * 0.72^10 ≈ 0.030.
      const double scale = k == 0 ? 1.5 : 0.8 * std::pow(0.72, k);
      mcep.push_back(static_cast<float>((k == 0 ? 1.0 : 0.0) + scale * unit(random)));
    }
  }
  return mcep;
}

// Divides the largest absolute difference by SPTK's largest magnitude. Only ours.size() samples
// are read, so theirs must be at least that long, which the callers assert.
double RelativeDifference(const std::vector<double>& ours, const std::vector<float>& theirs) {
  double diff = 0.0;
  double peak = 0.0;
  for (std::size_t i = 0; i < ours.size(); ++i) {
    diff = std::max(diff, std::fabs(ours[i] - theirs[i]));
    peak = std::max(peak, std::fabs(static_cast<double>(theirs[i])));
  }
  return diff / peak;
}

TEST(MlsaVocoder, FilterMatchesSptkMlsadf) {
  REQUIRE_SPTK("mlsadf");
  const int frames = 60;
  std::mt19937 random(11);
  // Generates one more mel-cepstrum than there are excitation frames, so SPTK has a frame to move
  // towards during its last frame.
  const std::vector<float> mcep = RandomMcep(frames + 1, random);
  std::normal_distribution<double> gauss;
  std::vector<float> excitation;
  for (int i = 0; i < frames * kPeriod; ++i) {
    // Pulse-like stretches and noise, with zeros between pulses.
    const bool pulses = (i / kPeriod) % 3 != 2;
    // Two of every three frames carry an impulse of 9.0 at each multiple of 97 samples and zeros
    // elsewhere. The third frame is Gaussian noise.
    excitation.push_back(static_cast<float>(pulses ? (i % 97 == 0 ? 9.0 : 0.0) : gauss(random)));
  }
  WriteFloats(WorkFile("mcep.f"), mcep);
  WriteFloats(WorkFile("exc.f"), excitation);
  ASSERT_EQ(RunCommand(SptkTool("mlsadf") + " -m 24 -a 0.42 -p 80 -i 1 -P 5 " + Quote(WorkFile("mcep.f")) + " < " +
                       Quote(WorkFile("exc.f")) + " > " + Quote(WorkFile("out.f"))),
            0);
  const std::vector<float> theirs = ReadFloats(WorkFile("out.f"));
  // Our output covers frames - 1 frames (4720 samples), because its first frame is discarded.
  ASSERT_GE(theirs.size(), static_cast<std::size_t>((frames - 1) * kPeriod));

  // SPTK filters frame t while moving from mel-cepstrum t to t+1; ours moves
  // from the previous frame's to this frame's. Ours therefore runs one frame
  // ahead, its first frame on zero input (which leaves the memory at rest).
  MlsaVocoder vocoder;
  vocoder.Prepare(kOrder, 16000, kPeriod);
  std::vector<double> b(kOrder + 1), mc(kOrder + 1), y(kPeriod);
  std::vector<double> x(kPeriod, 0.0);
  std::vector<double> ours;
  for (int t = 0; t < frames; ++t) {
    for (int k = 0; k <= kOrder; ++k) mc[k] = mcep[t * (kOrder + 1) + k];
    MlsaVocoder::McepToFilterCoefficients(mc.data(), kOrder, kAlpha, b.data());
    // x stays all zeros at t = 0. From t = 1 it holds excitation frame t - 1, so our frame t lines
    // up with SPTK's frame t - 1.
    if (t > 0) {
      for (int j = 0; j < kPeriod; ++j) x[j] = excitation[(t - 1) * kPeriod + j];
    }
    vocoder.FilterFrame(x.data(), b.data(), kOrder, kAlpha, y.data());
    // The output of the t = 0 frame, which had zero input, is dropped.
    if (t > 0) ours.insert(ours.end(), y.begin(), y.end());
  }
  const double relative = RelativeDifference(ours, theirs);
  std::printf("mlsadf: largest difference %.3g of the peak over %zu samples\n", relative, ours.size());
  EXPECT_LT(relative, 1e-5);
}

TEST(MlsaVocoder, PulseTrainMatchesSptkExcite) {
  REQUIRE_SPTK("excite");
  // Periods in samples, starting unvoiced (a voiced start primes the phase
  // differently in the two programs), with voiced runs of changing pitch.
  std::vector<float> periods;
  for (int t = 0; t < 80; ++t) {
    const bool voiced = t % 25 >= 3;
    // Voiced periods are 80 + 40 sin(0.31 t) + 0.37 t samples (about 113.2 at t = 3). Frames 0–2
    // of every 25 are unvoiced (0), so the sequence starts unvoiced.
    periods.push_back(voiced ? static_cast<float>(80.0 + 40.0 * std::sin(t * 0.31) + 0.37 * t) : 0.0f);
  }
  WriteFloats(WorkFile("pitch.f"), periods);
  ASSERT_EQ(RunCommand(SptkTool("excite") + " -p 80 " + Quote(WorkFile("pitch.f")) + " > " + Quote(WorkFile("exc.f"))),
            0);
  const std::vector<float> theirs = ReadFloats(WorkFile("exc.f"));
  ASSERT_GE(theirs.size(), (periods.size() - 1) * kPeriod);

  MlsaVocoder vocoder;
  vocoder.Prepare(kOrder, 16000, kPeriod);
  std::vector<double> x(kPeriod);
  int compared = 0;
  int pulses = 0;
  for (std::size_t t = 0; t < periods.size(); ++t) {
    vocoder.NextExcitation(periods[t], x.data());
    // Our frame t moves from period t-1 to t, as SPTK's frame t-1 does; only
    // frames voiced at both ends are pulses in both (the rest is noise).
    if (t == 0 || periods[t - 1] == 0.0f || periods[t] == 0.0f) continue;
    for (int j = 0; j < kPeriod; ++j) {
      const float expected = theirs[(t - 1) * kPeriod + j];
      // The tolerance is 1e-5 relative to the expected sample, and never tighter than 1e-5
      // absolute.
      ASSERT_NEAR(x[j], expected, 1e-5 * std::max(1.0f, std::fabs(expected))) << "frame " << t << " sample " << j;
      // Counts the nonzero samples, which are the pulses, in the compared frames.
      pulses += x[j] != 0.0;
    }
    ++compared;
  }
  std::printf("excite: %d voiced frames, %d pulses identical\n", compared, pulses);
  // 64 of the 80 frames qualify: 12 are unvoiced, and 4 more follow an unvoiced frame.
  EXPECT_GT(compared, 50);
}

TEST(MlsaVocoder, PostfilterEnergyMatchesSptkImpulseResponse) {
  // Checks FilterEnergy against the energy of a 96-sample impulse response that SPTK builds from
  // the same coefficients. b2mc converts back to mel-cepstrum, freqt converts to a 95th-order
  // cepstrum with alpha 0, and c2ir gives the response.
  REQUIRE_SPTK("b2mc", "freqt", "c2ir");
  std::mt19937 random(5);
  const std::vector<float> mcep = RandomMcep(8, random);
  MlsaVocoder vocoder;
  vocoder.Prepare(kOrder, 16000, kPeriod);
  double worst = 0.0;
  for (int t = 0; t < 8; ++t) {
    std::vector<double> mc(mcep.begin() + t * (kOrder + 1), mcep.begin() + (t + 1) * (kOrder + 1));
    std::vector<double> b(kOrder + 1);
    MlsaVocoder::McepToFilterCoefficients(mc.data(), kOrder, kAlpha, b.data());
    std::vector<float> bf(b.begin(), b.end());
    // b is rounded to float and back, so our energy uses exactly the values SPTK reads from b.f.
    for (int k = 0; k <= kOrder; ++k) b[k] = bf[k];
    WriteFloats(WorkFile("b.f"), bf);
    ASSERT_EQ(
        RunCommand(SptkTool("b2mc") + " -m 24 -a 0.42 < " + Quote(WorkFile("b.f")) + " | " + SptkTool("freqt") +
                   " -m 24 -M 95 -a 0.42 -A 0 | " + SptkTool("c2ir") + " -m 95 -l 96 > " + Quote(WorkFile("h.f"))),
        0);
    const std::vector<float> h = ReadFloats(WorkFile("h.f"));
    ASSERT_EQ(h.size(), 96u);
    double expected = 0.0;
    // The expected energy is the sum of squares of the impulse response.
    for (float v : h) expected += static_cast<double>(v) * v;
    const double energy = vocoder.FilterEnergy(b.data(), kOrder, kAlpha);
    worst = std::max(worst, std::fabs(energy - expected) / expected);
  }
  std::printf("postfilter energy: largest relative difference %.3g\n", worst);
  EXPECT_LT(worst, 1e-5);
}

// A postfilter strength of 0.4 must change the coefficients while keeping FilterEnergy within 1e-9
// of the unfiltered value, relative.
TEST(MlsaVocoder, PostfilterKeepsTheEnergyAndSharpens) {
  std::mt19937 random(9);
  const std::vector<float> mcep = RandomMcep(1, random);
  std::vector<double> mc(mcep.begin(), mcep.end());
  MlsaVocoder vocoder;
  vocoder.Prepare(kOrder, 16000, kPeriod);
  std::vector<double> plain(kOrder + 1), sharpened(kOrder + 1);
  MlsaVocoder::McepToFilterCoefficients(mc.data(), kOrder, kAlpha, plain.data());
  sharpened = plain;
  vocoder.Postfilter(mc.data(), kOrder, kAlpha, 0.4, sharpened.data());
  EXPECT_NEAR(vocoder.FilterEnergy(sharpened.data(), kOrder, kAlpha),
              vocoder.FilterEnergy(plain.data(), kOrder, kAlpha),
              1e-9 * vocoder.FilterEnergy(plain.data(), kOrder, kAlpha));
  // Coefficient 5 is scaled by exactly 1 + 0.4.
  EXPECT_DOUBLE_EQ(sharpened[5], plain[5] * 1.4);
}

TEST(MlsaVocoder, NoiseStartsFromSeedOneWithEverySecondValueScaledDown) {
  MlsaVocoder vocoder;
  vocoder.Prepare(kOrder, 16000, kPeriod);
  std::vector<double> x(kPeriod);
  vocoder.NextExcitation(0.0, x.data());
  // The first pair of next = next * 1103515245 + 12345 from 1: 16838, 5758.
  EXPECT_NEAR(x[0], 0.056183875494638796, 1e-15);
  EXPECT_NEAR(x[1], -0.013134912410743287, 1e-15);
  // Sums squares over even and odd positions separately. The odd samples, which are the
  // scaled-down ones, must carry under 1% of the even samples' energy.
  double odd = 0.0, even = 0.0;
  for (int j = 0; j < kPeriod; j += 2) {
    even += x[j] * x[j];
    odd += x[j + 1] * x[j + 1];
  }
  EXPECT_LT(odd, even / 100.0);
}

// ToSample drops the fraction towards zero (12.9 → 12, -12.9 → -12) and clamps to the SHORT range.
// NaN becomes 0 and infinity becomes 32767.
TEST(MlsaVocoder, SamplesClipAndTruncateTowardsZero) {
  struct Case {
    double value;
    SHORT expected;
  } const cases[] = {
      {40000.7, 32767},   {-12.9, -12}, {12.9, 12},        {32767.4, 32767},  {-32768.9, -32768},
      {-40000.0, -32768}, {0.99, 0},    {std::nan(""), 0}, {HUGE_VAL, 32767},
  };
  for (const Case& c : cases) EXPECT_EQ(MlsaVocoder::ToSample(c.value), c.expected) << c.value;
}

TEST(MlsaVocoder, NegativeF0IsUnvoicedAndNeverPoisonsTheFilter) {
  MlsaVocoder vocoder;
  vocoder.Prepare(kOrder, 16000, kPeriod);
  std::vector<double> mc(kOrder + 1, 0.0);
  mc[0] = 3.0;
  std::vector<SHORT> out(kPeriod);
  // F0 values of -40 and NaN fall between voiced frames and must count as unvoiced without leaving
  // non-finite values in the filter memory for the voiced frames after them.
  for (double f0 : {120.0, -40.0, std::nan(""), 150.0, 130.0}) {
    vocoder.SynthesizeFrame(f0, mc.data(), kOrder, kAlpha, 0.4, 1.0, out.data());
  }
  // The last frame is a plain pulse train through a flat filter again.
  const int pulses = static_cast<int>(std::count_if(out.begin(), out.end(), [](SHORT v) { return v != 0; }));
  // Some samples must be zero and some nonzero: an all-zero or all-nonzero frame would not be a
  // pulse train.
  EXPECT_GT(pulses, 0);
  EXPECT_LT(pulses, kPeriod);
}

}  // namespace
