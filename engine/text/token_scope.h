// What the token readers share: the source units of the pass, the list they
// write to (with where each copied unit came from, so that a reader can
// rewrite units already copied, like the "NT$" before an amount), and the
// word lists they match.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/token_pass.h"
#include "engine/text/unit_editing.h"

// A word as unit codes (Big5 characters, or ASCII bytes).
using Word = std::vector<std::uint16_t>;
// Words of a list; an empty word is the measure list's separator entry.
using WordList = std::vector<Word>;

const WordList& EraWords();
const WordList& EraAbbreviations();
const WordList& DayHalfAbbreviations();
const WordList& TimeContextWords();
const WordList& RatioContextWords();
// Measure words: the first group (年 月 日 弄 號 流 兩), the separator, the rest.
const WordList& MeasureWords();
// Codes of single characters the readers look for (年, 第, 局, ...).
std::uint16_t CodeOf(std::u16string_view character);
Word WordOf(std::u16string_view text);

class TokenScope {
 public:
  explicit TokenScope(CTextUnitStore& store);

  // ---- the source units ----
  int Count() const { return static_cast<int>(src_.size()); }
  const TextUnit* At(int p) const { return (p >= 0 && p < Count()) ? &src_[static_cast<std::size_t>(p)] : nullptr; }
  bool IsByte(int p, char c) const;
  bool IsDigit(int p) const;
  bool IsLetter(int p) const;
  bool IsBlank(int p) const;
  bool IsCode(int p, std::uint16_t code) const;  // a double-byte unit
  bool IsSpelled(int p) const;
  bool AnySpelled(int first, int end) const;
  // The word occupies [p, p + size).
  bool MatchAt(int p, const Word& word) const;
  // The word ends at p (inclusive).
  bool EndsAt(int p, const Word& word) const;
  // The first list word found at / ending at p; null for none.
  const Word* FindAt(int p, const WordList& list) const;
  const Word* FindEndingAt(int p, const WordList& list) const;
  // The first unit from p on that is not a blank.
  int SkipBlanks(int p) const;
  // The first unit from p backwards that is not a blank (-1 for none).
  int SkipBlanksBack(int p) const;

  // ---- the token in hand ----
  void BeginToken(const TokenInfo& token);
  const TokenInfo& Token() const { return token_; }

  // ---- writing ----
  void Copy(int p);
  // The unit with its character replaced (digits converted in place).
  void CopyAs(int p, std::string_view text);
  // Units of the text with the token's attributes and span.
  void Write(std::string_view text, bool numberReading);
  // Bookmarks and silences of [first, end) follow the last written unit.
  void KeepChains(int first, int end);
  // Rewrites the copied source units [first, first + count) as `text`;
  // false (nothing done) when they were not copied unchanged.
  bool RewriteCopied(int first, int count, std::string_view text);
  void Commit();

 private:
  void Sync();

  std::vector<TextUnit> src_;
  UnitListWriter out_;
  std::vector<int> origin_;  // source index of each written unit, -1 when produced
  TokenInfo token_;
};

// The readers: each writes the token's reading and answers the end of what
// it consumed, or -1 when it declines the token.
int ReadPlainNumber(TokenScope& s);
int ReadDateOrFraction(TokenScope& s);
int ReadTimeOrRatio(TokenScope& s);
int ReadDashedNumbers(TokenScope& s);
int ReadAreaCode(TokenScope& s);
int ReadEmailTail(TokenScope& s);
