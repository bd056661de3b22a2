// CFakeTonePinyin: the engine behind one KVHPinFake handle. It writes Hanyu
// pinyin with tone digits ("hao3") in the fake-tone form, where the tone is a
// marked vowel ("hǎo"), and reads fake-tone words back through two indexes of
// (fake-tone form, digit form) pairs: one keyed on each form.
//
// The marked vowels come from six tone rows (tones 1 to 4 and 5 of a, e, i,
// o, u; then ü bare and with tones 2 to 4), which a user file "Tone.txt" may
// replace. Rules for reading input, one line each:
// - a syllable is a run of letters (a-z, A-Z, ü, and the digits 1-5) that
//   ends at a blank, at the end, or just after its first tone digit; text
//   around it (punctuation) is copied as it is;
// - a syllable without a final tone digit gives nothing (one letter, and with
//   the Hanyu form a bare "lv" or "nv", excepted);
// - the vowel marked: a, else e, else o before u, else the later of i and u
//   (or of i and o), else o, else u; capitals are no vowels;
// - "v" after l or n is ü in the Hanyu form and a marked u in the
//   tone-pinyin form; a written "ü" stays ü in both;
// - a user tone row shorter than the positions read gives the built-in
//   characters at the missing positions;
// - a user tone file that cannot be read sets the error code -1 and changes
//   nothing else: conversions go on with the rows in force.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "convlib/keytable/key_value_table.h"

class CFakeTonePinyin {
 public:
  static constexpr SHORT kToneFileMissing = -1;
  static constexpr int kRows = 6;

  CFakeTonePinyin();

  // Replaces the tone rows with the first six non-empty lines of the file
  // (LF or BEL ends a line, CR dropped); fewer than five lines bring every
  // row back to its built-in content, exactly five keep row 5.
  void LoadUserDefined(std::u16string_view path);

  // Digit form to fake-tone form; markMode false is the Hanyu form (v as ü),
  // true the tone-pinyin form (v after l and n as a marked u).
  std::u16string ToFakeTone(std::u16string_view text, bool markMode) const;
  // One syllable (its tone digit last); the empty text when it gives nothing.
  std::u16string ConvertSyllable(std::u16string_view syllable, bool markMode) const;
  // Every vowel followed by a digit 1-5 becomes its built-in marked form
  // where it stands ("hao3" -> "haǒ").
  static std::u16string CharToHPinTone(std::u16string_view text);

  // Fills the indexes: from a key table file of (fake-tone form, digit form)
  // records (true), else from the built-in pairs in tones 1 to 5 with the
  // rows in force (false). Once the fake-tone index holds records, later
  // calls change nothing and answer true.
  bool FakeLoadTBL(std::u16string_view path);
  LONG FakeHPinIndex(std::u16string_view fake) const;
  std::u16string FakeToHPin(std::u16string_view text) const;
  std::u16string FakeToHPinByWord(std::u16string_view word) const;
  bool IsValidHPinKey(std::u16string_view key) const;
  bool IsValidToneKey(std::u16string_view key) const;

  SHORT GetLastErrCode() const { return errCode_; }
  LONG RowCount() const { return rowCount_; }
  const std::u16string& Row(int row) const { return rows_[static_cast<size_t>(row)]; }
  const CKeyValueTable& FakeIndex() const { return fakeIndex_; }
  const CKeyValueTable& DigitIndex() const { return digitIndex_; }

 private:
  // The character of a tone row at a position; the built-in one where the
  // row is shorter.
  char16_t RowChar(int row, size_t position) const;
  // Both indexes from the fake-tone index's records.
  void RebuildDigitIndex();

  CKeyValueTable fakeIndex_;   // keyed on the fake-tone form
  CKeyValueTable digitIndex_;  // keyed on the digit form
  SHORT errCode_ = 0;
  LONG rowCount_ = 0;
  std::array<std::u16string, kRows> rows_;
};
