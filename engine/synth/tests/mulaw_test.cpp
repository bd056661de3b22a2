/*
 * Checks EncodeMuLaw against fixed G.711 codes, and checks every 16-bit input against the segment
 * decoder below. It also checks that encoding in place matches encoding into a separate buffer,
 * and that a count of zero writes nothing. The bits argument sets the input width: the cases show
 * 13 and 16 accepted, and 12 or 17 treated as 16.
 */
#include "engine/synth/mulaw.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

BYTE Encode(SHORT sample, int bits = 16) {
  // The 0xAA prefill would show up as a wrong code if the encoder left the output untouched.
  BYTE out = 0xAA;
  EncodeMuLaw(&sample, &out, 1, bits);
  return out;
}

// The G.711 decoding of a byte back to a 16-bit value (the inverse segment
// law); used to check that every encoding lands within its segment's step.
int Decode(BYTE code) {
  // Codes are stored inverted. After complementing, the sign is in bit 7, the exponent in bits 4–6
  // and the mantissa in bits 0–3.
  const int v = static_cast<BYTE>(~code);
  const int exponent = (v >> 4) & 7;
  const int mantissa = v & 0x0F;
  // For exponent 2 and mantissa 5: ((40 + 132) << 2) - 132 = 556.
  const int magnitude = (((mantissa << 3) + 132) << exponent) - 132;
  return (v & 0x80) ? -magnitude : magnitude;
}

TEST(MuLaw, EncodesTheG711Landmarks) {
  struct Case {
    int sample;
    int bits;
    BYTE expected;
  } const cases[] = {
      {0, 16, 0xFF},
      {32635, 16, 0x80},
      {32767, 16, 0x80},
      {-32768, 16, 0x00},
      {-32635, 16, 0x00},
      {-1, 16, 0x7F},
      {100, 16, 0xF2},
      {-100, 16, 0x72},
      {1000, 16, 0xCE},
      {0, 13, 0xFF},
      {4079, 13, 0x80},
      {-4096, 13, 0x00},
      // Bits outside 13..16 mean 16.
      {32635, 12, 0x80},
      {100, 17, 0xF2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Encode(static_cast<SHORT>(c.sample), c.bits), c.expected) << c.sample << " at " << c.bits << " bits";
  }
}

TEST(MuLaw, EveryValueDecodesWithinItsSegmentStep) {
  for (int x = -32768; x <= 32767; ++x) {
    const BYTE code = Encode(static_cast<SHORT>(x));
    // Inputs beyond ±32635 are compared with that clip point, since they encode to the same
    // extreme codes.
    const int clipped = x > 32635 ? 32635 : (x < -32635 ? -32635 : x);
    const int exponent = (static_cast<BYTE>(~code) >> 4) & 7;
    // One quantisation step of the code's segment: 8 at exponent 0, 1024 at exponent 7.
    const int step = 8 << exponent;
    ASSERT_LE(std::abs(Decode(code) - clipped), step) << x;
  }
}

TEST(MuLaw, EncodesInPlaceLikeIntoASeparateBuffer) {
  std::vector<SHORT> samples;
  // i * 7919 mod 65536, shifted down by 32768, spreads the 1000 inputs across the whole 16-bit
  // range.
  for (int i = 0; i < 1000; ++i) samples.push_back(static_cast<SHORT>((i * 7919) % 65536 - 32768));
  std::vector<BYTE> separate(samples.size());
  EncodeMuLaw(samples.data(), separate.data(), samples.size(), 16);

  std::vector<SHORT> buffer = samples;
  // Byte i lies inside sample i/2, never beyond sample i. So the result matches the separate
  // buffer only if no write disturbs a sample that has not yet been read, which the comparison
  // checks.
  EncodeMuLaw(buffer.data(), reinterpret_cast<BYTE*>(buffer.data()), buffer.size(), 16);
  EXPECT_EQ(std::memcmp(buffer.data(), separate.data(), separate.size()), 0);
}

TEST(MuLaw, CountZeroWritesNothing) {
  SHORT sample = 1234;
  BYTE out[2] = {0x5A, 0x5A};
  // With a count of zero, out must keep both prefilled bytes whatever the sample holds.
  EncodeMuLaw(&sample, out, 0, 16);
  EXPECT_EQ(out[0], 0x5A);
  EXPECT_EQ(out[1], 0x5A);
}

}  // namespace
