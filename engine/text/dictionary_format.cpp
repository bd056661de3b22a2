#include "engine/text/dictionary_format.h"

#include <cmath>

namespace {
constexpr int kCodesPerLead = 157;
constexpr int kLowTrails = 0x7F - 0x40;  // trails 0x40..0x7E come first
// Indices 5401..5808 would be the area 0xC6A1..0xC8FE, which is skipped.
constexpr int kSkipFrom = 5808;
constexpr int kSkipped = 408;
}  // namespace

int CharIndex(WORD code) {
  const int lead = code >> 8;
  const int trail = code & 0xFF;
  if (lead < 0xA4) return 0;
  int column;
  if (trail >= 0x40 && trail <= 0x7E) {
    column = trail - 0x40;
  } else if (trail >= 0xA1 && trail <= 0xFE) {
    column = trail - 0x62;
  } else {
    return 0;  // not a Big5 trail byte: it would name another character's record
  }
  int index = (lead - 0xA4) * kCodesPerLead + column;
  if (index > kSkipFrom) index -= kSkipped;
  return index;
}

WORD CodeOfCharIndex(int index) {
  if (index < 0) return 0;
  if (index > kSkipFrom - kSkipped) index += kSkipped;
  const int lead = 0xA4 + index / kCodesPerLead;
  const int column = index % kCodesPerLead;
  if (lead > 0xFF) return 0;
  const int trail = column < kLowTrails ? 0x40 + column : 0x62 + column;
  return static_cast<WORD>((lead << 8) | trail);
}

float WordScore(int length, int frequency) {
  const double f = frequency <= 0 ? 1.0 : frequency;
  return static_cast<float>(length * length + 0.3333 * std::log(2.731882e-07 * f * f));
}
