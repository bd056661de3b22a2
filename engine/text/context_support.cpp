/*
 * Rebuilds a context's units in one sweep. ContextWriter copies the context's units out of the
 * store, and a reader then copies, drops, converts or adds words through a UnitListWriter seeded
 * with the unit before the context. Commit cuts the store back to `first` and appends what was
 * written. The number helpers read digit runs into that writer.
 */
#include "engine/text/context_support.h"

#include "engine/text/big5.h"
#include "engine/text/number_reading.h"

namespace {

// Digit runs longer than this are read one digit at a time rather than as one number.
constexpr std::size_t kMaxWholeDigits = 16;

}  // namespace

ContextWriter::ContextWriter(CTextUnitStore& store, int first)
    : store_(store),
      first_(first),
      in_(store.Units().begin() + first, store.Units().end()),
      writer_(store, store.At(first - 1)) {
  if (in_.empty()) return;
  attributes_ = in_.front().attributes;
  // The span runs to the last unit of the store that is not a blank.
  const TextUnit* last = &in_.front();
  // Trailing blanks stay out of the span: for "a b  " the span ends at "b", and a context of
  // blanks only spans its first unit.
  for (const TextUnit& u : in_)
    if (u.doubleByte || u.code != ' ') last = &u;
  span_ = SpanOf(in_.front(), *last);
}

bool ContextWriter::IsByte(int p, char c) const {
  const TextUnit* u = In(p);
  return u && !u->doubleByte && u->code == static_cast<std::uint8_t>(c);
}

bool ContextWriter::IsDigit(int p) const {
  const TextUnit* u = In(p);
  return u && !u->doubleByte && u->code >= '0' && u->code <= '9';
}

bool ContextWriter::IsLetter(int p) const {
  const TextUnit* u = In(p);
  return u && !u->doubleByte && ((u->code >= 'A' && u->code <= 'Z') || (u->code >= 'a' && u->code <= 'z'));
}

bool ContextWriter::IsBlank(int p) const { return IsByte(p, ' '); }

bool ContextWriter::MatchesAscii(int p, std::string_view word) const {
  for (std::size_t k = 0; k < word.size(); ++k)
    if (!IsByte(p + static_cast<int>(k), word[k])) return false;
  return true;
}

std::string ContextWriter::Text() const {
  std::string text;
  for (const TextUnit& u : in_) {
    if (u.doubleByte) text += static_cast<char>(u.code >> 8);
    text += static_cast<char>(u.code & 0xFF);
  }
  return text;
}

void ContextWriter::Word(std::string_view text) { writer_.Write(text, attributes_, span_); }

// An index outside the written units appends; otherwise the units from outIndex on are set aside,
// the word is written at the end, and they are put back, so the word lands before unit outIndex.
void ContextWriter::WordAt(int outIndex, std::string_view text) {
  if (outIndex < 0 || outIndex >= OutCount()) {
    Word(text);
    return;
  }
  std::vector<TextUnit>& out = writer_.Units();
  std::vector<TextUnit> tail(out.begin() + outIndex, out.end());
  out.resize(static_cast<std::size_t>(outIndex));
  Word(text);
  out.insert(out.end(), tail.begin(), tail.end());
}

void ContextWriter::CopyAs(int p, std::string_view text) {
  TextUnit unit = in_[static_cast<std::size_t>(p)];
  SetUnitCharacter(unit, text);
  writer_.Copy(unit);
}

void ContextWriter::Commit() {
  std::vector<TextUnit>& units = store_.Units();
  // The store's units from first on are replaced wholesale, so Commit must come after every Word,
  // Copy and Drop.
  units.resize(static_cast<std::size_t>(first_));
  std::vector<TextUnit>& out = writer_.Units();
  units.insert(units.end(), out.begin(), out.end());
}

std::string Big5Of(std::u16string_view text) { return big5::Encode(text); }

std::string DigitRunAt(const ContextWriter& w, int p, int* end) {
  std::string digits;
  while (w.IsDigit(p)) digits += static_cast<char>(w.In(p++)->code);
  if (end) *end = p;
  return digits;
}

int ConvertDigitRun(ContextWriter& w, int p) {
  while (w.IsDigit(p)) {
    w.CopyAs(p, DigitWord(w.In(p)->code - '0'));
    ++p;
  }
  return p;
}

int ReadNumberRun(ContextWriter& w, int p, bool skipCommas) {
  const int start = p;
  std::string digits;
  std::size_t seen = 0;
  while (p < w.InCount()) {
    if (w.IsDigit(p)) {
      if (digits.size() < kMaxWholeDigits) digits += static_cast<char>(w.In(p)->code);
      ++seen;
    } else if (!(skipCommas && w.IsByte(p, ',') && w.IsDigit(p - 1) && p > start)) {
      break;
    }
    ++p;
  }
  // `seen` counts every digit while `digits` keeps only the first 16, so a 17-digit run takes this
  // branch, with its commas copied unchanged.
  if (seen > kMaxWholeDigits) {
    for (int k = start; k < p; ++k) {
      if (w.IsDigit(k)) {
        w.CopyAs(k, DigitWord(w.In(k)->code - '0'));
      } else {
        w.Copy(k);
      }
    }
  } else {
    w.Word(NumberToChinese(digits, false));
    for (int k = start; k < p; ++k) w.Drop(k);
  }
  if (w.IsByte(p, '.')) {
    w.Word(Big5Of(u"點"));
    w.Drop(p);
    p = ConvertDigitRun(w, p + 1);
  }
  return p;
}
