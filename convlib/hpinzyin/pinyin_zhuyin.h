// CPinyinZhuyin: the engine behind one KVHPinZYin handle. It converts single
// syllables between Hanyu pinyin (tone digits) and Zhuyin (tone marks), tests
// pinyin and Zhuyin texts, and writes a syllable as a compact ASCII code
// ("m" + initial, medial and final + tone digit + "fk88") and back.
//
// Its pairs come from the user pair file "Template\UserPH.Txt" (under the
// current folder, else under the installation folder's DLLs folder) when one
// exists, else from the 418 built-in pairs; they are loaded once, when the
// engine is made. A line of the file: leading blanks, TABs and "[" skipped;
// the Zhuyin up to the first blank or comma; a run of commas, blanks and TABs;
// the pinyin is the rest of the line. Lines without pinyin are skipped.
#pragma once

#include <string>
#include <string_view>

#include "convlib/keytable/key_value_table.h"

class CPinyinZhuyin {
 public:
  CPinyinZhuyin();

  // Texts cut at blanks: each syllable converted (an unknown one gives
  // nothing), each blank copied.
  std::u16string ToZhuYin(std::u16string_view pinyin) const;
  std::u16string ToHanPin(std::u16string_view zhuyin) const;
  // One syllable each.
  std::u16string PinyinSyllableToZhuyin(std::u16string_view syllable) const;
  std::u16string ZhuyinSyllableToPinyin(std::u16string_view syllable) const;

  std::u16string EncodeByZhuYin(std::u16string_view zhuyin) const;
  std::u16string EncodeByHanPin(std::u16string_view pinyin) const;
  std::u16string Decode(std::u16string_view code) const;

  // A toned pinyin syllable (last character a digit, the rest a known
  // pinyin; no lower-casing).
  bool IsValidHPinKey(std::u16string_view key) const;
  // Every syllable of the text, without one trailing tone mark, a known
  // Zhuyin; an empty or all-blank text passes.
  bool IsValidZYinSymb(std::u16string_view text) const;

  // Where the pairs came from: the user pair file's path, or empty for the
  // built-in pairs.
  const std::u16string& PairSource() const { return pairSource_; }
  const CKeyValueTable& PinyinTable() const { return pinyinKeyed_; }
  const CKeyValueTable& ZhuyinTable() const { return zhuyinKeyed_; }

  // Splits one line of a user pair file into its Zhuyin and pinyin; false
  // for a line to skip.
  static bool ParsePairLine(std::u16string_view line, std::u16string& zhuyin, std::u16string& pinyin);

 private:
  bool LoadUserPairs(const std::u16string& path);
  void LoadBuiltinPairs();
  // Encodes toneless Zhuyin symbols with a tone digit.
  static std::u16string EncodeSymbols(std::u16string_view symbols, char16_t toneDigit);

  CKeyValueTable pinyinKeyed_;  // {Zhuyin, pinyin} keyed on the pinyin
  CKeyValueTable zhuyinKeyed_;  // the same pairs keyed on the Zhuyin
  std::u16string pairSource_;
};
