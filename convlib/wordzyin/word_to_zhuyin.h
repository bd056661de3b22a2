// The engines of KVWordZYin (CWordToZhuyin: the Zhuyin readings of the
// characters of a word, from a "KV-W2PHON 1.0" table such as B2P.TBL) and of
// KVZYinWord (CZhuyinToWord: the candidate characters of Zhuyin syllables,
// from a "KV-P2B 1.0" table). Both start with an empty table; LoadTBL
// replaces it.
#pragma once

#include <string>
#include <string_view>

#include "convlib/wordzyin/reading_tables.h"

// What both engines share: the table file and the one-syllable test.
class CReadingEngine {
 public:
  explicit CReadingEngine(std::u16string_view header) : table_(header) {}
  virtual ~CReadingEngine() = default;

  // Empties the table, then loads the file when a name is given and names an
  // existing file: 1 when the table is ready (also when nothing was loaded),
  // 0 when the file could not be read or is no table of this kind (the table
  // stays empty).
  LONG LoadTBL(std::u16string_view path);
  // One toneless-or-toned Zhuyin syllable of the syllable list; an empty text
  // and a text of several syllables fail.
  static bool IsValidZYinSymb(std::u16string_view syllable);

  const CReadingTable& Table() const { return table_; }
  CReadingTable& Table() { return table_; }

 protected:
  CReadingTable table_;
};

class CWordToZhuyin : public CReadingEngine {
 public:
  CWordToZhuyin() : CReadingEngine(kWordToZhuyinHeader) {}

  // The readings of every character of the word that has a record, from
  // reading Pos on, at most Count per character (all for a negative Count,
  // none for 0); single blanks between readings.
  std::u16string ToZhuYin(std::u16string_view word, LONG pos, LONG count) const;
  std::u16string ToZhuYinByIndex(LONG index, LONG pos, LONG count) const;
  // The number of readings of record `index`, or (index -1) of the word's
  // first character; 0 without a record.
  LONG GetPoYinCount(std::u16string_view word, LONG index) const;
  // The record of a character, -1 without one.
  LONG RecordOf(char16_t unit) const;
};

class CZhuyinToWord : public CReadingEngine {
 public:
  CZhuyinToWord() : CReadingEngine(kZhuyinToWordHeader) {}

  // The candidates of every syllable of the text that has a record (exact
  // match, tone marks included), groups separated by single blanks.
  std::u16string ToVoca(std::u16string_view zhuyin, LONG pos, LONG count) const;
  // Candidates from Pos, at most Count (Count -1: the whole field whatever
  // Pos is).
  std::u16string ToVocaByIndex(LONG index, LONG pos, LONG count) const;
};
