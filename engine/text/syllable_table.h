// The engine's 420 Zhuyin syllables (the order that syllable indices and
// reading values count) and the process-wide syllable table that the voice
// manager loads from mSyllableInfo.dat into shared memory.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/data/shared_data.h"
#include "platform/win32/types.h"

constexpr int kSyllableCount = 420;

// The Zhuyin spelling (no tone mark) of syllable index 1..420; empty for
// any other index.
std::u16string_view ZhuyinSpelling(int syllableIndex);
// The syllable index of a spelling, 0 when it is none of the 420.
int SyllableIndexOfSpelling(std::u16string_view spelling);

// A reading value: tone (1..5, 5 the neutral tone) × 1000 + syllable index.
constexpr WORD MakeReading(int tone, int syllableIndex) {
  return static_cast<WORD>(tone * 1000 + syllableIndex);
}
constexpr int ReadingTone(WORD reading) { return reading / 1000; }
constexpr int ReadingSyllable(WORD reading) { return reading % 1000; }

// mSyllableInfo.dat: a 16-bit record count N, then N records of 20 bytes,
// each starting with the syllable's spelling as a zero-terminated Big5 string.
constexpr std::size_t kSyllableRecordSize = 20;
inline constexpr char kSyllableFileName[] = "mSyllableInfo.dat";
inline constexpr char16_t kSyllableMappingName[] = u"__KVR_SHAREMEM_SYLLABLE_INFO__";

// The syllable table of the process (one per process, shared bytes).
class CSyllableTable {
 public:
  static CSyllableTable& Instance();

  // Loads <folder>/mSyllableInfo.dat (`folder` in the ANSI code page). A
  // missing file, a count of 0 or a file shorter than its count says fails
  // and leaves the table unloaded. A loaded table answers true at once.
  bool Load(const std::string& folder);
  bool IsLoaded() const;
  void Unload();

  // N: the valid syllable numbers are 1..N.
  WORD Count() const { return count_; }
  // The Big5 spelling in record `syllableIndex` (1..N); empty otherwise.
  std::string_view Spelling(int syllableIndex) const;
  SharedDataSource Source() const { return data_.Source(); }

 private:
  mutable std::mutex lock_;
  bool loaded_ = false;
  WORD count_ = 0;
  SharedDataFile data_;
};
