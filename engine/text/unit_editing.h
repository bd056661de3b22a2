// Editing text units with Big5/ASCII texts: the operations the normaliser's
// passes and the context readers share, and UnitListWriter, the output list
// that a pass builds in one sweep (so that a long sentence is never edited
// unit by unit in place).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text/text_unit_store.h"

// The unit becomes the first character of `text`: a byte above 0x7F with a
// byte after it makes a double-byte code, anything else a single byte (and
// clears the word-group field). Other fields stay.
void SetUnitCharacter(TextUnit& unit, std::string_view text);

// Units of a text, each a copy of `model` with its character: every byte from
// 0x20 is a single-byte unit, TAB a blank, a lead byte with its trail one
// double-byte unit; other control bytes are dropped, or become "，" when
// `controlsAsComma`.
std::vector<TextUnit> TextToUnits(std::string_view text, const TextUnit& model, bool controlsAsComma = false);

// Removes `count` units at `first` and puts the units of `text` there, with
// the attributes of the first replaced unit and the span of all of them;
// their bookmarks and silences follow the last new unit. Answers the units
// inserted (0 for a bad range, count < 1 or an empty text).
int ReplaceUnitsWithText(std::string_view text, CTextUnitStore& store, int first, int count);
// Appends the units of `text` with the given attributes and source span.
int AppendTextUnits(std::string_view text, CTextUnitStore& store, const UnitAttributes& attributes,
                    std::int32_t sourcePosition, std::int32_t sourceLength);
// Inserts before `position` (at the end when negative) with the attributes
// of the unit before it, replacing the unit at `position` when `replaceOne`;
// control bytes become "，".
int InsertTextUnits(std::string_view text, CTextUnitStore& store, int position, bool replaceOne);

// The source span of units [first, last]: position of the first, length up
// to the position of the last.
struct SourceSpan {
  std::int32_t position = 0;
  std::int32_t length = 1;
};
SourceSpan SpanOf(const TextUnit& first, const TextUnit& last);

// The list a pass writes while it walks the store's units. Bookmarks and
// silences of units that are replaced or dropped are kept: they follow the
// last unit written for them, or the unit before a dropped one.
class UnitListWriter {
 public:
  // `before`: the unit in front of the list (its chains take what is dropped
  // at the list's start), or null when the list starts the sentence.
  explicit UnitListWriter(CTextUnitStore& store, TextUnit* before = nullptr) : store_(store), before_(before) {}

  std::vector<TextUnit>& Units() { return out_; }
  int Size() const { return static_cast<int>(out_.size()); }
  TextUnit* Back() { return out_.empty() ? nullptr : &out_.back(); }

  void Copy(const TextUnit& unit) { out_.push_back(unit); }
  // Writes `text` in place of `replaced` (attributes of the first, span of
  // all, chains after the last written unit).
  int Replace(std::string_view text, std::span<const TextUnit> replaced, bool numberReading = false);
  // Writes `text` with the model's attributes and the given span.
  int Write(std::string_view text, const UnitAttributes& attributes, SourceSpan span, bool numberReading = false);
  // The unit vanishes; its chain goes to the unit before.
  void Drop(const TextUnit& unit);
  // Moves the chains of `units` after the last written unit.
  void KeepChains(std::span<const TextUnit> units);
  // Replaces the written units [first, first + count) by `text`, keeping
  // their attributes, span and chains as Replace does.
  int Rewrite(int first, int count, std::string_view text);
  // Replaces the store's units with the list.
  void Commit();

 private:
  void AttachChain(int chain);

  CTextUnitStore& store_;
  TextUnit* before_;
  std::vector<TextUnit> out_;
};
