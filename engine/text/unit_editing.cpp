/*
 * Turns Big5 or ASCII byte text into text units and edits unit lists so that bookmark and silence
 * chains survive the edits. TextToUnits stamps a copy of a model unit for each character. The free
 * functions splice results straight into a store. UnitListWriter instead collects units in its own
 * list, hangs the chains of replaced or dropped units on its last written unit, and swaps that
 * list into the store on Commit. Source spans come from SpanOf, which covers the positions from
 * the first unit to the last.
 */
#include "engine/text/unit_editing.h"

#include <algorithm>

#include "engine/text/big5.h"

namespace {

const char kFullWidthComma[] = "\xA1\x41";  // ，

}  // namespace

void SetUnitCharacter(TextUnit& unit, std::string_view text) {
  // Empty text leaves the unit as it is.
  if (text.empty()) return;
  const auto b0 = static_cast<std::uint8_t>(text[0]);
  // A lead byte above 0x7F with a second byte makes a double-byte pair. Anything else is one byte,
  // and the unit's wordGroup is reset.
  if (b0 > 0x7F && text.size() > 1) {
    unit.doubleByte = 1;
    unit.code = big5::Pair(text[0], text[1]);
  } else {
    unit.doubleByte = 0;
    unit.code = b0;
    unit.wordGroup = 0;
  }
}

std::vector<TextUnit> TextToUnits(std::string_view text, const TextUnit& model, bool controlsAsComma) {
  std::vector<TextUnit> units;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(text[i]);
    TextUnit unit = model;
    // A high byte that is the text's last byte falls through to the single-byte branch.
    if (b > 0x7F && i + 1 < text.size()) {
      SetUnitCharacter(unit, text.substr(i, 2));
      ++i;
    } else if (b == '\t') {
      SetUnitCharacter(unit, " ");
    } else if (b < 0x20) {
      // Controls other than tab are dropped, or become a full-width comma when controlsAsComma is
      // set.
      if (!controlsAsComma) continue;
      SetUnitCharacter(unit, kFullWidthComma);
    } else {
      SetUnitCharacter(unit, text.substr(i, 1));
    }
    units.push_back(unit);
  }
  return units;
}

SourceSpan SpanOf(const TextUnit& first, const TextUnit& last) {
  SourceSpan span;
  span.position = first.textPosition;
  // Positions 10 and 13 give length 4. A last unit before the first still gives 1.
  span.length = std::max(1, last.textPosition - first.textPosition + 1);
  return span;
}

namespace {

TextUnit ModelUnit(const UnitAttributes& attributes, SourceSpan span, bool numberReading) {
  TextUnit model = MakeTextUnit(attributes, span.position);
  model.textLength = span.length;
  model.numberReading = numberReading ? 1 : 0;
  return model;
}

}  // namespace

int ReplaceUnitsWithText(std::string_view text, CTextUnitStore& store, int first, int count) {
  // Bad arguments or empty text answer 0 and leave the store unchanged.
  if (first < 0 || first >= store.Count() || count < 1 || text.empty()) return 0;
  // count is cut back so the range stops at the last unit.
  count = std::min(count, store.Count() - first);
  const auto begin = store.Units().begin() + first;
  const std::vector<TextUnit> replaced(begin, begin + count);
  UnitListWriter writer(store);
  // Writes into the writer's own list and hangs the replaced units' chains there. Nothing is
  // committed; the result is spliced in by hand below.
  writer.Replace(text, replaced);
  std::vector<TextUnit>& units = store.Units();
  // The replaced units' chains now hang on the new units.
  for (int i = first; i < first + count; ++i) units[static_cast<std::size_t>(i)].firstMarkup = -1;
  std::vector<TextUnit>& fresh = writer.Units();
  const int produced = static_cast<int>(fresh.size());
  units.erase(units.begin() + first, units.begin() + first + count);
  units.insert(units.begin() + first, fresh.begin(), fresh.end());
  return produced;
}

int AppendTextUnits(std::string_view text, CTextUnitStore& store, const UnitAttributes& attributes,
                    std::int32_t sourcePosition, std::int32_t sourceLength) {
  SourceSpan span{sourcePosition, sourceLength};
  const std::vector<TextUnit> units = TextToUnits(text, ModelUnit(attributes, span, false));
  store.Insert(store.Count(), units);
  return static_cast<int>(units.size());
}

