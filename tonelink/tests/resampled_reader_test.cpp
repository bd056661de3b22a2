// Rate conversion to 8000 Hz as the encoder reads its input.
#include "tonelink/resampled_reader.h"

#include <gtest/gtest.h>

#include "tonelink/tests/wav_fixture.h"

namespace tonelink {
namespace {

using namespace tonelink::testing;

std::vector<int> resample(const std::vector<std::uint8_t>& data, std::uint16_t width, std::uint32_t rate,
                          std::uint32_t dataSize) {
  const auto path = testFolder() / "data.raw";
  writeFile(path, data);
  InputFile file;
  EXPECT_TRUE(file.open(path.string()));
  ReadResampledSample next(file, width, rate, dataSize);
  std::vector<int> out;
  while (auto s = next()) out.push_back(*s);
  EXPECT_FALSE(next.failed());
  return out;
}

std::vector<int> ramp(int count, int slope) {
  std::vector<int> v;
  for (int i = 0; i < count; ++i) v.push_back(i * slope);
  return v;
}

TEST(ReadResampledSample, IntegerRatiosKeepEveryNthSample) {
  struct Case {
    std::uint32_t rate;
    std::vector<int> expected;
  };
  const std::vector<int> input = {5, -7, 9, -11, 13, -15, 17, -19, 21, -23, 25, -27};
  const Case cases[] = {
      {8000, input},
      {16000, {5, 9, 13, 17, 21, 25}},
      {24000, {5, -11, 17, -23}},
  };
  for (const auto& c : cases) {
    const auto data = pcm16(input);
    EXPECT_EQ(resample(data, 2, c.rate, static_cast<std::uint32_t>(data.size())), c.expected) << c.rate;
  }
}

TEST(ReadResampledSample, EightBitSamplesStayUnsigned) {
  const auto data = pcm8({0, 10, 128, 20, 255, 30});
  EXPECT_EQ(resample(data, 1, 16000, 6), (std::vector<int>{0, 128, 255}));
}

TEST(ReadResampledSample, InterpolatesBetweenSamplesForOtherRatios) {
  // On a straight line, linear interpolation gives the line's value at each
  // output instant j, which lies at input position j * rate / 8000.
  for (std::uint32_t rate : {11025u, 12000u, 22050u, 44100u, 48000u}) {
    const int count = 3000;
    const auto data = pcm16(ramp(count, 10));
    const auto out = resample(data, 2, rate, static_cast<std::uint32_t>(data.size()));
    const std::size_t expectedCount = static_cast<std::size_t>((count - 1) * 8000ull / rate + 1);
    ASSERT_EQ(out.size(), expectedCount) << rate;
    for (std::size_t j = 0; j < out.size(); ++j)
      ASSERT_EQ(out[j], static_cast<int>(10ull * j * rate / 8000)) << rate << " at " << j;
  }
}

TEST(ReadResampledSample, StopsAtTheEndOfTheDataChunk) {
  struct Case {
    std::uint32_t dataSize;
    std::size_t samples;
  };
  // The file holds ten samples; a trailing chunk or a half sample is not read.
  const auto data = pcm16(ramp(10, 1));
  for (const Case c : {Case{8, 4}, Case{7, 3}, Case{0, 0}, Case{20, 10}})
    EXPECT_EQ(resample(data, 2, 8000, c.dataSize).size(), c.samples) << c.dataSize;
}

}  // namespace
}  // namespace tonelink
