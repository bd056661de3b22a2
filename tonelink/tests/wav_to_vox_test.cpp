// TKXWavToVox on well-formed input: what reaches the VOX file.
#include <gtest/gtest.h>

#include <cmath>

#include "tonelink/adpcm.h"
#include "tonelink/tests/wav_fixture.h"
#include "tonelink/tonelink.h"

namespace tonelink {
namespace {

using namespace tonelink::testing;

// A varied 16-bit signal: a rising chirp with a little noise, to give every
// code and step something to do.
std::vector<int> signal(int count) {
  std::vector<int> v;
  std::uint32_t noise = 12345;
  for (int i = 0; i < count; ++i) {
    noise = noise * 1103515245u + 12345u;
    const double phase = 0.0005 * i * i;
    v.push_back(static_cast<int>(12000 * std::sin(phase)) + static_cast<int>((noise >> 16) % 601) - 300);
  }
  return v;
}

std::vector<std::uint8_t> convert(const WavSpec& spec) {
  const auto folder = testFolder();
  writeFile(folder / "in.wav", wavBytes(spec));
  const auto vox = folder / "out.vox";
  EXPECT_EQ(TKXWavToVox((folder / "in.wav").c_str(), vox.c_str()), 1);
  return readFile(vox);
}

// What the coder makes of 12-bit samples, two codes a byte, high nibble first.
std::vector<std::uint8_t> encodeDirectly(const std::vector<int>& samples12) {
  AdpcmState state;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 1 < samples12.size(); i += 2) {
    const auto hi = AdpcmEncode(samples12[i], state);
    const auto lo = AdpcmEncode(samples12[i + 1], state);
    out.push_back(static_cast<std::uint8_t>(hi << 4 | lo));
  }
  return out;
}

TEST(WavToVox, SilenceEncodesToBytes08) {
  struct Case {
    const char* name;
    WavSpec spec;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"8-bit", {.blockAlign = 1, .bitsPerSample = 8, .data = pcm8(std::vector<int>(400, 128))}, 200},
      {"16-bit", {.data = pcm16(std::vector<int>(400, 0))}, 200},
      // Tiny 16-bit values truncate to 12-bit silence.
      {"16-bit near zero", {.data = pcm16(std::vector<int>(400, -15))}, 200},
      {"16 kHz", {.sampleRate = 16000, .data = pcm16(std::vector<int>(400, 0))}, 100},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(convert(c.spec), std::vector<std::uint8_t>(c.bytes, 0x08)) << c.name;
  }
}

TEST(WavToVox, EncodesEightKilohertzSampleForSample) {
  const auto input = signal(4000);
  std::vector<int> samples12;
  for (int s : input) samples12.push_back(From16Bit(s));
  EXPECT_EQ(convert({.data = pcm16(input)}), encodeDirectly(samples12));

  std::vector<int> input8;
  samples12.clear();
  for (int s : input) {
    input8.push_back(s / 256 + 128);
    samples12.push_back(From8Bit(s / 256 + 128));
  }
  EXPECT_EQ(convert({.blockAlign = 1, .bitsPerSample = 8, .data = pcm8(input8)}), encodeDirectly(samples12));
}

TEST(WavToVox, SixteenKilohertzKeepsEverySecondSample) {
  const auto input = signal(8000);
  std::vector<int> everySecond;
  for (std::size_t i = 0; i < input.size(); i += 2) everySecond.push_back(input[i]);
  const auto vox = convert({.sampleRate = 16000, .data = pcm16(input)});
  EXPECT_EQ(vox.size(), 2000u);
  EXPECT_EQ(vox, convert({.data = pcm16(everySecond)}));
}

TEST(WavToVox, ReadsTheFortySixByteHeaderLikeTheFortyFourByteOne) {
  const auto data = pcm16(signal(1000));
  const auto shortHeader = wavBytes({.data = data});
  const auto longHeader = wavBytes({.extendedFormat = true, .data = data});
  ASSERT_EQ(shortHeader.size(), 44 + data.size());
  ASSERT_EQ(longHeader.size(), 46 + data.size());
  EXPECT_EQ(convert({.extendedFormat = true, .data = data}), convert({.data = data}));
}

