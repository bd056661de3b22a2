// TKXVoxToWav: the 44-byte header, the decoded samples, and failures that
// leave nothing behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tonelink/tests/wav_fixture.h"
#include "tonelink/tonelink.h"

namespace tonelink {
namespace {

using namespace tonelink::testing;

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

std::vector<std::uint8_t> decode(const std::vector<std::uint8_t>& vox) {
  const auto folder = testFolder();
  writeFile(folder / "in.vox", vox);
  EXPECT_EQ(TKXVoxToWav((folder / "in.vox").c_str(), (folder / "out.wav").c_str()), 1);
  return readFile(folder / "out.wav");
}

TEST(VoxToWav, WritesAFortyFourByteHeaderForNBytes) {
  for (std::uint32_t n : {0u, 1u, 3u, 4096u, 4097u, 10000u}) {
    const auto wav = decode(std::vector<std::uint8_t>(n, 0x08));
    ASSERT_EQ(wav.size(), 44 + 2 * n) << n;
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(u32(wav, 4), 2 * n + 36) << n;
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(u32(wav, 16), 16u);
    EXPECT_EQ(u16(wav, 20), 1);      // PCM
    EXPECT_EQ(u16(wav, 22), 1);      // mono
    EXPECT_EQ(u32(wav, 24), 8000u);  // samples per second
    EXPECT_EQ(u32(wav, 28), 8000u);  // bytes per second
    EXPECT_EQ(u16(wav, 32), 1);      // block align
    EXPECT_EQ(u16(wav, 34), 8);      // bits per sample
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    EXPECT_EQ(u32(wav, 40), 2 * n) << n;
  }
}

TEST(VoxToWav, DecodesHighNibbleFirstIntoEightBitSamples) {
  struct Case {
    std::vector<std::uint8_t> vox;
    std::vector<std::uint8_t> samples;
  };
  const Case cases[] = {
      // Silence as the encoder writes it: 2, 0, 2, 0 in 12 bits.
      {{0x08, 0x08}, {128, 128, 128, 128}},
      // 7 from the start: 30 (129); then 15 from step 34: 30 - 63 = -33 (125).
      {{0x7F}, {129, 125}},
      // The same codes the other way round: -30 (126), then -30 + 63 = 33 (130).
      {{0xF7}, {126, 130}},
  };
  for (const auto& c : cases) {
    const auto wav = decode(c.vox);
    EXPECT_EQ(std::vector<std::uint8_t>(wav.begin() + 44, wav.end()), c.samples);
  }
}

TEST(VoxToWav, ItsOutputConvertsBackToTheSameVox) {
  // Our own WAV is valid input, and silence survives the round trip exactly.
  const auto folder = testFolder();
  writeFile(folder / "a.vox", std::vector<std::uint8_t>(500, 0x08));
  ASSERT_EQ(TKXVoxToWav((folder / "a.vox").c_str(), (folder / "b.wav").c_str()), 1);
  ASSERT_EQ(TKXWavToVox((folder / "b.wav").c_str(), (folder / "c.vox").c_str()), 1);
  EXPECT_EQ(readFile(folder / "c.vox"), readFile(folder / "a.vox"));
}

TEST(VoxToWav, FailsSilentlyAndLeavesNoOutput) {
  enum class Input { Missing, TooLargeForWav, Valid };
  struct Case {
    const char* name;
    Input input;
    const char* output;
  };
  const Case cases[] = {
      {"missing input", Input::Missing, "out.wav"},
      // Two samples a byte: 2 GiB of VOX does not fit the header's 32-bit sizes.
      {"too large for a WAV header", Input::TooLargeForWav, "out.wav"},
      {"output folder missing", Input::Valid, "no/such/out.wav"},
  };
  for (const auto& c : cases) {
    const auto folder = testFolder();
    const auto in = folder / "in.vox";
    if (c.input == Input::Valid) writeFile(in, std::vector<std::uint8_t>(10, 0x08));
    if (c.input == Input::TooLargeForWav) {
      writeFile(in, {});
      // Sparse: takes no disk space, and the size is refused before reading.
      ASSERT_EQ(::truncate(in.c_str(), 0x80000000LL), 0);
    }
    TonelinkMessages messages;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(TKXVoxToWav(in.c_str(), (folder / c.output).c_str()), 0) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << c.name;
    EXPECT_EQ(messages.take(), "") << c.name;
    EXPECT_FALSE(std::filesystem::exists(folder / c.output)) << c.name;
    EXPECT_EQ(folderEntries(folder).size(), c.input == Input::Missing ? 0u : 1u) << c.name;
  }
}

TEST(VoxToWav, KeepsAnExistingOutputFileOnFailure) {
  const auto folder = testFolder();
  const std::vector<std::uint8_t> old(100, 0x33);
  writeFile(folder / "out.wav", old);
  EXPECT_EQ(TKXVoxToWav((folder / "missing.vox").c_str(), (folder / "out.wav").c_str()), 0);
  EXPECT_EQ(readFile(folder / "out.wav"), old);
}

}  // namespace
}  // namespace tonelink
