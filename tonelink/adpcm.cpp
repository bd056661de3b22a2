/*
 * Encodes and decodes 4-bit ADPCM codes. A code holds a sign bit (8) and three magnitude bits that
 * add whole, half and quarter steps to an eighth-step base. After each code, the index moves by
 * kIndexAdjust of the magnitude and picks the next step. The encoder runs the decoder on its own
 * code, so both sides keep the same predictor.
 */
#include "tonelink/adpcm.h"

#include <algorithm>
#include <array>

namespace tonelink {
namespace {

// Index 0 is a placeholder: the index never drops below 1.
constexpr std::array<int, 50> kStepSizes = {0,   16,  17,  19,  21,  23,  25,   28,   31,   34,   37,  41,  45,
                                            50,  55,  60,  66,  73,  80,  88,   97,   107,  118,  130, 143, 157,
                                            173, 190, 209, 230, 253, 279, 307,  337,  371,  408,  449, 494, 544,
                                            598, 658, 724, 796, 876, 963, 1060, 1166, 1282, 1411, 1552};

constexpr std::array<int, 8> kIndexAdjust = {-1, -1, -1, -1, 2, 4, 6, 8};

constexpr int kMinSample = -2048;
constexpr int kMaxSample = 2047;

}  // namespace

// Clamping makes any int a valid index; 0 or below reads entry 1.
int AdpcmStepSize(int index) { return kStepSizes[static_cast<std::size_t>(std::clamp(index, 1, 49))]; }

int AdpcmDecode(std::uint8_t code, AdpcmState& state) {
  const unsigned step = static_cast<unsigned>(state.step);
  // Unsigned divisions truncate each term: for step 16 and magnitude 7, diff = 2 + 16 + 8 + 4 =
  // 30.
  unsigned diff = step / 8;
  if (code & 4) diff += step;
  if (code & 2) diff += step / 2;
  if (code & 1) diff += step / 4;
  const int delta = static_cast<int>(diff);
  const int sample = std::clamp((code & 8) ? state.predictor - delta : state.predictor + delta, kMinSample, kMaxSample);
  state.predictor = sample;
  // Magnitudes 0..3 lower the index and 4..7 raise it, always within 1..49.
  state.index = std::clamp(state.index + kIndexAdjust[code & 7], 1, 49);
  state.step = kStepSizes[static_cast<std::size_t>(state.index)];
  return sample;
}

std::uint8_t AdpcmEncode(int sample, AdpcmState& state) {
  std::uint8_t code = 0;
  int diff = sample - state.predictor;
  if (diff < 0) {
    code = 8;
    diff = -diff;
  }
  const int step = state.step;
  if (diff >= step) {
    code |= 4;
    diff -= step;
  }
  if (diff >= step / 2) {
    code |= 2;
    diff -= step / 2;
  }
  // The last bit needs no subtraction, because diff is not used after it.
  if (diff >= step / 4) code |= 1;
  AdpcmDecode(code, state);
  return code;
}

// A shift by 4 takes 12 bits to 8, clamped to -128..127 and offset to unsigned: -2048 gives 0 and
// 2047 gives 255.
std::uint8_t To8Bit(int sample12) { return static_cast<std::uint8_t>(std::clamp(sample12 >> 4, -128, 127) + 128); }

}  // namespace tonelink
