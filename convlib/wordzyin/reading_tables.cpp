/*
 * Builds the text forms that word-to-Zhuyin table records use, both from ASCII digits and '-'.
 */
#include "convlib/wordzyin/reading_tables.h"

#include <string>

std::u16string MakeReadingItem(int syllableNumber, int tone) {
  // For example, syllable 115 with tone 3 gives "115-3".
  const std::string text = std::to_string(syllableNumber) + "-" + std::to_string(tone);
  // Every character produced is ASCII, so widening each byte to char16_t gives the same text.
  return std::u16string(text.begin(), text.end());
}

std::u16string CharacterKey(char16_t unit) {
  // For example, u'你' (0x4F60) gives the key "20320".
  const std::string digits = std::to_string(static_cast<unsigned>(unit));
  return std::u16string(digits.begin(), digits.end());
}
