/*
 * Gives the token readers a copy of the pass's source units, plus a writer that builds the new
 * list. For each written unit, origin_ records the source index it was copied from, or -1 when it
 * was produced. KeepChains uses that record to hand on the chains of consumed units only, and
 * RewriteCopied uses it to find a run already copied and replace it. After any write made through
 * the writer, Sync pads origin_ so its length matches the written list.
 */
#include "engine/text/token_scope.h"

#include <algorithm>

#include "engine/text/big5.h"
#include "engine/text/unit_predicates.h"

// src_ is a vector member, so it copies the store's units and is unaffected by what the writer
// does.
TokenScope::TokenScope(CTextUnitStore& store) : src_(store.Units()), out_(store) {}

bool TokenScope::IsByte(int p, char c) const { return At(p) && IsByteUnit(*At(p), c); }
bool TokenScope::IsDigit(int p) const { return At(p) && IsDigitUnit(*At(p)); }
bool TokenScope::IsLetter(int p) const { return At(p) && IsLetterUnit(*At(p)); }
bool TokenScope::IsBlank(int p) const { return At(p) && IsBlankUnit(*At(p)); }
bool TokenScope::IsCode(int p, std::uint16_t code) const { return At(p) && IsDoubleByteUnit(*At(p), code); }
bool TokenScope::IsSpelled(int p) const { return At(p) && IsSpelledUnit(*At(p)); }

bool TokenScope::AnySpelled(int first, int end) const {
  for (int p = std::max(first, 0); p < end && p < Count(); ++p)
    if (IsSpelled(p)) return true;
  return false;
}

bool TokenScope::MatchAt(int p, const Word& word) const {
  // An empty word, or one that would run past the last unit, never matches.
  if (word.empty() || p < 0 || p + static_cast<int>(word.size()) > Count()) return false;
  for (std::size_t k = 0; k < word.size(); ++k) {
    const TextUnit& u = src_[static_cast<std::size_t>(p) + k];
    if (u.type != UnitType::Text || u.code != word[k]) return false;
    // Codes above 0xFF must sit in double-byte units and lower codes in single-byte ones, so an
    // ASCII byte never matches a Big5 character.
    if (static_cast<bool>(u.doubleByte) != (word[k] > 0xFF)) return false;
  }
  return true;
}

// Example: a two-unit word ending at 5 is matched over units 4 and 5.
bool TokenScope::EndsAt(int p, const Word& word) const { return MatchAt(p - static_cast<int>(word.size()) + 1, word); }

const Word* TokenScope::FindAt(int p, const WordList& list) const {
  // The first word in list order wins, so list order settles overlapping words.
  for (const Word& w : list)
    if (MatchAt(p, w)) return &w;
  return nullptr;
}

const Word* TokenScope::FindEndingAt(int p, const WordList& list) const {
  for (const Word& w : list)
    if (EndsAt(p, w)) return &w;
  return nullptr;
}

int TokenScope::SkipBlanks(int p) const {
  while (IsBlank(p)) ++p;
  return p;
}

int TokenScope::SkipBlanksBack(int p) const {
  while (p >= 0 && IsBlank(p)) --p;
  return p;
}

void TokenScope::BeginToken(const TokenInfo& token) { token_ = token; }

// Units the writer added without a copy are marked -1, meaning produced.
void TokenScope::Sync() { origin_.resize(static_cast<std::size_t>(out_.Size()), -1); }

void TokenScope::Copy(int p) {
  out_.Copy(src_[static_cast<std::size_t>(p)]);
  origin_.push_back(p);
}

void TokenScope::CopyAs(int p, std::string_view text) {
  TextUnit unit = src_[static_cast<std::size_t>(p)];
  SetUnitCharacter(unit, text);
  // Its origin is -1, so the source unit counts as consumed, and KeepChains hands its chain on.
  unit.firstMarkup = -1;  // KeepChains hands it on with the token's
  out_.Copy(unit);
  origin_.push_back(-1);
}

void TokenScope::Write(std::string_view text, bool numberReading) {
  const TextUnit& first = src_[static_cast<std::size_t>(token_.first)];
  // The max keeps `last` at `first` when the token's end is not past its start.
  const TextUnit& last = src_[static_cast<std::size_t>(std::max(token_.first, token_.end - 1))];
  out_.Write(text, first.attributes, SpanOf(first, last), numberReading);
  Sync();
}

void TokenScope::KeepChains(int first, int end) {
  for (int p = first; p < end && p < Count(); ++p) {
    if (src_[static_cast<std::size_t>(p)].firstMarkup < 0) continue;
    // Copied units carry their own chains; only consumed ones hand theirs on.
    if (std::find(origin_.begin(), origin_.end(), p) != origin_.end()) continue;
    out_.KeepChains(std::span<const TextUnit>(&src_[static_cast<std::size_t>(p)], 1));
  }
  Sync();
}

// Example: with origin_ ending in 7, 8, 9, a call with first 7 and count 2 rewrites those two
// outputs. An out-of-order or produced run answers false.
bool TokenScope::RewriteCopied(int first, int count, std::string_view text) {
  const auto it = std::find(origin_.begin(), origin_.end(), first);
  if (it == origin_.end()) return false;
  const int at = static_cast<int>(it - origin_.begin());
  if (at + count > static_cast<int>(origin_.size())) return false;
  for (int k = 0; k < count; ++k)
    if (origin_[static_cast<std::size_t>(at + k)] != first + k) return false;
  // Entries after the run are saved because origin_ is cut back and rebuilt around the new units.
  const std::vector<int> tail(origin_.begin() + at + count, origin_.end());
  const int produced = out_.Rewrite(at, count, text);
  origin_.resize(static_cast<std::size_t>(at));
  // The rewritten units count as produced.
  origin_.insert(origin_.end(), static_cast<std::size_t>(produced), -1);
  origin_.insert(origin_.end(), tail.begin(), tail.end());
  Sync();
  return true;
}

void TokenScope::Commit() { out_.Commit(); }
