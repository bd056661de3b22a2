// The mel-cepstral refit: checked against SPTK's mgc2sp on the source
// voice's own means, and on what a linear map must do.
#include "install/builders/engw_voice/spectral_refit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "install/builders/engw_voice/hts_voice.h"
#include "platform/testing/child_process.h"

namespace {

const std::filesystem::path kVoiceFile =
    "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice";
const std::filesystem::path kMgc2sp = "/usr/libexec/sptk/bin/mgc2sp";
// order, alpha and rate, matching mgc2sp's -m and -a. Order 44 has 45 coefficients and order 24
// has 25, as the vectors below use.
const CepstralAxis kSource{44, 0.45, 32000};
const CepstralAxis kTarget{24, 0.42, 16000};

// Creates the folder if needed and returns a path inside it.
std::filesystem::path WorkFile(const std::string& name) {
  const std::filesystem::path folder = std::filesystem::path(kvtest::machineRoot()) / "refit";
  std::filesystem::create_directories(folder);
  return folder / name;
}

// 20 log10 |H| at the FFT bins of `length`, as SPTK computes it.
std::vector<float> SptkSpectrumDb(const std::vector<double>& c, const CepstralAxis& axis, int length,
                                  const std::string& tag) {
  const std::filesystem::path in = WorkFile(tag + ".mgc");
  const std::filesystem::path out = WorkFile(tag + ".sp");
  {
    // The coefficients are written as 32-bit floats, because that is the format mgc2sp reads.
    std::ofstream file(in, std::ios::binary);
    for (double v : c) {
      const float f = static_cast<float>(v);
      file.write(reinterpret_cast<const char*>(&f), sizeof f);
    }
  }
  // -g 0 treats the input as a mel-cepstrum, and -o 0 asks for 20·log10|H| at length/2 + 1 bins.
  // The shell redirect is why std::system is used.
  const std::string command = kMgc2sp.string() + " -m " + std::to_string(axis.order) + " -a " +
                              std::to_string(axis.alpha) + " -g 0 -l " + std::to_string(length) + " -o 0 " +
                              in.string() + " > " + out.string();
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream file(out, std::ios::binary);
  std::vector<float> db(static_cast<std::size_t>(length / 2 + 1));
  file.read(reinterpret_cast<char*>(db.data()), static_cast<std::streamsize>(db.size() * sizeof(float)));
  // The stream fails if mgc2sp wrote fewer than length/2 + 1 floats.
  EXPECT_TRUE(file) << "short output of mgc2sp";
  return db;
}

TEST(SpectralRefitTest, RefitMeansKeepTheVoiceSpectraUpTo8kHz) {
  if (!std::filesystem::exists(kVoiceFile) || !std::filesystem::exists(kMgc2sp))
    GTEST_SKIP() << "festvox-us-slt-hts or SPTK is not installed";
  HtsVoice voice;
  std::string error;
  ASSERT_TRUE(ReadHtsVoice(kVoiceFile, voice, &error)) << error;
  const SpectralMap map(kSource, kTarget, 8000, 2048);
  const int pdfs = voice.model.mcepPdfCount[2];
  double sum = 0;
  int measured = 0;
  // With 166 pdfs the step is 13, so pdfs 1, 14, …, 157 are measured: 13 in all.
  for (int pdf = 1; pdf <= pdfs; pdf += pdfs / 12) {
    const double* mean = voice.model.McepMeans(2, pdf);
    const std::vector<double> source(mean, mean + 45);
    std::vector<double> target(25);
    map.MapMeans(source.data(), target.data());
    // 32 kHz with 1024 points and 16 kHz with 512 share their first 257 bins.
    const std::vector<float> wide = SptkSpectrumDb(source, kSource, 1024, "source");
    const std::vector<float> narrow = SptkSpectrumDb(target, kTarget, 512, "target");
    double squares = 0;
    for (int bin = 0; bin <= 256; ++bin) {
      // 20 / ln 10 ≈ 8.686 turns a natural-log amplitude into dB. Bin 256 sits at 8 kHz, and the
      // source's own curve must match SPTK within 0.01 dB.
      const double ours = 20.0 / std::log(10.0) * MelCepstralLogAmplitude(source.data(), kSource, 8000.0 * bin / 256);
      ASSERT_NEAR(ours, wide[static_cast<std::size_t>(bin)], 0.01) << "pdf " << pdf << " bin " << bin;
      const double d = wide[static_cast<std::size_t>(bin)] - narrow[static_cast<std::size_t>(bin)];
      squares += d * d;
    }
    // The RMS is taken over all 257 bins, up to 8 kHz. It may reach 3 dB for a single pdf but must
    // average under 1.5 dB.
    const double rms = std::sqrt(squares / 257);
    EXPECT_LT(rms, 3.0) << "pdf " << pdf;
    EXPECT_NEAR(rms, map.DistanceDb(source.data(), target.data()), 0.5) << "pdf " << pdf;
    sum += rms;
    ++measured;
  }
  EXPECT_LT(sum / measured, 1.5);
}

TEST(SpectralRefitTest, SameAxisMapsToIdentity) {
  const SpectralMap map(kTarget, kTarget, 8000, 1024);
  // When source and target axes are equal, the map must be the identity within 1e-6.
  for (int i = 0; i < map.Rows(); ++i)
    for (int j = 0; j < map.Columns(); ++j) ASSERT_NEAR(map.At(i, j), i == j ? 1.0 : 0.0, 1e-6) << i << "," << j;
}

TEST(SpectralRefitTest, MappedVariancesMatchTheSpreadOfMappedSamples) {
  const SpectralMap map(kSource, kTarget, 8000, 512);
  std::vector<double> variance(45);
  // Variances shrink with the coefficient index: 0.5, 0.25, 0.167 and so on.
  for (int j = 0; j < 45; ++j) variance[static_cast<std::size_t>(j)] = 0.5 / (1 + j);
  std::vector<double> expected(25);
  map.MapVariances(variance.data(), expected.data());

  // The fixed seed 7 makes every run draw the same samples.
  std::mt19937 random(7);
  std::normal_distribution<double> normal;
  std::vector<double> x(45), y(25), squares(25, 0.0);
  constexpr int kSamples = 6000;
  // Zero-mean draws go through the linear map, and the mean of y² estimates each mapped variance.
  // With 6000 samples the estimate's relative error is about √(2/6000) ≈ 1.8%, so the 10%
  // tolerance is about five standard errors.
  for (int n = 0; n < kSamples; ++n) {
    for (int j = 0; j < 45; ++j)
      x[static_cast<std::size_t>(j)] = normal(random) * std::sqrt(variance[static_cast<std::size_t>(j)]);
    map.MapMeans(x.data(), y.data());
    for (int i = 0; i < 25; ++i)
      squares[static_cast<std::size_t>(i)] += y[static_cast<std::size_t>(i)] * y[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < 25; ++i) {
    EXPECT_NEAR(squares[static_cast<std::size_t>(i)] / kSamples, expected[static_cast<std::size_t>(i)],
                0.1 * expected[static_cast<std::size_t>(i)])
        << "coefficient " << i;
  }
}

}  // namespace
