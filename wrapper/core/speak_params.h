// SpeakParams: the speaking parameter block, sixteen 32-bit slots. The
// engine keeps the current settings in one block; a request takes a copy
// when its worker starts it, each segment a copy of the request's, and a
// segment's copy is applied to its voice before the segment is spoken.
#pragma once

#include <array>

#include "platform/win32/types.h"

struct SpeakParams {
  enum Slot : int {
    kEnglishPitch = 1,  // 0..100
    kChinesePitch = 2,  // 0..100
    kEcho = 3,          // not used
    kRest = 4,          // not used
    kNumberMode = 5,    // SetProunceNumber2
    kEnglishVolume = 6,
    kChineseVolume = 7,
    kChineseLength = 8,  // length percent: 100 slowest, 50 normal, 0 fastest
    kEnglishLength = 9,
    kRoleId = 10,
    kVoiceType = 11,    // a character in the low byte
    kSpell = 12,        // not used
    kRunKind = 13,      // per segment
    kNumberFlag = 14,   // per segment: the segment is a number
    kEnglishFlag = 15,  // per segment: the segment is a single-byte run
    kSlotCount = 16,
  };

  SpeakParams() { SetDefaults(); }
  void SetDefaults();

  LONG& operator[](Slot slot) { return slots[slot]; }
  LONG operator[](Slot slot) const { return slots[slot]; }
  bool operator==(const SpeakParams&) const = default;

  std::array<LONG, kSlotCount> slots{};
};

// The SAPI rate of a length percent: (50 - percent) / 5, truncated toward
// zero and kept within -10..10.
LONG RateOfLengthPercent(LONG percent);
// A SAPI volume (0..100) from a level, kept within that range.
USHORT ClampVolume(LONG level);
