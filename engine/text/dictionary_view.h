// Read access to the bytes of an mDic.dat: the header is checked and every
// table offset, count and index the body holds is checked against the body
// size once, when the view is opened, so that lookups never leave it.
// Used by the Chinese dictionary over its shared copy of the file.
#pragma once

#include <array>
#include <span>
#include <string>

#include "engine/text/dictionary_format.h"

// The dictionary's words of one length that start at one position.
struct WordCandidates {
  int optionCount = 0;                      // tag options; 0 when there is no such word
  std::array<PosTag, kMaxTagOptions> tags{};
  std::array<WORD, kMaxTagOptions>
      optionReadings{};  // one character only: a reading per tag, 0 for none
  std::array<float, kMaxTagOptions> optionScores{};  // one character only: a score per tag
  std::array<WORD, kMaxWordLength> readings{};       // reading value of each character of the word
  float score = 0;                                   // word score
};

// What LookupWords finds at one position: words of one to five characters.
struct CandidateRecord {
  std::array<WordCandidates, kMaxWordLength> byLength{};  // index = length − 1
  int longest = 0;                                        // the longest length looked up, less one
};

class DictionaryView {
 public:
  // Opens the whole file's bytes. False, with `problem` set, for a wrong
  // magic or version, or any table, range, reading index, tag list
  // position or tag that does not fit the body.
  bool Open(std::span<const BYTE> file, std::string* problem);
  void Close();
  bool IsOpen() const { return body_ != nullptr; }

  // Character records (the first count less the closing record).
  int CharacterCount() const { return characterCount_; }
  // Entries of all five tables (characters without the closing record).
  DWORD EntryCount() const { return entryCount_; }

  // Words starting with codes[0], for lengths 1..last+1 (last at most 4).
  void LookupWords(const WORD* codes, int last, CandidateRecord& out) const;
  // True for one code; a search of T2..T5 for two to five; false otherwise.
  bool IsDictionaryWord(const WORD* codes, int count) const;
  // The reading of a character with a word's selector (0..7).
  WORD CharacterReading(WORD code, int selector) const;

 private:
  const BYTE* Record(WORD code) const;
  bool ReadingAt(const BYTE* record, int selector, WORD& reading) const;
  bool CharacterTags(const BYTE* record, WordCandidates& out) const;
  bool WordTags(DWORD packed, int length, WordCandidates& out) const;
  const BYTE* FindEntry(const WORD* codes, int length) const;
  bool FillWord(const WORD* codes, int length, const BYTE* entry, WordCandidates& out) const;
  bool Validate(std::string* problem) const;

  const BYTE* body_ = nullptr;
  std::size_t bodySize_ = 0;
  int characterCount_ = 0;
  DWORD entryCount_ = 0;
  std::array<DWORD, kMaxWordLength> counts_{};
  std::array<DWORD, kMaxWordLength> tableAt_{};
  std::array<DWORD, kMaxWordLength> tagListAt_{};
  DWORD polyphoneAt_ = 0;
  DWORD tagReadingsAt_ = 0;
  DWORD tagScoresAt_ = 0;
};
