// Speech through the converter, judged by an outside decoder (SoX reads VOX
// as OKI/Dialogic ADPCM) and by our own decoder. The speech is made at test
// time with espeak-ng; SoX brings it to the rate under test.
#include <gtest/gtest.h>

#include <iostream>

#include "tonelink/adpcm.h"
#include "tonelink/tests/wav_fixture.h"
#include "tonelink/tonelink.h"

namespace tonelink {
namespace {

using namespace tonelink::testing;

constexpr const char* kSentence =
    "The quick brown fox jumps over the lazy dog. Telephone voice boards play this message "
    "at eight thousand samples per second.";

class SoxAgreement : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"sox", "espeak-ng"})
      if (!haveProgram(program))
        GTEST_SKIP() << program << " is not installed (Debian package: " << program
                     << "); it is needed to judge the VOX output against an outside decoder";
    folder_ = testFolder();
    ASSERT_TRUE(run("espeak-ng -w '" + path("speech.wav") + "' '" + kSentence + "'"));
  }

  std::string path(const char* name) const { return (folder_ / name).string(); }

  // The espeak-ng recording as 16-bit mono PCM at `rate`; -D keeps the
  // conversion free of random dither, so every run sees the same samples.
  std::string source(std::uint32_t rate) {
    const auto name = path(("source" + std::to_string(rate) + ".wav").c_str());
    EXPECT_TRUE(run("sox -D '" + path("speech.wav") + "' -r " + std::to_string(rate) +
                    " -b 16 -e signed-integer -c 1 '" + name + "'"));
    return name;
  }

  // SoX's decoding of a VOX file, as 16-bit samples (12-bit values x 16).
  std::vector<int> soxDecode(const std::string& vox) {
    const auto wav = path("sox_decoded.wav");
    EXPECT_TRUE(run("sox -t vox -r 8000 -c 1 '" + vox + "' -b 16 -e signed-integer '" + wav + "'"));
    return readPcmWav(wav);
  }

  std::vector<int> ownDecode(const std::string& vox) {
    const auto wav = path("own_decoded.wav");
    EXPECT_EQ(TKXVoxToWav(vox.c_str(), wav.c_str()), 1);
    return readPcmWav(wav);
  }

  std::filesystem::path folder_;
};

// What the algorithm itself reconstructs from the source: the encoder's
// predictor after each sample, in 16-bit scale at 12 bits and at the 8 bits
// our WAV output carries.
struct Reconstruction {
  std::vector<int> twelveBit, eightBit;
};

Reconstruction reconstruct(const std::vector<int>& source) {
  Reconstruction r;
  AdpcmState state;
  for (std::size_t i = 0; i < source.size(); ++i) {
    AdpcmEncode(From16Bit(source[i]), state);
    r.twelveBit.push_back(state.predictor * 16);
    r.eightBit.push_back((To8Bit(state.predictor) - 128) * 256);
  }
  if (r.twelveBit.size() % 2) {  // the VOX file drops a lone final sample
    r.twelveBit.pop_back();
    r.eightBit.pop_back();
  }
  return r;
}

void record(const char* key, double db) {
  ::testing::Test::RecordProperty(key, std::to_string(db));
  std::cout << key << " = " << db << " dB\n";
}

// SoX's OKI decoder works out each step's difference as (2m + 1) * step / 8
// with one rounding, where the Dialogic algorithm (ours, and the voice
// boards') adds step, step/2, step/4 and step/8 truncated one by one. The
// two differ by a unit or two on steps that are not multiples of 8, always
// in the direction of the code's sign, and as no ADPCM decoder forgets its
// predictor, SoX's output wanders off by a slowly moving offset. The offset
// is inaudible (it lies below 10 Hz), so the comparison with SoX blocks DC
// in both signals; the plain figure is recorded too.
void expectSoxAgrees(const std::vector<int>& source, const std::vector<int>& bySox,
                     const std::vector<int>& reconstruction12, const std::string& rate) {
  record(("snr_sox_plain_" + rate).c_str(), snrDb(source, bySox));
  const double soxSnr = snrDb(dcBlocked(source), dcBlocked(bySox));
  record(("snr_sox_dc_blocked_" + rate).c_str(), soxSnr);
  EXPECT_GE(soxSnr, 10.0);
  // Apart from the offset, SoX hears what our encoder meant.
  const double drift = snrDb(dcBlocked(reconstruction12), dcBlocked(bySox));
  record(("snr_sox_vs_encoder_dc_blocked_" + rate).c_str(), drift);
  EXPECT_GE(drift, 25.0);
}

TEST_F(SoxAgreement, SoxDecodesOurVoxOfEightKilohertzSpeech) {
  const auto wav = source(8000);
  const auto input = readPcmWav(wav);
  ASSERT_GT(input.size(), 8000u) << "espeak-ng made less than a second of speech";
  const auto vox = path("speech.vox");
  ASSERT_EQ(TKXWavToVox(wav.c_str(), vox.c_str()), 1);
  const auto best = reconstruct(input);

  const auto bySox = soxDecode(vox);
  ASSERT_EQ(bySox.size(), input.size() / 2 * 2);
  expectSoxAgrees(input, bySox, best.twelveBit, "8k");

  // Our decoder reproduces the encoder's own reconstruction exactly, so it
  // reaches all the SNR that 4-bit ADPCM and an 8-bit output allow.
  const auto ours = ownDecode(vox);
  EXPECT_EQ(ours, best.eightBit);
  const double ownSnr = snrDb(input, ours);
  record("snr_algorithm_12bit_8k", snrDb(input, best.twelveBit));
  record("snr_algorithm_8bit_8k", snrDb(input, best.eightBit));
  record("snr_own_decoder_8k", ownSnr);
  EXPECT_GE(ownSnr, snrDb(input, best.eightBit));
  EXPECT_GE(ownSnr, 15.0);
}

TEST_F(SoxAgreement, SoxDecodesOurVoxOfSixteenKilohertzSpeech) {
  const auto wav = source(16000);
  const auto input16k = readPcmWav(wav);
  ASSERT_GT(input16k.size(), 16000u) << "espeak-ng made less than a second of speech";
  const auto vox = path("speech.vox");
  ASSERT_EQ(TKXWavToVox(wav.c_str(), vox.c_str()), 1);

  // The converter keeps every second sample: that is the source it encodes.
  std::vector<int> kept;
  for (std::size_t i = 0; i < input16k.size(); i += 2) kept.push_back(input16k[i]);
  const auto best = reconstruct(kept);
  const auto bySox = soxDecode(vox);
  ASSERT_EQ(bySox.size(), kept.size() / 2 * 2);
  expectSoxAgrees(kept, bySox, best.twelveBit, "16k");
  // Against a properly filtered 8 kHz version, decimation's aliasing counts too.
  record("snr_sox_dc_blocked_16k_vs_filtered_8k", snrDb(dcBlocked(readPcmWav(source(8000))), dcBlocked(bySox)));

  const auto ours = ownDecode(vox);
  EXPECT_EQ(ours, best.eightBit);
  const double ownSnr = snrDb(kept, ours);
  record("snr_algorithm_12bit_16k", snrDb(kept, best.twelveBit));
  record("snr_own_decoder_16k", ownSnr);
  EXPECT_GE(ownSnr, 15.0);
}

}  // namespace
}  // namespace tonelink
