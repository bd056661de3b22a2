// How the prosody of one text unit becomes the volume, pitch and speed
// factors of its labels: the utterance's current values, adjusted by the
// unit's fragment attributes, mapped onto multipliers around the neutral 64.
#pragma once

#include <cstdint>

#include "engine/text/text_unit.h"

struct ProsodyValues {
  std::int32_t volume = 0;  // 0..127
  std::uint16_t pitch = 0;  // two 7-bit fields: bits 0..6 and 8..14
  std::int32_t rate = 0;    // 0..127
};

struct ProsodyMultipliers {
  float volume = 1.0f;
  float pitch = 1.0f;
  float speed = 1.0f;
};

// The utterance's values with the unit's rate, volume and pitch settings and
// emphasis applied on top.
ProsodyValues ApplyUnitProsody(ProsodyValues values, const UnitAttributes& attributes);

// volume (v/127)^2 scaled into (0.00001, 1]; pitch and speed 2^((x-64)/64)
// of the low 7 bits.
ProsodyMultipliers ProsodyFactors(const ProsodyValues& values);

// The speed multiplier of a pause class "1".."5" held in a break level; 1
// for anything else (a part-of-speech tag).
float PauseClassSpeed(std::uint8_t breakLevel);
inline bool IsPauseClass(std::uint8_t breakLevel) { return breakLevel >= '1' && breakLevel <= '5'; }
