/*
 * Converts Hanyu pinyin with tone digits into marked-vowel fake-tone spellings and reads them
 * back. The six tone rows in rows_ start as the built-in rows, and LoadUserDefined may replace
 * them. ToFakeTone cuts text into syllables and hands each to ConvertSyllable, which picks the
 * vowel and marks it from those rows. FakeLoadTBL fills fakeIndex_ from a file, or by converting
 * every built-in pair in five tones with the rows in force. RebuildDigitIndex then copies the same
 * records into digitIndex_. FakeToHPin and the key tests read these indexes, so FakeLoadTBL must
 * run before them.
 */
#include "convlib/hpinfake/fake_tone_pinyin.h"

#include <algorithm>

#include "convlib/hpinzyin/builtin_zhuyin_pairs.h"
#include "platform/base/diagnostics.h"
#include "platform/win32/file_read.h"
#include "shared/host_file.h"

namespace {

// The built-in tone rows: tones 1, 2, 3, 4 and 5 of a, e, i, o, u; then ü
// bare (also tone 1) and with tones 2, 3 and 4.
constexpr std::u16string_view kBuiltinRows[CFakeTonePinyin::kRows] = {
    u"\u0101\u0113\u012B\u014D\u016B",
    u"\u00E1\u00E9\u00ED\u00F3\u00FA",
    u"\u01CE\u011B\u01D0\u01D2\u01D4",
    u"\u00E0\u00E8\u00EC\u00F2\u00F9",
    u"aeiou",
    u"\u00FC\u01D8\u01DA\u01DC",
};
// The ü row. Position 0 holds the bare ü, which serves tones 1 and 5 and the Hanyu-form v.
constexpr int kUmlautRow = 5;
constexpr char16_t kUmlaut = u'\u00FC';
constexpr char16_t kCapitalUmlaut = u'\u00DC';
// A vowel's index here is both its column in each tone row and its slot in ConvertSyllable's place
// array.
constexpr std::u16string_view kVowels = u"aeiou";
// A tone file is six short lines; anything far larger is not one.
constexpr size_t kMaxToneFileChars = 64 * 1024;
// The generated indexes: 418 pairs in five tones.
constexpr LONG kIndexRecords = 4096;
// Capacities given to the fake-tone index before the generated pairs are appended.
constexpr LONG kIndexPoolUnits = 65536;

// Tone digits count as letters so that a syllable keeps its final digit when ToFakeTone cuts it
// out.
bool isToneDigit(char16_t c) { return c >= u'1' && c <= u'5'; }
bool isLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || isToneDigit(c) || c == kUmlaut || c == kCapitalUmlaut;
}
// The position of ü with a tone in the ü row: bare for tones 1 and 5.
size_t umlautPosition(char16_t digit) { return digit == u'5' ? 0 : static_cast<size_t>(digit - u'1'); }

// Replaces the first "<letter>v" of the text by "<letter>ü".
void umlautAfter(std::u16string& text, char16_t letter, char16_t umlaut) {
  // Only the first "<letter>v" changes, so ConvertSyllable calls this once for n and once for l.
  const char16_t pair[2] = {letter, u'v'};
  const size_t at = text.find(std::u16string_view(pair, 2));
  if (at != std::u16string::npos) text[at + 1] = umlaut;
}

}  // namespace

// Both indexes hold the same (fake-tone, digit) records. Key field 0 makes the fake-tone form the
// key of fakeIndex_, and key field 1 makes the digit form the key of digitIndex_.
CFakeTonePinyin::CFakeTonePinyin() {
  for (int r = 0; r < kRows; ++r) rows_[static_cast<size_t>(r)] = kBuiltinRows[r];
  fakeIndex_.keyField = 0;
  digitIndex_.keyField = 1;
}

char16_t CFakeTonePinyin::RowChar(int row, size_t position) const {
  const std::u16string& text = rows_[static_cast<size_t>(row)];
  // A user row may be shorter than the built-in one. The fallback keeps every position the
  // conversions read (0 to 4) defined.
  return position < text.size() ? text[position] : kBuiltinRows[row][position];
}

void CFakeTonePinyin::LoadUserDefined(std::u16string_view path) {
  // An empty name returns at once: the rows and the error code stay as they are.
  if (path.empty()) return;
  std::u16string text;
  const kv::win32::ReadError error =
      kv::win32::readTextFile(kv::shared::toHostPath(path), CP_ACP, text, kMaxToneFileChars);
  if (error) {
    kv::diagnostic("convlib", "the tone file cannot be read (" + error.reason + "); the tone rows stay");
    // rowCount_ and the rows keep their earlier values, and conversions go on with them.
    errCode_ = kToneFileMissing;
    return;
  }
  // The count restarts for each readable file.
  rowCount_ = 0;
  size_t start = 0;
  while (start < text.size() && rowCount_ < kRows) {
    size_t end = text.find_first_of(u"\n\a", start);
    if (end == std::u16string::npos) end = text.size();
    std::u16string piece = text.substr(start, end - start);
    start = end + 1;
    // A piece holding only "\r" is not empty here, so it becomes an empty row after the CR is
    // erased. RowChar then answers that row entirely from the built-in characters.
    if (piece.empty()) continue;
    std::erase(piece, u'\r');
    rows_[static_cast<size_t>(rowCount_++)] = std::move(piece);
  }
  // rowCount_ keeps the number of lines read even when the rows are restored. With exactly five
  // lines, row 5 keeps whatever it held before.
  if (rowCount_ < 5)
    for (int r = 0; r < kRows; ++r) rows_[static_cast<size_t>(r)] = kBuiltinRows[r];
}

