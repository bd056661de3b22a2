/*
 * Builds and writes the per-character reading table. MakeWordToZhuyinRecords sums libchewing
 * phrase frequencies per character and reading, keeping apart readings of the character standing
 * alone and readings inside longer phrases. It keeps only characters that convert to two bytes in
 * code page 950. It puts the converted Unihan main reading first and appends the weighted readings
 * without repeats. The records are then sorted by key. WriteWordToZhuyinTable sizes a
 * CReadingTable from those records, appends them in the given order and saves it to an absolute
 * UTF-16 path.
 */
#include "install/builders/convlib_data/b2p_table.h"

#include <algorithm>
#include <tuple>

#include "convlib/wordzyin/reading_tables.h"
#include "convlib/wordzyin/syllable_numbers.h"
#include "install/builders/convlib_data/zhuyin_pair_rules.h"
#include "platform/win32/codepage.h"

namespace convlibdata {
namespace {

// The code page whose two-byte characters decide which characters get a record.
constexpr unsigned kBig5CodePage = 950;

// A reading as the table stores it: syllable number and tone.
struct Reading {
  int number;
  int tone;
  auto operator<=>(const Reading&) const = default;
};

// A character counts only when converting its single code unit needs no replacement and yields
// exactly two bytes, so characters that map to one byte are left out.
bool isBig5(char16_t c) {
  bool replaced = false;
  const std::string bytes = kv::win32::toMultiByte(std::u16string_view(&c, 1), kBig5CodePage, &replaced);
  return !replaced && bytes.size() == 2;
}

// Fails when the key does not decode, or when its spelling has no syllable number (a negative
// result); the tone comes from the decoded key.
bool readingOfChewing(std::uint16_t key, Reading& out) {
  std::u16string spelling;
  int tone = 0;
  if (!ChewingSyllableZhuyin(key, spelling, tone)) return false;
  const int number = syllables::NumberOfZhuyin(spelling);
  if (number < 0) return false;
  out = {number, tone};
  return true;
}

// The Zhuyin comes from the Unihan pinyin letters, and the tone is taken unchanged from the Unihan
// syllable.
bool readingOfPinyin(const PinyinSyllable& syllable, Reading& out) {
  const std::optional<std::u16string> zhuyin = ZhuyinOfPinyin(syllable.letters);
  if (!zhuyin) return false;
  const int number = syllables::NumberOfZhuyin(*zhuyin);
  if (number < 0) return false;
  out = {number, syllable.tone};
  return true;
}

// Kept apart so that a character's standalone readings, when there are any, decide its order, and
// phrase readings serve only as a fallback.
struct Weights {
  std::map<Reading, unsigned long long> alone;   // frequency of the character as a phrase of its own
  std::map<Reading, unsigned long long> inside;  // summed frequency of the phrases it stands in
};

// Readings by falling weight; equal weights in reading order, so the result
// never depends on the order of the input.
std::vector<Reading> byWeight(const std::map<Reading, unsigned long long>& weights) {
  std::vector<std::pair<Reading, unsigned long long>> list(weights.begin(), weights.end());
  // The list copies a map that is already in reading order, so the stable sort keeps ties in that
  // order; weights {(115,3):5, (115,2):9} give (115,2) then (115,3).
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<Reading> readings;
  for (const auto& [reading, weight] : list) readings.push_back(reading);
  return readings;
}

}  // namespace

std::vector<CharacterReadings> MakeWordToZhuyinRecords(const std::vector<ChewingPhrase>& phrases,
                                                       const UnihanReadings& unihan) {
  std::map<char16_t, Weights> weights;
  for (const ChewingPhrase& phrase : phrases) {
    // Position i of the text is paired with syllable i, so a phrase whose code-unit count differs
    // from its syllable count cannot be aligned and is skipped.
    if (phrase.text.size() != phrase.syllables.size()) continue;  // surrogate pairs and the like
    for (size_t i = 0; i < phrase.text.size(); ++i) {
      const char16_t c = phrase.text[i];
      Reading reading{};
      if (!readingOfChewing(phrase.syllables[i], reading)) continue;
      // Each occurrence adds the phrase frequency plus one, so a phrase of frequency 0 still adds
      // 1 and its reading is not lost.
      auto& w = weights[c];
      (phrase.text.size() == 1 ? w.alone : w.inside)[reading] += phrase.frequency + 1ULL;
    }
  }
  std::vector<CharacterReadings> records;
  for (const auto& [c, w] : weights) {
    // The weights map is keyed by code unit, so each character is visited once and in code-unit
    // order.
    if (!isBig5(c)) continue;
    std::vector<Reading> ordered;
    // Only the first Unihan reading is used, and only if it converts to a known syllable;
    // otherwise the list starts with the libchewing readings.
    if (auto main = unihan.mandarin.find(c); main != unihan.mandarin.end() && !main->second.empty()) {
      Reading first{};
      if (readingOfPinyin(main->second.front(), first)) ordered.push_back(first);
    }
    // Readings inside phrases are used only when the character never occurs alone; a reading equal
    // to the Unihan one is not added a second time.
    for (const Reading& r : byWeight(w.alone.empty() ? w.inside : w.alone))
      if (std::find(ordered.begin(), ordered.end(), r) == ordered.end()) ordered.push_back(r);
    // A character whose readings all failed to convert gets no record.
    if (ordered.empty()) continue;
    std::u16string items;
    for (const Reading& r : ordered) {
      if (!items.empty()) items.push_back(u',');
      items += MakeReadingItem(r.number, r.tone);
    }
    records.push_back({c, std::move(items)});
  }
  // Keys compare as strings, not numbers, so with decimal keys "20320" sorts before "3000".
  std::sort(records.begin(), records.end(), [](const CharacterReadings& a, const CharacterReadings& b) {
    return CharacterKey(a.character) < CharacterKey(b.character);
  });
  return records;
}

bool WriteWordToZhuyinTable(const std::vector<CharacterReadings>& records, const std::filesystem::path& path,
                            std::string* error) {
  CReadingTable table(kWordToZhuyinHeader);
  size_t units = 0;
  // The estimate allows each record its readings plus 8 code units, and one spare record and one
  // spare unit in total.
  for (const auto& r : records) units += r.readings.size() + 8;
  table.SetCapacities(static_cast<LONG>(records.size() + 1), static_cast<LONG>(units + 1));
  for (const auto& r : records) {
    const std::u16string key = CharacterKey(r.character);
    if (!table.Append({key, r.readings})) {
      if (error) *error = "cannot hold the records (table code " + std::to_string(table.GetLastError()) + ")";
      return false;
    }
  }
  // The table saves through a UTF-16 path, so the absolute path is converted from UTF-8.
  const std::u16string target = kv::win32::fromUtf8(std::filesystem::absolute(path).string());
  if (!table.Save(target.c_str(), FALSE)) {
    if (error) *error = path.string() + ": cannot be written (table code " + std::to_string(table.GetLastError()) + ")";
    return false;
  }
  return true;
}

}  // namespace convlibdata
