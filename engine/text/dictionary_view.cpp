/*
 * Reads the dictionary bytes in place. Open checks the header and that every table and list offset
 * lies in the body, then Validate walks each character record and each word entry a lookup can
 * reach. After that, Record and FindEntry read without bounds checks of their own. A lookup goes
 * from a code to its T1 record and binary-searches that record's range in the table of the wanted
 * length. It then decodes readings, directly or through the polyphone table, and tags, packed or
 * from the tag lists, into WordCandidates.
 */
#include "engine/text/dictionary_view.h"

#include <cmath>
#include <cstring>

#include "platform/base/byte_io.h"
#include "engine/text/syllable_table.h"

namespace {

// Compares bytes with size - at only after checking at <= size, so at + bytes is never formed and
// cannot wrap.
bool fits(std::size_t size, std::uint64_t at, std::uint64_t bytes) {
  return at <= size && bytes <= size - at;
}

// 0 (no reading) or tone 1..5 with one of the 420 syllables.
bool validReading(WORD reading) {
  if (reading == 0) return true;
  const int tone = ReadingTone(reading);
  const int syllable = ReadingSyllable(reading);
  return tone >= 1 && tone <= 5 && syllable >= 1 && syllable <= kSyllableCount;
}

std::size_t firstEntryAt(int length) {
  // Offset of the record's 16-bit first-entry field for words of `length`: 7 for T2, 9 for T3, 11
  // for T4, 13 for T5.
  return kCharFirstEntryAt + 2 * static_cast<std::size_t>(length - 2);
}

}  // namespace

bool DictionaryView::Open(std::span<const BYTE> file, std::string* problem) {
  Close();
  auto refuse = [&](const std::string& why) {
    if (problem) *problem = why;
    Close();
    return false;
  };
  if (file.size() < kDicHeaderSize) return refuse("shorter than the dictionary header");
  const BYTE* h = file.data();
  if (std::memcmp(h, kDicMagic, kDicMagicSize) != 0) return refuse("not an engine dictionary");
  const WORD version = kv::loadLe16(h + kDicVersionAt);
  if (version != kDicVersion)
    return refuse("dictionary version " + std::to_string(version) + ", not 100");

  body_ = h + kDicHeaderSize;
  bodySize_ = file.size() - kDicHeaderSize;
  for (int i = 0; i < kMaxWordLength; ++i) {
    counts_[i] = kv::loadLe32(h + kDicCountsAt + 4 * i);
    tableAt_[i] = kv::loadLe32(h + kDicTablesAt + 4 * i);
    tagListAt_[i] = kv::loadLe32(h + kDicTagListsAt + 4 * i);
  }
  polyphoneAt_ = kv::loadLe32(h + kDicPolyphoneAt);
  tagReadingsAt_ = kv::loadLe32(h + kDicTagReadingsAt);
  tagScoresAt_ = kv::loadLe32(h + kDicTagScoresAt);

  // T1 counts its closing record, so at least one character plus the closing record is needed;
  // characterCount_ below is counts_[0] − 1.
  if (counts_[0] < 2) return refuse("no character records");
  for (int i = 0; i < kMaxWordLength; ++i) {
    // The product is formed in 64 bits, so a huge count cannot wrap past the check.
    if (!fits(bodySize_, tableAt_[i], std::uint64_t{counts_[i]} * WordEntrySize(i + 1))) {
      return refuse("table T" + std::to_string(i + 1) + " does not fit the body");
    }
    // Lists are only checked to start inside the body here; CharacterTags and WordTags check their
    // lengths at each use.
    if (tagListAt_[i] > bodySize_) return refuse("a tag list starts past the body");
  }
  if (polyphoneAt_ > bodySize_ || tagReadingsAt_ > bodySize_ || tagScoresAt_ > bodySize_) {
    return refuse("a reading or score list starts past the body");
  }
  characterCount_ = static_cast<int>(std::min<DWORD>(counts_[0] - 1, 0x7FFFFFFF));
  entryCount_ = characterCount_ + counts_[1] + counts_[2] + counts_[3] + counts_[4];
  std::string why;
  if (!Validate(&why)) return refuse(why);
  return true;
}

void DictionaryView::Close() {
  body_ = nullptr;
  bodySize_ = 0;
  characterCount_ = 0;
  entryCount_ = 0;
}

