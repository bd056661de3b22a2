// Builds the engine's Chinese dictionary and part-of-speech model from
// libchewing's phrases: Traditional Chinese words of two to five characters
// with their Zhuyin and frequencies, every Big5 character with the readings
// that chewing gives it, and tags from the word classes. The part-of-speech
// model is flat (every start and transition score 0): no input counts tags
// or tag pairs, so segmentation follows the word scores alone.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/text/dictionary_writer.h"
#include "install/builders/engine_data/chewing_data.h"

struct BuilderFigures {
  std::size_t phrases = 0;          // read from chewing
  std::size_t notBig5 = 0;          // phrases with a character outside Big5
  std::size_t unknownSyllable = 0;  // phrases with a syllable the engine lacks
  std::size_t tooLong = 0;          // phrases of six characters or more
  std::size_t otherReadings = 0;    // further readings of a word already kept
  std::array<std::size_t, kMaxWordLength + 1> wordsKept{};
  std::array<std::size_t, kMaxWordLength + 1> wordsCut{};  // past what a table can address
  std::size_t wordsDroppedReading = 0;                     // a character's reading beyond its eight
  std::size_t charactersWithReadings = 0;
  std::size_t charactersWithout = 0;  // neutral entries: no reading
  DictionaryFigures dictionary;
};

struct EngineData {
  DictionaryContents dictionary;
  std::vector<double> posStart;
  std::vector<double> posTransitions;
};

// Turns chewing's phrases into the dictionary and model contents.
EngineData BuildEngineData(const std::vector<ChewingPhrase>& phrases, BuilderFigures& figures);

// The frequency byte of a chewing frequency: (1 + f) raised to the power
// that takes (1 + the highest frequency) to 255, so that the engine's
// logarithm of the byte stays proportional to the logarithm of f.
BYTE FrequencyByte(std::uint32_t frequency, std::uint32_t highest);
