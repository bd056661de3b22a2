#include "engine/synth/mulaw.h"

#include <array>
#include <cstring>

namespace {

// Position of the highest set bit of an 8-bit index (0 for 0 and 1), the
// segment number of the G.711 encoding.
constexpr std::array<BYTE, 256> MakeSegmentTable() {
  std::array<BYTE, 256> table{};
  for (int i = 2; i < 256; ++i) table[i] = static_cast<BYTE>(table[i / 2] + 1);
  return table;
}
constexpr std::array<BYTE, 256> kSegment = MakeSegmentTable();

}  // namespace

void EncodeMuLaw(const SHORT* source, BYTE* destination, std::size_t count, int significantBits) {
  if (significantBits < 13 || significantBits > 16) significantBits = 16;
  const int shift = 16 - significantBits;
  const int clip = 32635 >> shift;
  const int bias = 132 >> shift;

  // The source is read through memcpy and the destination written as bytes,
  // so the in-place use (both pointing at one buffer) stays well defined.
  const BYTE* in = reinterpret_cast<const BYTE*>(source);
  for (std::size_t i = 0; i < count; ++i) {
    SHORT sample;
    std::memcpy(&sample, in + 2 * i, sizeof sample);
    int magnitude = sample;
    int sign = 0;
    if (magnitude < 0) {
      sign = 0x80;
      magnitude = -magnitude;
    }
    if (magnitude > clip) magnitude = clip;
    const int biased = magnitude + bias;
    const int exponent = kSegment[(biased >> (7 - shift)) & 0xFF];
    const int mantissa = (biased >> (exponent - shift + 3)) & 0x0F;
    destination[i] = static_cast<BYTE>(~(sign | (exponent << 4) | mantissa));
  }
}