TEST(WavToVox, EncodesOnlyTheDataChunk) {
  // A chunk after the samples (a LIST chunk, here) must not be read as sound.
  const auto input = signal(1000);
  auto withTrailer = pcm16(input);
  const std::uint32_t dataSize = static_cast<std::uint32_t>(withTrailer.size());
  for (char c : std::string("LIST\x04\0\0\0INFO", 12)) withTrailer.push_back(static_cast<std::uint8_t>(c));
  EXPECT_EQ(convert({.data = withTrailer, .dataSize = dataSize}), convert({.data = pcm16(input)}));
}

TEST(WavToVox, DropsAnOddFinalSample) {
  EXPECT_EQ(convert({.data = pcm16({0, 0, 0, 0, 0})}), (std::vector<std::uint8_t>{0x08, 0x08}));
  EXPECT_EQ(convert({.data = pcm16({0})}), std::vector<std::uint8_t>{});
}

TEST(WavToVox, ReplacesAnExistingOutputFile) {
  const auto folder = testFolder();
  writeFile(folder / "in.wav", wavBytes({.data = pcm16(std::vector<int>(8, 0))}));
  writeFile(folder / "out.vox", std::vector<std::uint8_t>(1000, 0x55));
  ASSERT_EQ(TKXWavToVox((folder / "in.wav").c_str(), (folder / "out.vox").c_str()), 1);
  EXPECT_EQ(readFile(folder / "out.vox"), std::vector<std::uint8_t>(4, 0x08));
  EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"in.wav", "out.vox"}));
}

TEST(WavToVox, WritesAnOutputNameOfTheLongestLength) {
  // The temporary file must not need a longer name than the target.
  const auto folder = testFolder();
  writeFile(folder / "in.wav", wavBytes({.data = pcm16(std::vector<int>(8, 0))}));
  const auto out = folder / (std::string(251, 'v') + ".vox");
  ASSERT_EQ(TKXWavToVox((folder / "in.wav").c_str(), out.c_str()), 1);
  EXPECT_EQ(readFile(out).size(), 4u);
}

// Nothing is told on success, and the library never writes the host's
// standard output.
TEST(WavToVox, TellsNothingOnSuccessAndNeverWritesStandardOutput) {
  TonelinkMessages messages;
  ::testing::internal::CaptureStdout();
  convert({.data = pcm16(signal(100))});
  const auto folder = testFolder();
  EXPECT_EQ(TKXWavToVox((folder / "missing.wav").c_str(), (folder / "out.vox").c_str()), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(messages.take(), "Can't open input file: " + (folder / "missing.wav").string() + "\n");
}

// The chunks are walked by their sizes: chunks of other kinds before the
// format or the samples are stepped over whole, also when their bytes spell
// "data" (a LIST chunk of metadata), and odd sizes keep their pad byte. Each
// layout gives the same VOX bytes as the plain 44-byte header.
TEST(WavToVox, WalksTheChunksToTheFormatAndTheSamples) {
  const auto data = pcm16(signal(1000));
  const std::vector<std::uint8_t> metadata = {'I', 'N', 'F', 'O', 'I', 'C', 'M', 'T', 12,  0,   0,   0,
                                              'm', 'e', 't', 'a', 'd', 'a', 't', 'a', ' ', 'x', 'y', 0};
  const std::vector<std::uint8_t> odd = {'d', 'a', 't', 'a', 0xFF};
  struct Case {
    const char* name;
    WavSpec spec;
  };
  const Case cases[] = {
      {"LIST holding \"metadata\" before the samples", {.data = data, .beforeData = {{"LIST", metadata}}}},
      {"LIST before the format", {.data = data, .beforeFormat = {{"LIST", metadata}}}},
      {"odd-sized chunks", {.data = data, .beforeFormat = {{"junk", odd}}, .beforeData = {{"fact", odd}}}},
      {"18-byte format and a fact chunk",
       {.extendedFormat = true, .data = data, .beforeData = {{"fact", {1, 0, 0, 0}}}}},
      {"12 bits in two bytes", {.bitsPerSample = 12, .data = data}},
  };
  const auto plain = convert({.data = data});
  ASSERT_EQ(plain.size(), 500u);
  for (const auto& c : cases) EXPECT_EQ(convert(c.spec), plain) << c.name;
}

}  // namespace
}  // namespace tonelink
