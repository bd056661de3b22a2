/*
 * Implements the pinyin conversion engines. CPinyinDataEngine works with either table layout: it
 * holds a loaded table and a sorted list of built-in Zhuyin pairs, and it turns text into one
 * field of the records it finds by the current search field. CPinyinData10 and CPinyinData21
 * decide how a search field picks its order row. CPinyinDataTable keeps one engine of each layout,
 * loads a file into whichever layout accepts it, and sends searches and conversions to the active
 * one. SetSearch sets the key field and order and sorts the table again before records are looked
 * up by key.
 */
#include "convlib/hpindata/pinyin_data.h"

#include <algorithm>
#include <array>

#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "shared/path_helpers.h"

namespace {

// Capacities given to the pair table before the built-in pairs are appended.
constexpr LONG kPairRecords = 1024;
constexpr LONG kPairPoolUnits = 8192;
// The longest run of characters tried as one word in run-together text: from a 10-character text,
// prefixes of 7, 6 and so on down to 1 are tried.
constexpr size_t kLongestRun = 7;
// Marks for tones 2 to 5; the first tone form in ConvertWord carries no mark.
constexpr std::u16string_view kZhuyinToneMarks = u"\u02CA\u02C7\u02CB\u02D9";  // ˊ ˇ ˋ ˙

// Only the digits 1 to 5 count as tone numbers.
bool isToneDigit(char16_t c) { return c >= u'1' && c <= u'5'; }

// Order rows of the 1.0 table, chosen by the caller.
constexpr CHPinDataTBL10::Order kRows10[] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8},
    {1, 0, 2, 3, 4, 5, 6, 7, 8},
    {8, 0, 1, 2, 3, 4, 5, 6, 7},
    {5, 0, 1, 2, 3, 4, 8, 6, 7},
};

