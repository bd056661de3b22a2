// The two label formats the English voice converter translates between:
// the engine's English labels (one word, its phones and syllables) and the
// HTS English full-context labels the source voice was trained on, with the
// context an isolated word has in the HTS format. Used by the converter and
// its tests.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The fields of an engine English label, in the order they are written.
enum EngineField {
  kLL, kL, kC, kR, kRR,          // phones; "x" beyond the word
  kPhoneFw, kPhoneBw,            // phone's place in its syllable
  kPrevStress, kPrevCount,       // previous syllable ("0", "0" for none)
  kStress, kCount,               // this syllable
  kSyllableFw, kSyllableBw,      // syllable's place in the word
  kPrevStressed, kNextStressed,  // distances to stressed syllables, 0: none
  kVowel,                        // "NULL" when the syllable has none
  kNextStress, kNextCount,       // next syllable ("0", "0" for none)
  kSyllables,                    // in the word
  kEngineFieldCount
};
using EngineFields = std::array<std::string, kEngineFieldCount>;

// Splits an engine label into its fields; false when it has another shape.
bool ParseEngineLabel(std::string_view label, EngineFields& out);

// Every value an engine field can take: the engine's lower-case phone names
// and "x" for phones, vowel names and "NULL" for the vowel, "0".."60" for
// numbers (a word of 49 letters has fewer syllables and phones than that).
const std::vector<std::string>& EngineFieldDomain(EngineField field);

// The pattern matching an engine label whose fields `fields` (one or two)
// hold `values`; empty when no pattern can say it. Patterns anchor each
// field between delimiters that occur once in a label.
std::string EngineFieldPattern(const std::vector<EngineField>& fields, const std::vector<std::string>& values);

// The HTS English label: 53 fields p1..p7, a1..a3, b1..b16, c1..c3, d1, d2,
// e1..e8, f1, f2, g1, g2, h1..h5, i1, i2, j1..j3.
inline constexpr int kHtsFieldCount = 53;
using HtsFields = std::array<std::string, kHtsFieldCount>;

const char* HtsFieldName(int field);
// The label text of `fields` with the format's delimiters.
std::string HtsLabelText(const HtsFields& fields);
// The fields that a question pattern such as "*-aa+*" or "*/J:?+*" can
// match (two for "=v@", which is both the phone p5 and the word count h2).
std::vector<int> HtsPatternFields(std::string_view pattern);

// The HTS context of the phone an engine label describes, when its word is
// said alone between pauses: "x" next to the word becomes "pau" (and "x"
// beyond it); syllable places in the phrase are those in the word; counts of
// stressed syllables before and after follow the "1 + count" convention of
// the format and are taken as 1 + (a stressed syllable lies that way), the
// most the label tells; the word is a content word whose stressed syllables
// carry the accents; one word, one phrase, one utterance, ending L-L%;
// neighbouring words and phrases are absent (0).
HtsFields IsolatedWordContext(const EngineFields& engine);

// The engine fields that HTS field `field` of IsolatedWordContext depends on.
const std::vector<EngineField>& HtsFieldSources(int field);
