/*
 * Implements both reading engines. LoadTBL fills the shared table. CWordToZhuyin finds a
 * character's record by its decimal key and turns each "<number>-<tone>" item into Zhuyin through
 * the syllable list. CZhuyinToWord finds a syllable's record and slices its candidate field. Both
 * engines join pieces with appendWithBlank, so empty pieces never add a blank.
 */
#include "convlib/wordzyin/word_to_zhuyin.h"

#include <string>

#include "convlib/hpinzyin/zhuyin_symbols.h"
#include "convlib/wordzyin/syllable_numbers.h"
#include "shared/path_helpers.h"

namespace {

// The Zhuyin of one reading item "<number>-...<tone digit>"; nothing for an
// item without "-", without a number or with a number outside the syllables.
bool decodeItem(std::u16string_view item, std::u16string& out) {
  const size_t dash = item.find(u'-');
  // At most six digits are read, so the number stays far from LONG overflow; dash 0 means there
  // are no digits.
  if (dash == std::u16string_view::npos || dash == 0 || dash > 6) return false;
  long number = 0;
  for (char16_t c : item.substr(0, dash)) {
    if (c < u'0' || c > u'9') return false;
    number = number * 10 + (c - u'0');
  }
  const std::u16string_view zhuyin = syllables::ZhuyinOfNumber(number);
  if (zhuyin.empty()) return false;
  out.assign(zhuyin);
  // The tone digit is taken from the item's last unit. When MarkOfTone gives 0, the syllable stays
  // toneless.
  if (char16_t mark = zhuyin::MarkOfTone(zhuyin::ToneOfDigit(item.back()))) out.push_back(mark);
  return true;
}

void appendWithBlank(std::u16string& out, std::u16string_view piece) {
  // An empty piece is skipped before the blank is written, so skipped characters leave no doubled
  // blanks.
  if (piece.empty()) return;
  if (!out.empty()) out.push_back(u' ');
  out += piece;
}

}  // namespace

LONG CReadingEngine::LoadTBL(std::u16string_view path) {
  table_.FreeStore();
  const std::u16string name(path);
  if (name.empty() || !FileExists(name)) return 1;
  if (table_.Load(name.c_str())) return 1;
  // Freeing again after a failed Load leaves the table empty, whatever Load had stored.
  table_.FreeStore();
  return 0;
}

bool CReadingEngine::IsValidZYinSymb(std::u16string_view syllable) {
  if (syllable.empty()) return false;
  // At most one trailing tone mark is removed. The rest must then be a single whole syllable, so
  // "ㄋㄧˇㄏㄠˇ" fails.
  if (zhuyin::ToneOfMark(syllable.back())) syllable.remove_suffix(1);
  return syllables::NumberOfZhuyin(syllable) >= 0;
}

LONG CWordToZhuyin::RecordOf(char16_t unit) const { return table_.Find(CharacterKey(unit)); }

std::u16string CWordToZhuyin::ToZhuYinByIndex(LONG index, LONG pos, LONG count) const {
  // Count 0 returns empty text at once; a negative Count never reaches its limit, so every item is
  // read.
  if (index < 0 || index >= table_.GetCount() || count == 0) return {};
  const std::u16string_view readings = table_.GetField(index, 1);
  std::u16string out, reading;
  LONG itemNumber = 0, decoded = 0;
  size_t start = 0;
  // `<=` lets the last item (after the last comma, or the whole field when there is none) be read;
  // an empty field yields one empty item, which decodeItem refuses.
  while (start <= readings.size()) {
    size_t end = readings.find(u',', start);
    if (end == std::u16string_view::npos) end = readings.size();
    const std::u16string_view item = readings.substr(start, end - start);
    // itemNumber counts every item, decodable or not, so Pos skips raw items. For "115-3,115-2"
    // with pos 1 and count 1, only the second item is decoded.
    if (itemNumber >= pos && decodeItem(item, reading)) {
      appendWithBlank(out, reading);
      if (count > 0 && ++decoded >= count) break;
    }
    ++itemNumber;
    start = end + 1;
  }
  return out;
}

std::u16string CWordToZhuyin::ToZhuYin(std::u16string_view word, LONG pos, LONG count) const {
  std::u16string out;
  for (char16_t unit : word) {
    const LONG record = RecordOf(unit);
    // Each character is handled separately, so Pos and Count apply per character and not to the
    // whole word.
    if (record >= 0) appendWithBlank(out, ToZhuYinByIndex(record, pos, count));
  }
  return out;
}

LONG CWordToZhuyin::GetPoYinCount(std::u16string_view word, LONG index) const {
  LONG record = index;
  // With an empty word and index -1, record -1 makes ToZhuYinByIndex return empty text, so the
  // count is 0.
  if (index == -1) record = word.empty() ? -1 : RecordOf(word.front());
  const std::u16string all = ToZhuYinByIndex(record, 0, -1);
  if (all.empty()) return 0;
  LONG blanks = 0;
  // The readings are counted by the blanks appendWithBlank put between them: "ㄋㄧˇ ㄋㄧˊ" has one
  // blank, which gives 2.
  for (char16_t c : all) blanks += c == u' ';
  return blanks + 1;
}

std::u16string CZhuyinToWord::ToVocaByIndex(LONG index, LONG pos, LONG count) const {
  if (index < 0 || index >= table_.GetCount()) return {};
  const std::u16string_view candidates = table_.GetField(index, 1);
  // A Pos at or past the end gives empty text, even when Count is -1.
  if (pos >= static_cast<LONG>(candidates.size())) return {};
  if (count == -1) return std::u16string(candidates);
  if (count < 0) return {};
  const size_t from = pos < 0 ? 0 : static_cast<size_t>(pos);
  // A negative Pos starts at 0, and substr stops at the field's end. For the field "你妳尼", pos 1
  // and count 5 give "妳尼".
  return std::u16string(candidates.substr(from, static_cast<size_t>(count)));
}

std::u16string CZhuyinToWord::ToVoca(std::u16string_view zhuyin, LONG pos, LONG count) const {
  std::u16string out;
  zhuyin::ForEachSyllable(zhuyin, [&](std::u16string_view syllable) {
    // The lookup is exact, so a syllable stored with a tone mark is found only when the text
    // carries the same mark.
    const LONG record = table_.Find(syllable);
    if (record >= 0) appendWithBlank(out, ToVocaByIndex(record, pos, count));
  });
  return out;
}
