#include "engine/synth/unit_prosody.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::int16_t kAbsoluteKind = 15;
constexpr std::int32_t kEmphasisRaise = 1;
constexpr std::int32_t kEmphasisLower = 3;
constexpr std::int32_t kEmphasisStrong = 4;

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

// Values of the attribute block are floats from markup: truncated, and kept
// inside the int range so that the conversion is defined.
std::int32_t Truncate(double x) {
  if (!(x == x)) return 0;
  return static_cast<std::int32_t>(std::clamp(x, -2147483648.0, 2147483647.0));
}

// Raised values saturate at 127: the factors read only the low 7 bits of
// each value, where 1.2 times a high value would wrap to a low one (and a
// product of the whole pitch word would spill into its second field).
std::int32_t Scaled(std::int32_t value, double by) { return std::clamp(Truncate(value * by), 0, 127); }
std::uint16_t ScaledPitch(std::uint16_t pitch, double by) {
  return static_cast<std::uint16_t>(Scaled(pitch & 127, by) | (Scaled((pitch >> 8) & 127, by) << 8));
}

}  // namespace

ProsodyValues ApplyUnitProsody(ProsodyValues v, const UnitAttributes& a) {
  if ((a.flags & kAttrRateGiven) && a.rateKind == kAbsoluteKind) v.rate = Truncate(a.rate);
  if (a.flags & kAttrVolumeGiven) {
    if (a.volumeKind == kAbsoluteKind) {
      v.volume = Truncate(a.volume);
    } else {
      v.volume = Truncate(Clamp01(Clamp01(v.volume / 127.0f) * a.volume / 100.0f) * 127.0f);
    }
  }
  if ((a.flags & kAttrPitchGiven) && a.pitchKind == kAbsoluteKind) {
    v.pitch = static_cast<std::uint16_t>(Truncate(a.pitch));
  }
  switch (a.emphasis) {
    case kEmphasisRaise:
      v.pitch = ScaledPitch(v.pitch, 1.2f);
      v.volume = Scaled(v.volume, 0.8f);
      v.rate = Scaled(v.rate, 1.2f);
      break;
    case kEmphasisLower:
      v.pitch = ScaledPitch(v.pitch, 0.8f);
      v.volume = Scaled(v.volume, 1.2f);
      v.rate = Scaled(v.rate, 0.8f);
      break;
    case kEmphasisStrong:
      v.pitch = ScaledPitch(v.pitch, 1.2);
      v.volume = Scaled(v.volume, 1.2f);
      v.rate = Scaled(v.rate, 0.8f);
      break;
    default:
      break;
  }
  return v;
}

ProsodyMultipliers ProsodyFactors(const ProsodyValues& v) {
  ProsodyMultipliers f;
  const double volume = v.volume / 127.0;
  f.volume = static_cast<float>(volume * volume * 0.99999 + 0.00001);
  f.pitch = static_cast<float>(std::pow(2.0, ((v.pitch & 127) - 64) / 64.0));
  f.speed = static_cast<float>(std::pow(2.0, ((v.rate & 127) - 64) / 64.0));
  return f;
}

float PauseClassSpeed(std::uint8_t breakLevel) {
  switch (breakLevel) {
    case '1':
      return 8.0f;
    case '2':
      return 2.0f;
    case '3':
      return 1.0f;
    case '4':
      return 0.8333333f;
    case '5':
      return 0.71428573f;
    default:
      return 1.0f;
  }
}
