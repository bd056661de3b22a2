/*
 * Checks that the model parameter blob parses as a run of little-endian doubles. Twelve values
 * fill both outputs with one set, twenty-four give a distinct second set, and any other count is
 * refused. Malformed input must leave the working set untouched. The file case writes two sets,
 * checks the size, and reloads them.
 */
#include "engine/synth/synthesis_parameters.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/synth/model_writer.h"
#include "platform/testing/child_process.h"

namespace {

// Writes each double's 64-bit pattern one byte at a time, low byte first, so the blob is
// little-endian whatever the host order; 1.0 (0x3FF0000000000000) becomes six zero bytes, then
// 0xF0, then 0x3F.
std::string Doubles(const std::vector<double>& values) {
  std::string out;
  for (double v : values) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    for (int k = 0; k < 8; ++k) out += static_cast<char>((bits >> (8 * k)) & 0xFF);
  }
  return out;
}

// Positions the tests rely on: 0 rate, 1 frame period, 2 durationRho, 3 alpha, 5 f0Offset, 6
// voicingThreshold, 7 postfilterBeta, 8 length, 9 gain, 10 and 11 the state and phone alignment
// flags.
const std::vector<double> kFirst = {16000, 80, 0, 0.42, 1.0, 0, 0.5, 0.4, 0, 1.0, 0, 0};
// Shares rate and frame period with kFirst; a second set that differs in either is refused.
const std::vector<double> kSecond = {16000, 80, 0.3, 0.55, 1.1, 5, 0.4, 0.2, 0, 0.8, 1.0, 0.999};

std::vector<double> Join(std::vector<double> a, const std::vector<double>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(ModelParameters, TwelveDoublesGiveTwoEqualSets) {
  SynthesisParameters working, second;
  ASSERT_TRUE(ParseModelParameters(Doubles(kFirst), working, second));
  EXPECT_EQ(working.rate, 16000);
  EXPECT_EQ(working.framePeriod, 80);
  EXPECT_DOUBLE_EQ(working.alpha, 0.42);
  EXPECT_DOUBLE_EQ(working.voicingThreshold, 0.5);
  EXPECT_DOUBLE_EQ(working.postfilterBeta, 0.4);
  EXPECT_DOUBLE_EQ(working.gain, 1.0);
  // With only twelve doubles the second set is an exact copy of the working one.
  EXPECT_EQ(second.alpha, working.alpha);
  EXPECT_EQ(second.gain, working.gain);
}

TEST(ModelParameters, TwentyFourDoublesGiveADistinctSecondSet) {
  SynthesisParameters working, second;
  ASSERT_TRUE(ParseModelParameters(Doubles(Join(kFirst, kSecond)), working, second));
  EXPECT_DOUBLE_EQ(working.alpha, 0.42);
  EXPECT_DOUBLE_EQ(second.alpha, 0.55);
  EXPECT_DOUBLE_EQ(second.durationRho, 0.3);
  EXPECT_DOUBLE_EQ(second.f0Offset, 5);
  EXPECT_DOUBLE_EQ(second.gain, 0.8);
  // Only exactly 1.0 sets a flag.
  EXPECT_EQ(second.stateAlignment, 1);
  EXPECT_EQ(second.phoneAlignment, 0);
}

TEST(ModelParameters, RefusesMalformedFiles) {
  auto with = [](std::vector<double> values, std::size_t index, double value) {
    values[index] = value;
    return values;
  };
  struct Case {
    const char* name;
    std::string bytes;
  } const cases[] = {
      {"empty", ""},
      {"eleven doubles", Doubles(std::vector<double>(kFirst.begin(), kFirst.end() - 1))},
      {"thirteen doubles", Doubles(Join(kFirst, {1.0}))},
      {"twenty-five doubles", Doubles(Join(Join(kFirst, kSecond), {1.0}))},
      {"second set at another rate", Doubles(Join(kFirst, with(kSecond, 0, 8000)))},
      {"second set with another frame period", Doubles(Join(kFirst, with(kSecond, 1, 40)))},
      {"rate 0", Doubles(with(kFirst, 0, 0))},
      {"negative frame period", Doubles(with(kFirst, 1, -80))},
      {"frame period 0.5", Doubles(with(kFirst, 1, 0.5))},
      {"frame period beyond a second", Doubles(with(kFirst, 1, 16001))},
      {"rate not a number", Doubles(with(kFirst, 0, std::nan("")))},
      {"rate beyond int", Doubles(with(kFirst, 0, 1e30))},
  };
  for (const Case& c : cases) {
    SynthesisParameters working, second;
    // Rate 7 is a sentinel: a refused blob must not have written any field of the working set.
    working.rate = 7;
    EXPECT_FALSE(ParseModelParameters(c.bytes, working, second)) << c.name;
    EXPECT_EQ(working.rate, 7) << c.name;
  }
}

TEST(ModelParameters, NegativeLengthCountsAsFree) {
  std::vector<double> values = kFirst;
  // Length is position 8; a negative value is read as 0.
  values[8] = -3;
  SynthesisParameters working, second;
  ASSERT_TRUE(ParseModelParameters(Doubles(values), working, second));
  EXPECT_EQ(working.length, 0.0);
}

TEST(ModelParameters, FileRoundTripsAndMissingFileFails) {
  const std::filesystem::path folder = std::filesystem::path(kvtest::machineRoot()) / "mp";
  std::filesystem::create_directories(folder);
  SynthesisParameters first, second;
  ASSERT_TRUE(ParseModelParameters(Doubles(Join(kFirst, kSecond)), first, second));
  ASSERT_TRUE(WriteModelParameters(folder / "mp.bin", first, &second));
  // Two sets of twelve doubles at eight bytes each: 192 bytes.
  EXPECT_EQ(std::filesystem::file_size(folder / "mp.bin"), 24u * 8);

  SynthesisParameters working, other;
  ASSERT_TRUE(LoadModelParameterFile(folder / "mp.bin", working, other));
  EXPECT_EQ(working.alpha, first.alpha);
  EXPECT_EQ(other.f0Offset, second.f0Offset);
  EXPECT_EQ(other.stateAlignment, 1);

  SynthesisParameters untouched;
  EXPECT_FALSE(LoadModelParameterFile(folder / "missing.bin", untouched, other));
  // A missing file fails and leaves the output at its default rate.
  EXPECT_EQ(untouched.rate, SynthesisParameters{}.rate);
}

}  // namespace