bool DictionaryView::Validate(std::string* problem) const {
  const BYTE* t1 = body_ + tableAt_[0];
  for (int r = 0; r < characterCount_; ++r) {
    const BYTE* record = t1 + static_cast<std::size_t>(r) * kCharRecordSize;
    WordCandidates one;
    WORD reading = 0;
    if (!ReadingAt(record, 0, reading)) {
      *problem = "character record " + std::to_string(r) +
                 " has a reading that is invalid or outside the polyphone table";
      return false;
    }
    if (!CharacterTags(record, one)) {
      *problem = "character record " + std::to_string(r) + " has tags outside the tag lists";
      return false;
    }
  }
  for (int length = 2; length <= kMaxWordLength; ++length) {
    const std::size_t at = firstEntryAt(length);
    DWORD previous = 0;
    // r runs to characterCount_ inclusive so the closing record is checked too; a record's range
    // ends where the next one starts, so starts must not decrease or pass the table's count.
    for (int r = 0; r <= characterCount_; ++r) {
      const DWORD first = kv::loadLe16(t1 + static_cast<std::size_t>(r) * kCharRecordSize + at);
      if (first < previous || first > counts_[length - 1]) {
        *problem = "the T" + std::to_string(length) + " range of character record " +
                   std::to_string(r) + " leaves its table";
        return false;
      }
      previous = first;
    }
    // Every entry a lookup can reach: the ranges of the records, each
    // word read with its first character's code.
    const std::size_t size = WordEntrySize(length);
    for (int r = 0; r < characterCount_; ++r) {
      const BYTE* record = t1 + static_cast<std::size_t>(r) * kCharRecordSize;
      const DWORD first = kv::loadLe16(record + at);
      const DWORD end = kv::loadLe16(record + kCharRecordSize + at);
      // The first character is rebuilt from the record index, so FillWord takes its reading from
      // the record that a lookup of that code reaches.
      WORD codes[kMaxWordLength] = {CodeOfCharIndex(r)};
      for (DWORD e = first; e < end; ++e) {
        const BYTE* entry = body_ + tableAt_[length - 1] + e * size;
        for (int i = 1; i < length; ++i) codes[i] = kv::loadLe16(entry + 2 * (i - 1));
        WordCandidates word;
        if (!FillWord(codes, length, entry, word)) {
          *problem = "word " + std::to_string(e) + " of T" + std::to_string(length) +
                     " has an invalid reading or tags outside its lists";
          return false;
        }
      }
    }
  }
  return true;
}

const BYTE* DictionaryView::Record(WORD code) const {
  int index = CharIndex(code);
  if (index >= characterCount_) index = 0;  // a code past the table reads like one below 0xA440
  return body_ + tableAt_[0] + static_cast<std::size_t>(index) * kCharRecordSize;
}

bool DictionaryView::ReadingAt(const BYTE* record, int selector, WORD& reading) const {
  const WORD field = kv::loadLe16(record + kCharReadingAt);
  // Example: field 0x2003 has top bits 1, so the reading is polyphone entry 3 + selector; field
  // 0x0123 is itself the reading.
  if ((field >> 13) == 0) {
    reading = field & kReadingValueMask;
  } else {
    const std::uint64_t index = field & kReadingValueMask;
    const std::uint64_t at = polyphoneAt_ + 2 * (index + static_cast<std::uint64_t>(selector));
    if (!fits(bodySize_, at, 2)) return false;
    reading = kv::loadLe16(body_ + at);
  }
  return validReading(reading);
}

bool DictionaryView::CharacterTags(const BYTE* record, WordCandidates& out) const {
  const DWORD packed = kv::loadLe32(record + kCharTagsAt);
  // The low 4 bits hold the option count minus one (1..16). With one option the tag sits in bits
  // 4..9; otherwise bits 4 and up are a position shared by T1's tag list and the reading and score
  // lists.
  const int n = static_cast<int>(packed & 15) + 1;
  out.optionCount = 0;
  if (n == 1) {
    const int tag = (packed >> 4) & 63;
    if (!IsTagNumber(tag)) return false;
    out.tags[0] = TagOfNumber(static_cast<std::uint8_t>(tag));
    out.optionReadings[0] = 0;
    out.optionScores[0] = 0;
    out.optionCount = 1;
    return true;
  }
  const std::uint64_t position = packed >> 4;
  if (!fits(bodySize_, tagListAt_[0] + position, n) ||
      !fits(bodySize_, tagReadingsAt_ + 2 * position, 2 * n) ||
      !fits(bodySize_, tagScoresAt_ + 4 * position, 4 * n)) {
    return false;
  }
  for (int k = 0; k < n; ++k) {
    const BYTE tag = body_[tagListAt_[0] + position + k];
    const WORD reading = kv::loadLe16(body_ + tagReadingsAt_ + 2 * (position + k));
    const float score = kv::loadLeFloat(body_ + tagScoresAt_ + 4 * (position + k));
    if (!IsTagNumber(tag) || !validReading(reading) || !std::isfinite(score)) return false;
    out.tags[k] = TagOfNumber(tag);
    out.optionReadings[k] = reading;
    out.optionScores[k] = score;
  }
  out.optionCount = n;
  return true;
}