std::u16string CFakeTonePinyin::ConvertSyllable(std::u16string_view s, bool markMode) const {
  const size_t n = s.size();
  if (n == 0) return {};
  // A single character is returned as given, so a bare "a" stays "a".
  if (n == 1) return std::u16string(s);
  const std::u16string_view body = s.substr(0, n - 1);
  const char16_t last = s.back();
  // The ü used to write v in the Hanyu form: "nve" becomes "nüe".
  const char16_t bare = RowChar(kUmlautRow, 0);

  // The last place of each vowel among all but the last character; a v after
  // l or n, and a written ü, count as u.
  long place[5] = {-1, -1, -1, -1, -1};
  // The last character is left out because it should be the tone digit. Capitals and letters that
  // are not vowels leave the place array untouched.
  for (size_t i = 0; i + 1 < n; ++i) {
    const char16_t c = s[i];
    size_t vowel = kVowels.find(c);
    if ((c == u'v' && i > 0 && (s[i - 1] == u'l' || s[i - 1] == u'n')) || c == kUmlaut) vowel = 4;
    if (vowel != std::u16string_view::npos) place[vowel] = static_cast<long>(i);
  }
  const bool lvNv = body == u"lv" || body == u"nv";
  std::u16string result(body);
  int chosen;
  // a always wins. "hao3": a is at 1, so tone row 2 column 0 replaces it, giving "hǎo".
  if (place[0] >= 0) {
    chosen = 0;
  } else if (place[1] >= 0) {
    chosen = 1;
    if (!markMode && (body == u"nve" || body == u"lve")) result[1] = bare;
  } else if (place[3] >= 0 && place[4] >= 0) {
    chosen = 3;
  } else if (place[2] >= 0) {
    chosen = 2;
    if (place[4] >= 0) {
      // With i and u the later one is marked. "liu2": i at 1 and u at 2 give "liú"; "gui4": u at 1
      // and i at 2 give "guì".
      chosen = place[4] > place[2] ? 4 : 2;
    } else if (place[3] >= 0) {
      chosen = place[3] > place[2] ? 3 : 2;
    }
  } else if (place[3] >= 0) {
    chosen = 3;
  } else if (place[4] >= 0) {
    if (!markMode && lvNv) {
      if (!isToneDigit(last)) return {};
      // "lv3" in the Hanyu form becomes "l" plus the ü row at position 2, that is "lǚ". In the
      // tone-pinyin form the code falls through instead, and "lv3" becomes "lǔ".
      return std::u16string(1, s[0]) + RowChar(kUmlautRow, umlautPosition(last));
    }
    chosen = 4;
  } else {
    // No vowel at all. Only a toneless "nv" or "lv" in the Hanyu form gives a result ("nü").
    // Anything else, such as "m2", gives the empty text.
    if (!markMode && (s == u"nv" || s == u"lv")) return std::u16string(1, s[0]) + bare;
    return {};
  }

  // A vowel was found, but without a final digit 1-5 nothing is produced: "hao" gives the empty
  // text.
  if (!isToneDigit(last)) return {};
  const size_t at = static_cast<size_t>(place[chosen]);
  // Tone 5 leaves the vowel as written, so the fifth tone row is never read in this method.
  if (last != u'5') {
    const int row = last - u'1';
    // Only a written ü takes the ü row. A v counted as u still holds 'v' here, so it takes the
    // plain u column of the tone row.
    if (result[at] == kUmlaut) {
      result[at] = RowChar(kUmlautRow, umlautPosition(last));
    } else {
      result[at] = RowChar(row, static_cast<size_t>(chosen));
    }
  }
  if (!markMode) {
    // "lvan2": a is marked, giving "lván", and then the v becomes ü, giving "lüán".
    umlautAfter(result, u'n', bare);
    umlautAfter(result, u'l', bare);
  }
  return result;
}

std::u16string CFakeTonePinyin::ToFakeTone(std::u16string_view text, bool markMode) const {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == u' ') out.push_back(text[i++]);
    if (i >= text.size()) break;
    // A run ends before a blank, at the end, or just after its first tone digit.
    size_t end = i;
    // A run stops just after its first tone digit, so "hao3hao3" is read as two syllables even
    // without a blank.
    while (end < text.size() && text[end] != u' ') {
      if (isToneDigit(text[end++])) break;
    }
    const std::u16string_view run = text.substr(i, end - i);
    i = end;
    size_t first = run.size(), letters = 0;
    for (size_t k = 0; k < run.size(); ++k) {
      if (!isLetter(run[k])) continue;
      if (first == run.size()) first = k;
      ++letters;
    }
    if (letters == 0) {
      out.append(run);
      continue;
    }
    // The syllable is taken as `letters` characters from the first letter, and whatever follows is
    // copied as it is. "(hao3" gives "(" plus "hǎo", and a following ")" is a run with no letters,
    // so it is copied unchanged.
    out.append(run.substr(0, first));
    out.append(ConvertSyllable(run.substr(first, letters), markMode));
    out.append(run.substr(first + letters));
  }
  return out;
}

