// Text units as the Chinese analysis leaves them, for the label and chunk
// tests: syllables with their tone, index and word, punctuation with its
// pause class, English letters and pauses.
#pragma once

#include <cstring>
#include <string>

#include "engine/synth/chinese_labels.h"
#include "engine/synth/model_writer.h"
#include "engine/text/text_unit.h"

namespace synthtest {

inline TextUnit Syllable(int index, int tone, int wordLength = 1, int tag = 0) {
  TextUnit u{};
  u.type = UnitType::Text;
  u.textLength = 1;
  u.doubleByte = 1;
  u.code = static_cast<std::uint16_t>(0xA440 + index);
  u.tone = static_cast<std::uint8_t>(tone);
  u.spokenTone = static_cast<std::uint8_t>(tone);
  u.syllableIndex = static_cast<std::uint16_t>(index);
  u.breakLevel = static_cast<std::uint8_t>(tag);
  u.wordLength = static_cast<std::uint8_t>(wordLength);
  u.positionInWord = 1;
  u.firstMarkup = -1;
  return u;
}

// A full-width punctuation mark (，by default) with its pause class "1".."5".
inline TextUnit Punctuation(char pauseClass, std::uint16_t code = 0xA141) {
  TextUnit u = Syllable(0, 6);
  u.code = code;
  u.tone = 6;
  u.breakLevel = static_cast<std::uint8_t>(pauseClass);
  return u;
}

inline TextUnit Letter(char c, const char* written = "", int group = 0) {
  TextUnit u = Syllable(0, 6);
  u.doubleByte = 0;
  u.code = static_cast<std::uint8_t>(c);
  std::strncpy(u.writtenWord, written, kWordTextSize - 1);
  std::strncpy(u.spokenWord, written, kWordTextSize - 1);
  u.wordGroup = group;
  return u;
}

inline TextUnit Silence(float ms) {
  TextUnit u = Syllable(0, 0);
  u.type = UnitType::Silence;
  u.doubleByte = 0;
  u.code = kPlaceholderCode;
  u.silenceLength = ms;
  return u;
}

// Syllable index 24 (ㄇㄚ) is "m a", 186 (ㄧ) is "i", 8 (ㄚ) is "a".
inline SyllablePhoneTable SmallPhoneTable() {
  SyllablePhoneTable table{};
  auto set = [&](int index, std::initializer_list<const char*> phones) {
    SyllablePhones& s = table[index - 1];
    for (const char* p : phones) std::strncpy(s.names[s.count++].data(), p, 3);
  };
  set(24, {"m", "a"});
  set(186, {"i"});
  set(8, {"a"});
  return table;
}

}  // namespace synthtest