// Order rows of the 2.1 table, chosen by the search field.
CHPinDataTBL21::Order row21(int field) {
  // The search field comes first and the other fields follow in index order; field 3 gives
  // {3,0,1,2,4,...}, and any field without a case sorts as field 0.
  switch (field) {
    case 1:
      return {1, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    case 2:
      return {2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    case 3:
      return {3, 0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
    case 7:
      return {7, 0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11};
    case 8:
      return {8, 0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    default:
      return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  }
}

// Every occurrence of `from` in the text replaced by `to`.
void replaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // The search resumes after the inserted text: "nvnv" with nv→nyu becomes "nyunyu" in two steps.
  size_t at = 0;
  while ((at = text.find(from, at)) != std::u16string::npos) {
    text.replace(at, from.size(), to);
    at += to.size();
  }
}

}  // namespace

template <class Table>
CPinyinDataEngine<Table>::CPinyinDataEngine(int zhuyinField) : zhuyinField_(zhuyinField) {
  // Pairs are searched in field 1; they are sorted and deduplicated once here, before IsValidKey
  // looks them up.
  pairs_.keyField = 1;
  pairs_.SetCapacities(kPairRecords, kPairPoolUnits);
  for (const ZhuyinPair& pair : BuiltinZhuyinPairs()) pairs_.AppendPair(pair.zhuyin, pair.pinyin);
  pairs_.SortAndUnique();
}

template <class Table>
BOOL CPinyinDataEngine<Table>::Load(std::u16string_view path) {
  // The old table is freed first, so a failed load leaves this engine empty.
  table_.FreeStore();
  // An empty path or a file that does not exist returns 1, with the table left empty.
  if (path.empty() || !FileExists(path)) return 1;
  const std::u16string name(path);
  // A nonzero result from the table's Load returns 1 and keeps the table; otherwise the table is
  // freed again and 0 is returned.
  if (table_.Load(name.c_str())) return 1;
  table_.FreeStore();
  return 0;
}

template <class Table>
std::u16string CPinyinDataEngine<Table>::FieldOf(std::u16string_view key, int target) const {
  // A negative record number means no match and gives empty text.
  const LONG record = table_.Find(key);
  return record < 0 ? std::u16string() : std::u16string(table_.GetField(record, target));
}

template <class Table>
std::u16string CPinyinDataEngine<Table>::ConvertWord(std::u16string_view word, int target, bool withTone) const {
  // With tones the word is one key. Without tones the tone is stripped, each of the five tone
  // forms is looked up, and the fields found are joined with blanks.
  if (word.empty()) return {};
  if (withTone) return FieldOf(SearchKey(word), target);
  std::u16string base;
  std::u16string_view suffixes[5];
  static constexpr std::u16string_view kDigits[5] = {u"1", u"2", u"3", u"4", u"5"};
  static constexpr std::u16string_view kMarks[5] = {u"", u"\u02CA", u"\u02C7", u"\u02CB", u"\u02D9"};
  if (SearchField() == zhuyinField_) {
    base.assign(word);
    // A final Zhuyin tone mark is dropped; std::erase removes every unit of the word equal to that
    // mark, not only the last one.
    if (kZhuyinToneMarks.find(base.back()) != std::u16string_view::npos) std::erase(base, base.back());
    std::copy(std::begin(kMarks), std::end(kMarks), suffixes);
  } else {
    base = SearchKey(word);
    // "ma3" becomes "ma", and then "ma1" to "ma5" are looked up; std::erase drops every unit equal
    // to that digit.
    if (isToneDigit(base.back())) std::erase(base, base.back());
    std::copy(std::begin(kDigits), std::end(kDigits), suffixes);
  }
  std::u16string out;
  for (std::u16string_view suffix : suffixes) {
    const std::u16string found = FieldOf(base + std::u16string(suffix), target);
    if (found.empty()) {
      // When StopsAtMissingTone holds, the first gap ends a non-Zhuyin list: with ma1 and ma2
      // found and ma3 missing, ma4 is never tried. Zhuyin searches try all five forms.
      if (StopsAtMissingTone() && SearchField() != zhuyinField_) break;
      continue;
    }
    if (!out.empty()) out.push_back(u' ');
    out.append(found);
  }
  return out;
}

template <class Table>
std::u16string CPinyinDataEngine<Table>::Convert(std::u16string_view text, int target, bool withTone) const {
  std::u16string out;
  if (RunTogether()) {
    while (!text.empty()) {
      bool taken = false;
      // Greedy matching: for "abc", "abc" is tried first, then "ab", then "a"; the first prefix
      // that converts wins.
      for (size_t n = std::min(kLongestRun, text.size()); n >= 1; --n) {
        const std::u16string word = ConvertWord(text.substr(0, n), target, withTone);
        if (word.empty()) continue;
        out.append(word);
        text.remove_prefix(n);
        taken = true;
        break;
      }
      // A character that starts no word is copied as it is, so the loop always moves forward.
      if (!taken) {
        out.push_back(text.front());
        text.remove_prefix(1);
      }
    }
    return out;
  }
  // Words are separated by blanks. With tones the results are joined by a blank; without tones
  // they are joined by '#', which keeps word boundaries apart from the blanks ConvertWord puts
  // between tone forms.
  const std::u16string_view separator = withTone ? u" " : u"#";
  size_t start = 0;
  for (;;) {
    const size_t blank = text.find(u' ', start);
    const bool last = blank == std::u16string_view::npos;
    const std::u16string_view piece = text.substr(start, last ? std::u16string_view::npos : blank - start);
    // Empty pieces from repeated blanks are skipped, except the last one: "a " still adds an empty
    // last word, so the output ends with the separator.
    if (!piece.empty() || last) {
      if (!out.empty()) out.append(separator);
      out.append(ConvertWord(piece, target, withTone));
    }
    if (last) break;
    start = blank + 1;
  }
  return out;
}

template <class Table>
bool CPinyinDataEngine<Table>::IsValidKey(std::u16string_view key) const {
  // A key must end in a digit 0 to 9 and have at least one character before it; "x3" looks up "x"
  // in the pairs.
  if (key.empty() || key.back() < u'0' || key.back() > u'9') return false;
  key.remove_suffix(1);
  return !key.empty() && pairs_.Find(key) >= 0;
}

// Explicit instantiations for both table layouts, because the template bodies are defined only in
// this file.
template class CPinyinDataEngine<CHPinDataTBL10>;
template class CPinyinDataEngine<CHPinDataTBL21>;

void CPinyinData10::SetSearch(int field, int row) {
  // A row outside 0 to 3 is clamped into that range; setting the order is followed by a new sort.
  table_.SetSearch(field, kRows10[std::clamp(row, 0, 3)]);
  table_.SortAndUnique();
}

std::u16string CPinyinData10::SearchKey(std::u16string_view word) const {
  std::u16string key(word);
  // For non-Zhuyin searches, nv and lv are spelled nyu and lyu: "lv4" becomes "lyu4".
  if (SearchField() != kZhuyinField) {
    replaceAll(key, u"nv", u"nyu");
    replaceAll(key, u"lv", u"lyu");
  }
  return key;
}

void CPinyinData21::SetSearch(int field) {
  table_.SetSearch(field, row21(field));
  table_.SortAndUnique();
}

// The 1.0 engine is emptied first. The 2.1 layout is tried, and the 1.0 layout only when that
// fails; active_ keeps its old value when both fail.
BOOL CPinyinDataTable::LoadTBL(std::u16string_view path) {
  data10_.Load(u"");
  const BOOL loaded21 = data21_.Load(path);
  if (loaded21) {
    active_ = 2;
    return loaded21;
  }
  const BOOL loaded10 = data10_.Load(path);
  if (loaded10) active_ = 1;
  return loaded10;
}

// The Hanyu column of a 2.1 table that the current rule selects.
int CPinyinDataTable::HanyuField21() const {
  switch (rule_) {
    case HPinRule_LYU:
      return 1;
    case HPinRule_LU:
      return 2;
    default:
      return 0;
  }
}

void CPinyinDataTable::SetSearch(SearchBy by) {
  // clang-format off
  struct Choice { int field10, row10, field21; };
  // Fields and rows for each SearchBy, in SearchBy order; by indexes this array directly, so the
  // two orders must match.
  const Choice choices[] = {
      {0, 0, HanyuField21()},  // by Hanyu
      {1, 1, 3},               // by Tongyong
      {8, 2, 7},               // by Zhuyin
      {5, 3, 8},               // by the Hanyu fake-tone spelling
  };
  // clang-format on
  const Choice& c = choices[by];
  // Any active_ other than 1 goes to the 2.1 engine, including before the first load.
  if (active_ == 1) {
    data10_.SetSearch(c.field10, c.row10);
  } else {
    data21_.SetSearch(c.field21);
  }
}

std::u16string CPinyinDataTable::Convert(std::u16string_view text, Target target, bool withTone) const {
  // clang-format off
  // Target fields of the 1.0 and 2.1 tables, in Target order.
  static constexpr std::array<int, 9> kFields10 = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  // Maps Target order to 2.1 fields: the second target reads field 3 of a 2.1 record, and the last
  // target reads field 7.
  static constexpr std::array<int, 9> kFields21 = {0, 3, 4, 5, 6, 8, 9, 10, 7};
  // clang-format on
  if (active_ == 1) return data10_.Convert(text, kFields10[target], withTone);
  // Hanyu output follows the rule's column, so kFields21's first entry is not used for it.
  const int field = target == kHanyu ? HanyuField21() : kFields21[target];
  return data21_.Convert(text, field, withTone);
}

bool CPinyinDataTable::IsValidKey(std::u16string_view key) const {
  return active_ == 1 ? data10_.IsValidKey(key) : data21_.IsValidKey(key);
}
