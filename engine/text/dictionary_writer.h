// Writers of the engine's Chinese data files: the syllable table
// (mSyllableInfo.dat), the dictionary (mDic.dat) and the part-of-speech
// model (mPOS_PROB.dat). The data builders of the installation and the
// tests make their files with these, so that one definition of each format
// serves both sides. Files are written to a temporary file and renamed.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/text/dictionary_format.h"

// One tag of a character as a one-character word, with the reading and
// score that go with it (used only when the character has two or more tags).
struct DicTagOption {
  PosTag tag = PosTag::Modifier;
  WORD reading = 0;
  float score = 0;
};

// A character record, by character index.
struct DicCharacter {
  // Reading values, the one read alone first; at most 8. None: reading 0.
  std::vector<WORD> readings;
  BYTE frequency = 0;
  // 1..16 options; none counts as one option of tag 0.
  std::vector<DicTagOption> tags;
};

// A word of two to five characters.
struct DicWord {
  std::vector<WORD> codes;     // Big5 codes, each one that CharIndex numbers
  std::vector<WORD> readings;  // one per character, each among its character's readings
  BYTE frequency = 0;
  std::vector<PosTag> tags;  // 1..16 tags
};

struct DictionaryContents {
  std::vector<DicCharacter> characters;  // index = character index
  std::vector<DicWord> words;
};

// Figures of a written dictionary, for reports.
struct DictionaryFigures {
  std::size_t polyphoneEntries = 0;     // 16-bit entries of the polyphone table
  std::size_t polyphoneCharacters = 0;  // characters with two or more readings
  std::size_t polyphoneLists = 0;       // reading lists after sharing
  std::size_t wordsByLength[kMaxWordLength + 1] = {};
  std::size_t bytes = 0;
};

// The bytes of mDic.dat for `contents`. Refuses (false, `error` set) more
// characters or words than the format can address, a word whose reading is
// not among its character's readings, a code that CharIndex does not number
// as itself, a duplicate word, and tags or readings out of range.
bool BuildDictionary(const DictionaryContents& contents, std::string& image,
                     DictionaryFigures* figures, std::string* error);
bool WriteDictionaryFile(const std::filesystem::path& file, const DictionaryContents& contents,
                         DictionaryFigures* figures, std::string* error);

// The bytes of mSyllableInfo.dat: one record per Big5 spelling (at most 19
// bytes each), in syllable index order.
bool BuildSyllableTable(const std::vector<std::string>& big5Spellings, std::string& image,
                        std::string* error);
bool WriteSyllableFile(const std::filesystem::path& file,
                       const std::vector<std::string>& big5Spellings, std::string* error);
// The file of the engine's 420 syllables.
bool WriteEngineSyllableFile(const std::filesystem::path& file, std::string* error);

// The bytes of mPOS_PROB.dat: 49 start scores and 49 × 49 transition scores
// (row = previous tag), unscaled.
bool BuildPosModel(const std::vector<double>& start, const std::vector<double>& transitions,
                   std::string& image, std::string* error);
bool WritePosModelFile(const std::filesystem::path& file, const std::vector<double>& start,
                       const std::vector<double>& transitions, std::string* error);
