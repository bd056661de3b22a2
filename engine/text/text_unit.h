// The engine's record of one character, letter, pause, bookmark or silence of
// the sentence being spoken (TextUnit), the fragment attributes every unit
// carries (UnitAttributes), and the bookmarks and silences kept aside while
// the front end runs (MarkupRecord). Owned by a CTextUnitStore.
#pragma once

#include <cstdint>

#include "engine/text/pos_tag.h"

// Fragment state copied whole into every unit made from a fragment: the
// synthesizers apply its prosody values, the normaliser and the English pass
// its spell-out flag.
struct UnitAttributes {
  std::int32_t emphasis;  // 4 when the fragment asks for emphasis, else 0
  std::uint8_t flags;     // kAttrRateGiven | kAttrPitchGiven | kAttrVolumeGiven | kAttrSpellOut
  std::int16_t rateKind;  // 15: absolute value on the 0..127 scale
  float rate;
  std::int16_t volumeKind;  // 4: a percentage
  float volume;
  std::int16_t pitchKind;  // 15: absolute value on the 0..127 scale
  float pitch;
  char pitchInfoFile[256];  // where the pitch contour is written; empty: nowhere
};

constexpr std::uint8_t kAttrRateGiven = 0x01;
constexpr std::uint8_t kAttrPitchGiven = 0x02;
constexpr std::uint8_t kAttrVolumeGiven = 0x08;
constexpr std::uint8_t kAttrSpellOut = 0x10;

// What a unit is. The numbers are the engine's record values; None is what
// a cursor on no unit answers.
enum class UnitType : std::int32_t { Text = 0, Bookmark = 1, Silence = 2, None = 4 };
// The former names, kept while code outside the engine still uses them.
inline constexpr UnitType kUnitText = UnitType::Text;
inline constexpr UnitType kUnitBookmark = UnitType::Bookmark;
inline constexpr UnitType kUnitSilence = UnitType::Silence;

// The tone of a unit the analysis found not to be Chinese (punctuation, a
// blank, a letter inside a Chinese run); syllables have tones 1..5.
constexpr std::uint8_t kNonChineseTone = 6;

// The code of units that stand for no written character: bookmarks,
// silences, pronounced syllables and Zhuyin letters.
constexpr std::uint16_t kPlaceholderCode = 0xF9D5;
constexpr std::uint16_t kPauseCode = 0x20;

constexpr int kWordTextSize = 50;      // written word, word for speech (with terminator)
constexpr int kBookmarkNameSize = 128;  // UTF-16 units with terminator

struct TextUnit {
  UnitType type;
  std::int32_t textPosition;  // in the request's text: fragment offset + index
  std::int32_t textLength;    // characters of the request's text it stands for
  std::int32_t doubleByte;    // 1: Big5 character, 0: single byte
  std::uint16_t code;         // Big5 (lead byte high) or the single byte
  std::uint8_t tone;          // 1..5 for a syllable
  std::uint8_t spokenTone;    // after the tone rules
  std::uint16_t syllableIndex;  // record in the syllable table, 0 for none
  std::uint8_t breakLevel;    // class byte: the word's tag (TagOfNumber) or a pause class "1".."5"
  std::uint8_t wordLength;    // units of the word that starts here
  std::uint8_t positionInWord;  // 1-based
  float pauseLength;          // ms of pause drawn for a punctuation unit
  float silenceLength;        // ms, for a silence unit (or a blank carrying one)
  char writtenWord[kWordTextSize];  // English word as written (ANSI), on its first letter
  char spokenWord[kWordTextSize];   // the word in the form the English synthesizer takes
  std::int32_t wordGroup;     // nonzero on a spelled letter synthesised as one group
  UnitAttributes attributes;
  char16_t bookmarkName[kBookmarkNameSize];
  std::int32_t firstMarkup;   // first MarkupRecord kept after this unit, -1 for none
  std::int32_t numberReading;  // 1 on units produced by reading a number
};

// Derived unit kinds (events, chunking and the dump use them).
enum class UnitKind : int { None = 0, Syllable = 1, EnglishLetter = 2, Punctuation = 3, Pause = 4 };

inline UnitKind KindOfUnit(const TextUnit& u) {
  if (u.doubleByte) return (u.tone >= 1 && u.tone <= 5) ? UnitKind::Syllable : UnitKind::Punctuation;
  return u.code == kPauseCode ? UnitKind::Pause : UnitKind::EnglishLetter;
}

inline bool IsMarkupUnit(const TextUnit& u) { return u.type == UnitType::Bookmark || u.type == UnitType::Silence; }

// The class byte as a tag, on the units of a Chinese word.
inline PosTag WordTag(const TextUnit& u) { return TagOfNumber(u.breakLevel); }
inline void SetWordTag(TextUnit& u, PosTag tag) { u.breakLevel = TagNumber(tag); }
inline bool IsSpelledUnit(const TextUnit& u) { return (u.attributes.flags & kAttrSpellOut) != 0; }

// A bookmark or silence met after units already exist, kept aside so that
// the analysis sees plain text; ExpandMarkup turns it into a unit afterwards.
struct MarkupRecord {
  UnitType kind;  // Bookmark or Silence
  std::int32_t textPosition;
  UnitAttributes attributes;
  std::int32_t next;  // next record of the same chain, -1 for none
  // A silence's length in ms (first 4 bytes, host order) or a bookmark's
  // name (UTF-16, terminated).
  union {
    std::uint32_t silenceMs;
    char16_t bookmarkName[kBookmarkNameSize];
  } payload;
};
