/*
 * Runs the romanization engine. The constructor fills the Zhuyin-pinyin pairs from the built-in
 * list and sets the table's search to compare order 0, but the romanization table gets rows only
 * from LoadTBL. SetCmpID switches the searched field and re-sorts. Convert splits a text at blanks
 * and hands each piece to ConvertSyllable, which finds the record by the searched field and
 * returns its target field.
 */
#include "convlib/hpintpin/romanizer.h"

#include <algorithm>

#include "convlib/hpintpin/builtin_romanization_table.h"
#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "shared/path_helpers.h"

namespace {

constexpr CRomanizationTable::Order kCompareOrders[] = {{0, 1, 2, 3, 4}, {1, 0, 2, 3, 4}};
constexpr LONG kPairRecords = 1024;
constexpr LONG kPairPoolUnits = 8192;

bool isToneDigit(char16_t c) { return c >= u'1' && c <= u'5'; }

}  // namespace

CRomanizer::CRomanizer() {
  pairs_.keyField = 1;
  pairs_.SetCapacities(kPairRecords, kPairPoolUnits);
  for (const ZhuyinPair& pair : BuiltinZhuyinPairs()) pairs_.AppendPair(pair.zhuyin, pair.pinyin);
  pairs_.SortAndUnique();
  table_.SetSearch(0, kCompareOrders[0]);
}

BOOL CRomanizer::LoadTBL(std::u16string_view path) {
  table_.FreeStore();
  if (!path.empty() && FileExists(path)) {
    const std::u16string name(path);
    return table_.Load(name.c_str()) ? 1 : 0;
  }
  for (const RomanizationRow& row : BuiltinRomanizationTable())
    table_.Append({row.hanyu, row.tongyong, row.mps2, row.wadeGiles, row.yale});
  table_.SortAndUnique();
  return 1;
}

void CRomanizer::SetCmpID(int id) {
  // Any id other than 1, such as 2 or -1, selects order 0.
  const int index = id == 1 ? 1 : 0;
  table_.SetSearch(index, kCompareOrders[index]);
  // Re-sorts so the rows follow the newly chosen order.
  table_.SortAndUnique();
}

std::u16string CRomanizer::ConvertSyllable(std::u16string_view syllable, int target, bool withTone) const {
  if (syllable.empty()) return {};
  std::u16string key(syllable);
  char16_t tone = 0;
  if (isToneDigit(key.back())) {
    tone = key.back();
    // std::erase drops every copy of that digit from the key, so "ba3" becomes "ba".
    std::erase(key, tone);
  }
  const LONG record = table_.Find(key);
  if (record < 0) return {};
  const std::u16string_view spelling = table_.GetField(record, target);
  std::u16string out;
  if (withTone) {
    out.assign(spelling);
    if (tone) out.push_back(tone);
    return out;
  }
  // The input's own tone digit is not used here; all five tones are always written.
  for (char16_t digit = u'1'; digit <= u'5'; ++digit) {
    if (digit != u'1') out.push_back(u' ');
    out.append(spelling);
    out.push_back(digit);
  }
  return out;
}

std::u16string CRomanizer::Convert(std::u16string_view text, int target, bool withTone) const {
  const std::u16string_view separator = withTone ? u" " : u"#";
  std::u16string out;
  size_t start = 0;
  for (;;) {
    const size_t blank = text.find(u' ', start);
    const bool last = blank == std::u16string_view::npos;
    const std::u16string_view piece = text.substr(start, last ? std::u16string_view::npos : blank - start);
    // Empty pieces between blanks add nothing; the piece after the last
    // blank always counts, even when empty.
    if (!piece.empty() || last) {
      // Example with tone: "ba3  ma1 " gives the pieces "ba3", an empty one that is skipped, "ma1"
      // and a last empty one. That last piece still adds a separator, so the result ends with a
      // blank.
      if (!out.empty()) out.append(separator);
      out.append(ConvertSyllable(piece, target, withTone));
    }
    if (last) break;
    start = blank + 1;
  }
  return out;
}

bool CRomanizer::IsValidKey(std::u16string_view key) const {
  // Any digit 0 to 9 may end a key, not only 1 to 5; the rest must be non-empty and found among
  // the pairs.
  if (key.empty() || key.back() < u'0' || key.back() > u'9') return false;
  key.remove_suffix(1);
  return !key.empty() && pairs_.Find(key) >= 0;
}
