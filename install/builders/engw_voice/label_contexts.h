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
  kLL,
  kL,
  kC,
  kR,
  kRR,  // phones; "x" beyond the word
  kPhoneFw,
  kPhoneBw,  // phone's place in its syllable
  kPrevStress,
  kPrevCount,  // previous syllable ("0", "0" for none)
  kStress,
  kCount,  // this syllable
  kSyllableFw,
  kSyllableBw,  // syllable's place in the word
  kPrevStressed,
  kNextStressed,  // distances to stressed syllables, 0: none
  kVowel,         // "NULL" when the syllable has none
  kNextStress,
  kNextCount,  // next syllable ("0", "0" for none)
  kSyllables,  // in the word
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

// Where a word stands in its sentence, as far as the HTS context asks and
// the engine's labels (one word each) do not say: the phrase, the words and
// the syllables around it. Counts follow the format's own conventions (some
// count from 1); 0 in a syllable or word field means "none".
struct WordPlace {
  std::string gpos = "content";   // the word's class: "content", or a function word's ("in", "det", "to", ...)
  std::string neighbour = "pau";  // the phones next to the word ("x" beyond a pause)
  bool accented = true;           // the word's stressed syllables carry accents
  // The syllables of the phrase before the word's first syllable and after
  // its last; the stressed and the accented among them, added to those of
  // the word itself; the distance from the word's first (last) syllable to
  // the nearest stressed or accented syllable outside the word (0: none).
  int syllablesBefore = 0, syllablesAfter = 0;
  int stressedBefore = 1, stressedAfter = 1;
  int accentedBefore = 1, accentedAfter = 1;
  int toStressedBefore = 0, toStressedAfter = 0;
  int toAccentedBefore = 0, toAccentedAfter = 0;
  // The syllable before the word and the one after it: stress, accent,
  // phones (all 0: none).
  int previousSyllable[3] = {0, 0, 0};
  int nextSyllable[3] = {0, 0, 0};
  // The neighbouring words (class and syllables; "0" and 0: none), the words
  // of the phrase before and after the word, the content words among them,
  // the words up to the nearest content word on either side (0: none).
  std::string previousWord = "0", nextWord = "0";
  int previousWordSyllables = 0, nextWordSyllables = 0;
  int wordsBefore = 0, wordsAfter = 0;
  int contentBefore = 1, contentAfter = 0;
  int toContentBefore = 0, toContentAfter = 0;
  // The phrase's place in the utterance (from 1), its end tone, the
  // neighbouring phrases (syllables, words; 0: none), and what the rest of
  // the utterance adds to the phrase's syllables and words.
  int phraseFromStart = 1, phraseFromEnd = 1;
  std::string endTone = "L-L%";
  int previousPhrase[2] = {0, 0};
  int nextPhrase[2] = {0, 0};
  int otherSyllables = 0, otherWords = 0;
};

// The place of a word said alone between pauses: one word, one phrase, one
// utterance, ending L-L%; a content word whose stressed syllables carry the
// accents.
WordPlace IsolatedWord();

// The place the converter answers the questions for: a content word inside
// a sentence, two one-syllable content words on either side of it in a
// phrase of five words, stressed and accented syllables next to it, still
// with pauses at its edges (the engine says each word on its own). Spoken
// this way, words run on as in a sentence instead of each ending one with
// its fall and lengthening: sentences lose about 40 % fewer words to
// pocketsphinx's en-us language model than with IsolatedWord(), and words
// said alone are recognised as well as before.
WordPlace SentenceWord();

// The HTS context of the phone an engine label describes, for a word at
// `place`: the phones inside the word and the syllables' stress and places
// in the word come from the label; "x" next to the word becomes the place's
// neighbour (and "x" beyond it stays "x" after a pause); places and counts
// in the phrase are those in the word moved by the place's; counts of
// stressed syllables inside the word are taken as 1 when a stressed
// syllable lies that way (the label gives distances, not counts).
HtsFields WordContext(const EngineFields& engine, const WordPlace& place);
inline HtsFields IsolatedWordContext(const EngineFields& engine) { return WordContext(engine, IsolatedWord()); }

// For each HTS field, the engine fields that WordContext's value of it
// depends on for a word at `place`.
using HtsFieldSourceTable = std::array<std::vector<EngineField>, kHtsFieldCount>;
HtsFieldSourceTable HtsFieldSources(const WordPlace& place);
