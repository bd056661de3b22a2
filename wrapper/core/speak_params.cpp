/*
 * Gives a parameter block its default slots and turns length percents and levels into SAPI rate
 * and volume values.
 */
#include "wrapper/core/speak_params.h"

#include <algorithm>

#include "wrapper/core/tts_enums.h"

void SpeakParams::SetDefaults() {
  slots.fill(0);
  slots[kEnglishPitch] = 50;
  slots[kChinesePitch] = 50;
  slots[kNumberMode] = 1;
  slots[kEnglishVolume] = 50;
  slots[kChineseVolume] = 50;
  slots[kChineseLength] = 100;
  slots[kEnglishLength] = 100;
  slots[kRoleId] = Arden;
  slots[kVoiceType] = 'c';
}

LONG RateOfLengthPercent(LONG percent) {
  // Percent 100 gives -10, 50 gives 0 and 0 gives 10; 73 gives -23 / 5 = -4 after truncation, and
  // 200 gives -30, clamped to -10. Working in long long keeps 50 minus an extreme LONG from
  // overflowing.
  const long long rate = (50 - static_cast<long long>(percent)) / 5;
  return static_cast<LONG>(std::clamp<long long>(rate, -10, 10));
}

USHORT ClampVolume(LONG level) { return static_cast<USHORT>(std::clamp<LONG>(level, 0, 100)); }