int InsertTextUnits(std::string_view text, CTextUnitStore& store, int position, bool replaceOne) {
  // An out-of-range position means the end of the store.
  if (position < 0 || position > store.Count()) position = store.Count();
  if (replaceOne && position >= store.Count()) replaceOne = false;
  TextUnit model = MakeTextUnit(UnitAttributes{}, 0);
  // The new units take the attributes and position of the unit before, including its length. With
  // no unit before, they take those of the unit at the position; with no units at all, default
  // attributes at position 0.
  if (const TextUnit* before = store.At(position - 1)) {
    model = MakeTextUnit(before->attributes, before->textPosition);
    model.textLength = before->textLength;
  } else if (const TextUnit* at = store.At(position)) {
    model = MakeTextUnit(at->attributes, at->textPosition);
  }
  const std::vector<TextUnit> units = TextToUnits(text, model, true);
  if (replaceOne) {
    // The replaced unit's chain goes on the last new unit, or on the unit before it when the text
    // made no units.
    const int chain = store.At(position)->firstMarkup;
    store.Units().erase(store.Units().begin() + position);
    if (!units.empty()) {
      store.Insert(position, units);
      TextUnit* last = store.At(position + static_cast<int>(units.size()) - 1);
      last->firstMarkup = store.JoinChains(last->firstMarkup, chain);
    } else if (TextUnit* before = store.At(position - 1)) {
      before->firstMarkup = store.JoinChains(before->firstMarkup, chain);
    }
    return static_cast<int>(units.size());
  }
  store.Insert(position, units);
  return static_cast<int>(units.size());
}

int UnitListWriter::Replace(std::string_view text, std::span<const TextUnit> replaced, bool numberReading) {
  // An empty range writes nothing and answers 0.
  if (replaced.empty()) return 0;
  const int produced = Write(text, replaced.front().attributes, SpanOf(replaced.front(), replaced.back()),
                             numberReading);
  KeepChains(replaced);
  return produced;
}

int UnitListWriter::Write(std::string_view text, const UnitAttributes& attributes, SourceSpan span,
                          bool numberReading) {
  const std::vector<TextUnit> units = TextToUnits(text, ModelUnit(attributes, span, numberReading));
  out_.insert(out_.end(), units.begin(), units.end());
  return static_cast<int>(units.size());
}

// A chain goes on the last written unit, else on the unit before_ points to, else its first record
// is made into a unit of its own.
void UnitListWriter::AttachChain(int chain) {
  if (chain < 0) return;
  if (!out_.empty()) {
    out_.back().firstMarkup = store_.JoinChains(out_.back().firstMarkup, chain);
    return;
  }
  if (before_) {
    before_->firstMarkup = store_.JoinChains(before_->firstMarkup, chain);
    return;
  }
  // Nothing before: the first record becomes a unit of its own.
  TextUnit front = store_.UnitFromMarkup(chain);
  front.firstMarkup = store_.Markup(chain)->next;
  out_.push_back(front);
}

void UnitListWriter::Drop(const TextUnit& unit) { AttachChain(unit.firstMarkup); }

void UnitListWriter::KeepChains(std::span<const TextUnit> units) {
  for (const TextUnit& unit : units) AttachChain(unit.firstMarkup);
}

// Cuts the list back to `first`, writes the text, then puts the tail back. The replaced units'
// chains therefore land on the last new unit, or on the unit before when the text made none.
int UnitListWriter::Rewrite(int first, int count, std::string_view text) {
  if (first < 0 || count < 1 || first + count > Size()) return 0;
  const std::vector<TextUnit> replaced(out_.begin() + first, out_.begin() + first + count);
  std::vector<TextUnit> tail(out_.begin() + first + count, out_.end());
  out_.resize(static_cast<std::size_t>(first));
  const int produced = Replace(text, replaced);
  out_.insert(out_.end(), tail.begin(), tail.end());
  return produced;
}

// After the swap, out_ holds the store's former units.
void UnitListWriter::Commit() { store_.Units().swap(out_); }