bool DictionaryView::WordTags(DWORD packed, int length, WordCandidates& out) const {
  const int n = static_cast<int>(packed & 15) + 1;
  out.optionCount = 0;
  // Up to four tags fit packed after the count, six bits each (4 + 6×4 = 28 bits); five or more
  // come from this length's tag list.
  if (n <= 4) {
    for (int k = 0; k < n; ++k) {
      const int tag = (packed >> (4 + 6 * k)) & 63;
      if (!IsTagNumber(tag)) return false;
      out.tags[k] = TagOfNumber(static_cast<std::uint8_t>(tag));
    }
  } else {
    const std::uint64_t position = packed >> 4;
    const DWORD list = tagListAt_[length - 1];
    if (!fits(bodySize_, list + position, n)) return false;
    for (int k = 0; k < n; ++k) {
      const BYTE tag = body_[list + position + k];
      if (!IsTagNumber(tag)) return false;
      out.tags[k] = TagOfNumber(tag);
    }
  }
  out.optionCount = n;
  return true;
}

const BYTE* DictionaryView::FindEntry(const WORD* codes, int length) const {
  const BYTE* record = Record(codes[0]);
  const std::size_t at = firstEntryAt(length);
  DWORD low = kv::loadLe16(record + at);
  DWORD high = kv::loadLe16(record + kCharRecordSize + at);
  const std::size_t size = WordEntrySize(length);
  const BYTE* table = body_ + tableAt_[length - 1];
  // The search compares the characters after the first, in order, within the range of codes[0]
  // only, so each range must be sorted by its stored codes.
  while (low < high) {
    const DWORD middle = low + (high - low) / 2;
    const BYTE* entry = table + middle * size;
    int order = 0;
    for (int i = 1; i < length && order == 0; ++i) {
      const WORD stored = kv::loadLe16(entry + 2 * (i - 1));
      order = codes[i] < stored ? -1 : codes[i] > stored ? 1 : 0;
    }
    if (order == 0) return entry;
    if (order < 0) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return nullptr;
}

bool DictionaryView::FillWord(const WORD* codes, int length, const BYTE* entry,
                              WordCandidates& out) const {
  // After the 2×(length−1) code bytes come one frequency byte, one or two selector bytes and the
  // 32-bit packed tags; for example a T2 entry is 2 + 1 + 1 + 4 = 8 bytes.
  const std::size_t after = 2 * static_cast<std::size_t>(length - 1);
  const int frequency = entry[after];
  const DWORD selectors =
      SelectorBytes(length) == 1 ? entry[after + 1] : kv::loadLe16(entry + after + 1);
  const DWORD packed = kv::loadLe32(entry + after + 1 + SelectorBytes(length));
  for (int i = 0; i < length; ++i) {
    // Character i uses selector bits 3i..3i+2; two characters need 6 bits and fit one byte, while
    // three to five need up to 15 bits and use two.
    if (!ReadingAt(Record(codes[i]), (selectors >> (3 * i)) & 7, out.readings[i])) return false;
  }
  if (!WordTags(packed, length, out)) return false;
  // Word entries carry no per-tag readings or scores; the score comes from length and frequency
  // alone.
  out.optionReadings.fill(0);
  out.optionScores.fill(0);
  out.score = WordScore(length, frequency);
  return true;
}

void DictionaryView::LookupWords(const WORD* codes, int last, CandidateRecord& out) const {
  // Lengths not found keep the reset value; last is clamped to 0..4, so at most five-character
  // words are looked up.
  out = CandidateRecord{};
  last = last < 0 ? 0 : last > kMaxWordLength - 1 ? kMaxWordLength - 1 : last;
  out.longest = last;
  if (!IsOpen()) return;
  const BYTE* record = Record(codes[0]);
  WordCandidates& one = out.byLength[0];
  if (!ReadingAt(record, 0, one.readings[0])) one.readings[0] = 0;
  if (!CharacterTags(record, one)) {
    one.optionCount = 1;  // the one-character word always exists
    one.tags[0] = PosTag::Modifier;
  }
  one.score = WordScore(1, record[kCharFrequencyAt]);
  for (int length = 2; length <= last + 1; ++length) {
    const BYTE* entry = FindEntry(codes, length);
    WordCandidates& word = out.byLength[length - 1];
    // An entry that fails to decode is cleared, so that length reads as if not found.
    if (entry && !FillWord(codes, length, entry, word)) word = WordCandidates{};
  }
}

bool DictionaryView::IsDictionaryWord(const WORD* codes, int count) const {
  // A single character always counts as a word, even when no dictionary is open.
  if (count == 1) return true;
  if (count < 1 || count > kMaxWordLength || !IsOpen()) return false;
  return FindEntry(codes, count) != nullptr;
}

WORD DictionaryView::CharacterReading(WORD code, int selector) const {
  WORD reading = 0;
  // The selector is masked to 3 bits, matching at most eight readings; 0 answers both a closed
  // view and an invalid reading.
  if (!IsOpen() || !ReadingAt(Record(code), selector & 7, reading)) return 0;
  return reading;
}
