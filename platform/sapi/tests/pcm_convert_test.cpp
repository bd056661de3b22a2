/*
 * Tests conversion of the engine's 16 kHz 16-bit mono output to other PCM stream formats, and the
 * table between stream format ids and WAVEFORMATEX. A PcmConverter is set up with init(from, to),
 * fed any number of process calls, then closed with finish, all appending to one output buffer.
 * mapOffset turns an input byte offset into an output one. The checks use a generated sine wave,
 * exact byte cases and rejected formats.
 */
#include "platform/sapi/pcm_convert.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kv::sapi {
namespace {

// Little-endian 16-bit mono samples, low byte first, at half of full scale by default.
std::vector<BYTE> sine16(DWORD rate, double hz, size_t frames, double amp = 0.5) {
  std::vector<BYTE> out;
  for (size_t i = 0; i < frames; ++i) {
    auto s = static_cast<int16_t>(std::lrint(amp * 32767 * std::sin(2 * M_PI * hz * i / rate)));
    out.push_back(static_cast<BYTE>(s & 0xFF));
    out.push_back(static_cast<BYTE>((s >> 8) & 0xFF));
  }
  return out;
}

// Counts sign changes of channel 0 of 16-bit audio: twice the frequency times
// the duration, for a clean sine.
int zeroCrossings(const std::vector<BYTE>& pcm, int channels) {
  int n = 0;
  int16_t prev = 0;
  // Steps one frame (2 bytes per channel) and reads channel 0; the i > 0 guard skips comparing the
  // first sample with the initial zero.
  for (size_t i = 0; i + 1 < pcm.size(); i += 2 * channels) {
    auto s = static_cast<int16_t>(pcm[i] | (pcm[i + 1] << 8));
    if ((s >= 0) != (prev >= 0) && i > 0) ++n;
    prev = s;
  }
  return n;
}

TEST(PcmConvert, ConvertsTheEngineFormatToEveryPcmStreamFormat) {
  WAVEFORMATEX engine;
  ASSERT_TRUE(waveFormatOf(SPSF_16kHz16BitMono, engine));
  // 440 Hz for one second gives 880 zero crossings in any 16-bit output, whatever its rate.
  auto input = sine16(16000, 440, 16000);  // one second
  for (INT id = SPSF_8kHz8BitMono; id <= SPSF_48kHz16BitStereo; ++id) {
    WAVEFORMATEX to;
    ASSERT_TRUE(waveFormatOf(id, to));
    PcmConverter c;
    ASSERT_TRUE(c.init(engine, to)) << id;
    std::vector<BYTE> out;
    // Odd piece sizes: partial samples must carry over.
    for (size_t pos = 0; pos < input.size(); pos += 333)
      c.process(input.data() + pos, std::min<size_t>(333, input.size() - pos), out);
    c.finish(out);
    double seconds = static_cast<double>(out.size()) / to.nAvgBytesPerSec;
    EXPECT_NEAR(seconds, 1.0, 0.01) << "format " << id;
    EXPECT_EQ(out.size() % to.nBlockAlign, 0u) << id;
    if (to.wBitsPerSample == 16) {
      EXPECT_NEAR(zeroCrossings(out, to.nChannels), 880, 6) << "format " << id;
    }
    // 32000 bytes is one second of engine audio (16000 samples of 2 bytes), so it must map to one
    // second of the target, which is nAvgBytesPerSec bytes.
    EXPECT_EQ(c.mapOffset(32000), static_cast<ULONGLONG>(to.nAvgBytesPerSec)) << id;
  }
}

TEST(PcmConvert, SampleMappings) {
  WAVEFORMATEX mono16, stereo16, mono8;
  waveFormatOf(SPSF_16kHz16BitMono, mono16);
  // Relies on the id after 16 kHz 16-bit mono being its stereo form.
  waveFormatOf(SPSF_16kHz16BitMono + 1, stereo16);
  waveFormatOf(SPSF_16kHz8BitMono, mono8);
  struct Case {
    const char* name;
    WAVEFORMATEX from, to;
    std::vector<BYTE> in, out;
  };
  const Case cases[] = {
      {"16 to 8 bit", mono16, mono8, {0x00, 0x00, 0x00, 0x80, 0xFF, 0x7F}, {128, 0, 255}},
      {"8 to 16 bit", mono8, mono16, {128, 0}, {0x00, 0x00, 0x00, 0x80}},
      {"mono to stereo", mono16, stereo16, {0x34, 0x12}, {0x34, 0x12, 0x34, 0x12}},
      {"stereo to mono averages", stereo16, mono16, {0x00, 0x10, 0x00, 0x20}, {0x00, 0x18}},
  };
  for (const auto& c : cases) {
    PcmConverter conv;
    ASSERT_TRUE(conv.init(c.from, c.to)) << c.name;
    std::vector<BYTE> out;
    conv.process(c.in.data(), c.in.size(), out);
    conv.finish(out);
    EXPECT_EQ(out, c.out) << c.name;
  }
}

TEST(PcmConvert, RefusesNonPcmFormats) {
  WAVEFORMATEX good, bad;
  waveFormatOf(SPSF_16kHz16BitMono, good);
  bad = good;
  // Tag 2 is not the PCM tag 1, so init refuses it; 24-bit samples and zero channels are refused
  // too, whether on the from or the to side.
  bad.wFormatTag = 2;
  PcmConverter c;
  EXPECT_FALSE(c.init(good, bad));
  bad = good;
  bad.wBitsPerSample = 24;
  EXPECT_FALSE(c.init(bad, good));
  bad = good;
  bad.nChannels = 0;
  EXPECT_FALSE(c.init(good, bad));
}

TEST(PcmConvert, StreamFormatNumbers) {
  struct Case {
    INT id;
    DWORD rate;
    WORD bits, channels;
  };
  const Case cases[] = {{4, 8000, 8, 1},    {5, 8000, 8, 2},    {7, 8000, 16, 2},  {18, 16000, 16, 1},
                        {22, 22050, 16, 1}, {34, 44100, 16, 1}, {39, 48000, 16, 2}};
  for (const auto& c : cases) {
    WAVEFORMATEX f;
    ASSERT_TRUE(waveFormatOf(c.id, f)) << c.id;
    EXPECT_EQ(f.nSamplesPerSec, c.rate);
    EXPECT_EQ(f.wBitsPerSample, c.bits);
    EXPECT_EQ(f.nChannels, c.channels);
    EXPECT_EQ(streamFormatOf(f), c.id);
  }
  WAVEFORMATEX f;
  // Ids outside the table fail, including 3 and 40, right next to the first and last ids tested
  // above.
  for (INT id : {-1, 0, 3, 40, 69, 70}) EXPECT_FALSE(waveFormatOf(id, f)) << id;
}

}  // namespace
}  // namespace kv::sapi
