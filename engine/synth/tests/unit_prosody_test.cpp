/*
 * Checks the prosody chain. ProsodyFactors maps 0..127 values to multipliers, ApplyUnitProsody
 * lays a unit's attributes and emphasis over the utterance's values, and PauseClassSpeed maps
 * break levels to speeds. The pitch word packs two 7-bit fields, but the factors read only the low
 * one.
 */
#include "engine/synth/unit_prosody.h"

#include <gtest/gtest.h>

namespace {

UnitAttributes NoAttributes() { return UnitAttributes{}; }

// 64 is neutral, giving 2^0 = 1. A value of 0 gives 2^-1 = 0.5 and 127 gives 2^(63/64), about
// 1.9785. Volume 0 stops at the 0.00001 floor.
TEST(UnitProsody, FactorsAroundTheNeutralValue) {
  struct Case {
    ProsodyValues values;
    float volume, pitch, speed;
  } cases[] = {
      {{127, 64, 64}, 1.0f, 1.0f, 1.0f},
      {{0, 0, 0}, 0.00001f, 0.5f, 0.5f},
      {{127, 127 | (3 << 8), 127}, 1.0f, 1.9785f, 1.9785f},  // only the low pitch field counts
  };
  for (const Case& c : cases) {
    const ProsodyMultipliers f = ProsodyFactors(c.values);
    EXPECT_NEAR(f.volume, c.volume, 1e-4);
    EXPECT_NEAR(f.pitch, c.pitch, 1e-3);
    EXPECT_NEAR(f.speed, c.speed, 1e-3);
  }
}

TEST(UnitProsody, AttributesAndEmphasisAdjustTheUtterancesValues) {
  struct Case {
    const char* name;
    UnitAttributes attributes;
    ProsodyValues expected;
  } cases[] = {
      {"nothing given", NoAttributes(), {100, 64 | (64 << 8), 80}},
      {"absolute rate and pitch",
       [] {
         auto a = NoAttributes();
         a.flags = kAttrRateGiven | kAttrPitchGiven;
         a.rateKind = 15;
         a.rate = 30.9f;
         a.pitchKind = 15;
         // Kind 15 truncates 90.5 to 90 and replaces the whole pitch word, so the high field
         // becomes 0.
         a.pitch = 90.5f;
         return a;
       }(),
       {100, 90, 30}},
      {"rate of another kind is ignored",
       [] {
         auto a = NoAttributes();
         a.flags = kAttrRateGiven;
         a.rateKind = 4;
         a.rate = 30;
         return a;
       }(),
       {100, 64 | (64 << 8), 80}},
      {"volume percentage",
       [] {
         auto a = NoAttributes();
         a.flags = kAttrVolumeGiven;
         // A non-absolute volume is a percentage of the current value: 100/127 x 50/100 x 127 =
         // 50.
         a.volumeKind = 4;
         a.volume = 50;
         return a;
       }(),
       {50, 64 | (64 << 8), 80}},
      {"emphasis 1",
       [] {
         auto a = NoAttributes();
         a.emphasis = 1;
         return a;
       }(),
       {80, 76 | (76 << 8), 96}},
      {"emphasis 3",
       [] {
         auto a = NoAttributes();
         a.emphasis = 3;
         return a;
       }(),
       {120, 51 | (51 << 8), 64}},
      {"emphasis 4 raises both pitch fields",
       [] {
         auto a = NoAttributes();
         a.emphasis = 4;
         return a;
       }(),
       {120, 76 | (76 << 8), 64}},
  };
  for (const Case& c : cases) {
    const ProsodyValues v = ApplyUnitProsody({100, 64 | (64 << 8), 80}, c.attributes);
    EXPECT_EQ(v.volume, c.expected.volume) << c.name;
    EXPECT_EQ(v.pitch, c.expected.pitch) << c.name;
    EXPECT_EQ(v.rate, c.expected.rate) << c.name;
  }
}

TEST(UnitProsody, EmphasisSaturatesHighValuesInsteadOfWrapping) {
  for (int code : {1, 3, 4}) {
    UnitAttributes a = NoAttributes();
    a.emphasis = code;
    // Raising 120 or 110 by 1.2 would exceed 127, so both pitch fields must clamp to 127. Code 3
    // lowers pitch to 96, for a factor of 2^(32/64), about 1.41. Code 1 raises rate to 127 (about
    // 1.98), while codes 3 and 4 lower it to 96.
    const ProsodyValues v = ApplyUnitProsody({120, 120 | (110 << 8), 120}, a);
    const ProsodyMultipliers f = ProsodyFactors(v);
    if (code != 3) {
      EXPECT_EQ(v.pitch, 127 | (127 << 8)) << code;
    }
    EXPECT_LE(v.volume, 127) << code;
    EXPECT_LE(v.rate, 127) << code;
    EXPECT_GT(f.pitch, code == 3 ? 1.3f : 1.9f) << code;
    EXPECT_GT(f.speed, code == 1 ? 1.9f : 1.3f) << code;
  }
}

TEST(UnitProsody, PauseClassesScaleTheSpeed) {
  const struct {
    std::uint8_t level;
    float speed;
  } cases[] = {{'1', 8.0f}, {'2', 2.0f}, {'3', 1.0f}, {'4', 0.8333333f}, {'5', 0.71428573f}, {0, 1.0f}, {'6', 1.0f}};
  // Break levels are the characters '1'..'5'; 0 and '6' take the default speed of 1.
  for (const auto& c : cases) EXPECT_FLOAT_EQ(PauseClassSpeed(c.level), c.speed) << int{c.level};
}

}  // namespace