// This method uses the built-in rows only, never a user's, and it needs no loaded index. The digit
// is consumed: "a5" becomes "a", and capitals are left alone.
std::u16string CFakeTonePinyin::CharToHPinTone(std::u16string_view text) {
  std::u16string out(text);
  for (size_t v = 0; v < kVowels.size(); ++v) {
    for (char16_t digit = u'1'; digit <= u'5'; ++digit) {
      const char16_t key[2] = {kVowels[v], digit};
      const char16_t marked = kBuiltinRows[digit - u'1'][v];
      size_t at = 0;
      while ((at = out.find(std::u16string_view(key, 2), at)) != std::u16string::npos) out.replace(at, 2, 1, marked);
    }
  }
  return out;
}

bool CFakeTonePinyin::FakeLoadTBL(std::u16string_view path) {
  // Once the fake-tone index holds records, the path is ignored and the answer is true.
  if (fakeIndex_.GetCount() > 0) return true;
  const std::u16string name(path);
  fakeIndex_.FreeStore();
  if (!name.empty() && fakeIndex_.Load(name.c_str()) && fakeIndex_.GetCount() > 0) {
    // A file need not be stored in key order: sort it, so lookups find
    // every record, and key the digit forms on the same records.
    fakeIndex_.SortAndUnique();
    RebuildDigitIndex();
    return true;
  }
  // Clears whatever a failed or empty file load left behind before the built-in pairs are
  // generated.
  fakeIndex_.FreeStore();
  fakeIndex_.SetCapacities(kIndexRecords, kIndexPoolUnits);
  std::u16string digits;
  for (const ZhuyinPair& pair : BuiltinZhuyinPairs()) {
    for (char16_t tone = u'1'; tone <= u'5'; ++tone) {
      digits.assign(pair.pinyin);
      digits.push_back(tone);
      // This uses the rows in force now, so LoadUserDefined must come before the first FakeLoadTBL
      // to shape the generated index. Syllables that convert to nothing are skipped.
      const std::u16string fake = ConvertSyllable(digits, false);
      if (!fake.empty()) fakeIndex_.AppendPair(fake, digits);
    }
  }
  fakeIndex_.SortAndUnique();
  RebuildDigitIndex();
  // False reports the built-in fallback, even though both indexes are filled.
  return false;
}

void CFakeTonePinyin::RebuildDigitIndex() {
  digitIndex_.FreeStore();
  // Capacities of at least 1 let an empty fake-tone index still size the digit index.
  digitIndex_.SetCapacities(std::max<LONG>(fakeIndex_.GetCount(), 1), std::max<LONG>(fakeIndex_.GetPoolUsed(), 1));
  for (LONG r = 0; r < fakeIndex_.GetCount(); ++r) {
    // Records that SortAndUnique marked as removed are not copied.
    if (fakeIndex_.IsRemoved(r)) continue;
    digitIndex_.AppendPair(fakeIndex_.Key(r), fakeIndex_.Value(r));
  }
  digitIndex_.SortAndUnique();
}

// A record index into the fake-tone index. The lookups here treat a negative value as not found.
LONG CFakeTonePinyin::FakeHPinIndex(std::u16string_view fake) const { return fakeIndex_.Find(fake); }

std::u16string CFakeTonePinyin::FakeToHPinByWord(std::u16string_view word) const {
  const LONG record = fakeIndex_.Find(word);
  // A word that is not found comes back unchanged.
  return record < 0 ? std::u16string(word) : std::u16string(fakeIndex_.Value(record));
}

std::u16string CFakeTonePinyin::FakeToHPin(std::u16string_view text) const {
  std::u16string out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u' ') {
      out.push_back(text[i++]);
      continue;
    }
    // Only blanks separate words. Each word is looked up whole, and punctuation stays attached to
    // the word.
    size_t end = text.find(u' ', i);
    if (end == std::u16string_view::npos) end = text.size();
    out.append(FakeToHPinByWord(text.substr(i, end - i)));
    i = end;
  }
  return out;
}

bool CFakeTonePinyin::IsValidHPinKey(std::u16string_view key) const {
  // Any decimal digit 0-9 passes this first test. The digit index then decides.
  if (key.empty() || key.back() < u'0' || key.back() > u'9') return false;
  return digitIndex_.Find(key) >= 0;
}

bool CFakeTonePinyin::IsValidToneKey(std::u16string_view key) const {
  return !key.empty() && fakeIndex_.Find(key) >= 0;
}
