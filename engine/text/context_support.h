// What the Chinese context readers share: a writer that rebuilds the
// context's units (the store's last units) in one sweep, and the number
// helpers that read digit runs into it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/text/text_unit_store.h"
#include "engine/text/unit_editing.h"

class ContextWriter {
 public:
  // The context is the store's units from `first` on.
  ContextWriter(CTextUnitStore& store, int first);

  // The context's units as they were added.
  int InCount() const { return static_cast<int>(in_.size()); }
  const TextUnit* In(int p) const { return (p >= 0 && p < InCount()) ? &in_[static_cast<std::size_t>(p)] : nullptr; }
  bool IsByte(int p, char c) const;
  bool IsDigit(int p) const;
  bool IsLetter(int p) const;
  bool IsBlank(int p) const;
  bool MatchesAscii(int p, std::string_view word) const;
  // The context's characters as one byte text (double-byte units as their
  // two bytes).
  std::string Text() const;

  int OutCount() const { return writer_.Size(); }
  // Writes a Big5/ASCII text with the context's attributes and span, at the
  // end or before the written unit `outIndex`.
  void Word(std::string_view text);
  void WordAt(int outIndex, std::string_view text);
  void Copy(int p) { writer_.Copy(in_[static_cast<std::size_t>(p)]); }
  void Drop(int p) { writer_.Drop(in_[static_cast<std::size_t>(p)]); }
  // The unit with its character replaced (a digit converted in place).
  void CopyAs(int p, std::string_view text);

  // Puts the written units in place of the context.
  void Commit();

 private:
  CTextUnitStore& store_;
  int first_;
  std::vector<TextUnit> in_;
  UnitListWriter writer_;
  UnitAttributes attributes_{};
  SourceSpan span_;
};

// The Big5 text of a UTF-16 literal (code page 950), converted at every call.
std::string Big5Of(std::u16string_view text);

// Reads the digit run at `p` as one number (more than 16 digits: digit by
// digit), commas after digits stepped over when `skipCommas`, then a "."
// right after it as 點 with the digits after it one by one. Answers the
// position after what it read.
int ReadNumberRun(ContextWriter& w, int p, bool skipCommas);
// Converts the digits from `p` on one by one; answers the position after.
int ConvertDigitRun(ContextWriter& w, int p);
// The digit run at `p` (no commas) and the position after it.
std::string DigitRunAt(const ContextWriter& w, int p, int* end);
