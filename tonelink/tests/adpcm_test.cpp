// The ADPCM coder against the worked values of the Dialogic algorithm.
#include "tonelink/adpcm.h"

#include <gtest/gtest.h>

namespace tonelink {
namespace {

TEST(AdpcmDecode, EveryCodeFromTheStartState) {
  struct Case {
    std::uint8_t code;
    int sample;
    int index;
    int step;
  };
  // Start state: predictor 0, index 1, step 16. d = 16/8 + the magnitude bits
  // (16, 8, 4); codes 0..3 cannot move the index below 1.
  const Case cases[] = {
      {0, 2, 1, 16},    {1, 6, 1, 16},    {2, 10, 1, 16},   {3, 14, 1, 16},   {4, 18, 3, 19},   {5, 22, 5, 23},
      {6, 26, 7, 28},   {7, 30, 9, 34},   {8, -2, 1, 16},   {9, -6, 1, 16},   {10, -10, 1, 16}, {11, -14, 1, 16},
      {12, -18, 3, 19}, {13, -22, 5, 23}, {14, -26, 7, 28}, {15, -30, 9, 34},
  };
  for (const auto& c : cases) {
    AdpcmState state;
    EXPECT_EQ(AdpcmDecode(c.code, state), c.sample) << "code " << int(c.code);
    EXPECT_EQ(state.predictor, c.sample) << "code " << int(c.code);
    EXPECT_EQ(state.index, c.index) << "code " << int(c.code);
    EXPECT_EQ(state.step, c.step) << "code " << int(c.code);
  }
}

TEST(AdpcmDecode, StepsBuildOnThePreviousState) {
  AdpcmState state;
  EXPECT_EQ(AdpcmDecode(7, state), 30);
  // From step 34: 34/8 + 34 + 17 + 8 = 63.
  EXPECT_EQ(AdpcmDecode(7, state), 93);
  EXPECT_EQ(state.index, 17);
  EXPECT_EQ(state.step, 73);
  // Code 12 from step 73: 73/8 + 73 = 82 downwards, index 17 + 2.
  EXPECT_EQ(AdpcmDecode(12, state), 11);
  EXPECT_EQ(state.step, 88);
}

TEST(AdpcmDecode, ClampsSampleAndIndexAtTheirLimits) {
  struct Case {
    std::uint8_t code;
    int limit;
  };
  for (const Case c : {Case{7, 2047}, Case{15, -2048}}) {
    AdpcmState state;
    for (int i = 0; i < 100; ++i) AdpcmDecode(c.code, state);
    EXPECT_EQ(state.predictor, c.limit);
    EXPECT_EQ(state.index, 49);
    EXPECT_EQ(state.step, 1552);
  }
}

TEST(AdpcmEncode, SilenceAlternatesCodesZeroAndEight) {
  AdpcmState state;
  for (int i = 0; i < 64; ++i) {
    const bool even = i % 2 == 0;
    EXPECT_EQ(AdpcmEncode(0, state), even ? 0 : 8) << "sample " << i;
    EXPECT_EQ(state.predictor, even ? 2 : 0) << "sample " << i;
    EXPECT_EQ(state.step, 16) << "sample " << i;
  }
}

TEST(AdpcmEncode, FollowsAStepAndMovesTheStateLikeTheDecoder) {
  struct Case {
    int sample;
    std::uint8_t code;
  };
  // From the start state: 30 needs all three magnitude bits; -6 from there
  // (diff -36 against step 34) sets the sign and the full step only.
  const Case cases[] = {{30, 7}, {-6, 12}};
  AdpcmState encoder, decoder;
  for (const auto& c : cases) {
    const std::uint8_t code = AdpcmEncode(c.sample, encoder);
    EXPECT_EQ(code, c.code) << "sample " << c.sample;
    EXPECT_EQ(AdpcmDecode(code, decoder), encoder.predictor);
    EXPECT_EQ(decoder.step, encoder.step);
  }
}

TEST(SampleWidths, ConvertToAndFromTwelveBits) {
  struct Case {
    int input;
    int sample12;
  };
  const Case eightBit[] = {{0, -2048}, {127, -16}, {128, 0}, {129, 16}, {255, 2032}};
  for (const auto& c : eightBit) EXPECT_EQ(From8Bit(c.input), c.sample12) << c.input;
  // Division truncates towards zero, so small negative values become 0.
  const Case sixteenBit[] = {{-32768, -2048}, {-17, -1}, {-15, 0}, {15, 0}, {17, 1}, {32767, 2047}};
  for (const auto& c : sixteenBit) EXPECT_EQ(From16Bit(c.input), c.sample12) << c.input;
  // Arithmetic shift: -1 lands just below the midpoint.
  const Case toEight[] = {{-2048, 0}, {-1, 127}, {0, 128}, {15, 128}, {16, 129}, {2047, 255}};
  for (const auto& c : toEight) EXPECT_EQ(To8Bit(c.input), c.sample12) << c.input;
}

}  // namespace
}  // namespace tonelink
