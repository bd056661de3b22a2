/*
 * Makes one pass over a sentence's units through a TokenScope. Units that cannot start a number
 * token are copied unchanged. Each other unit is classified by ClassifyToken and handed to the
 * reader for its class. A reader answers the end of what it consumed. When a reader declines a
 * token, or the token has no class, its units are copied unchanged. Otherwise the chains of
 * consumed units are handed on to the reading, and Commit puts the written list into the store.
 */
#include "engine/text/token_pass.h"

#include <climits>

#include "engine/text/token_scope.h"
#include "engine/text/unit_predicates.h"

namespace {

// A bounds-checked view, so every predicate answers false off either end of the list.
struct Units {
  const std::vector<TextUnit>& u;
  const TextUnit* At(int p) const {
    return (p >= 0 && p < static_cast<int>(u.size())) ? &u[static_cast<std::size_t>(p)] : nullptr;
  }
  bool IsByte(int p, char c) const { return At(p) && IsByteUnit(*At(p), c); }
  bool IsDigit(int p) const { return At(p) && IsDigitUnit(*At(p)); }
  bool IsSeparator(int p) const { return IsByte(p, '-') || IsByte(p, '.') || IsByte(p, '/') || IsByte(p, ':'); }
};

int ValueOf(const std::string& digits) {
  // Ten or more digits may overflow an int and saturate instead; nine digits (at most 999999999)
  // always fit.
  if (digits.size() >= 10) return INT_MAX;
  int v = 0;
  for (char c : digits) v = v * 10 + (c - '0');
  return v;
}

// Scans one group at `p`; false when no digit starts one there. `*valid`
// tells whether its commas and apostrophe are in order.
bool ScanGroup(const Units& s, int* p, NumberGroup* g, bool* valid) {
  int q = *p;
  *valid = true;
  // A leading apostrophe marks a two-digit year such as '98.
  if (s.IsByte(q, '\'')) {
    g->apostrophe = 1;
    ++q;
  }
  if (!s.IsDigit(q)) return false;
  int sinceComma = -1;  // digits since the last comma; -1 before the first
  for (;;) {
    if (s.IsDigit(q)) {
      if (g->digits.size() < kGroupDigitsMax) {
        g->digits += static_cast<char>(s.At(q)->code);
      } else {
        *valid = false;  // longer than any number a reader takes
      }
      ++g->count;
      if (sinceComma >= 0) ++sinceComma;
      ++q;
    } else if (!g->apostrophe && s.IsByte(q, ',') && s.IsDigit(q - 1)) {
      // A comma with no digit after it ends the group as invalid, recorded with ',' as its
      // separator.
      if (!s.IsDigit(q + 1)) {
        *valid = false;
        g->separator = ',';
        ++q;
        break;
      }
      // "1,23,456" fails here because 2 digits came between commas; "12,345" passes here and again
      // at the final check, with 3 digits.
      if (sinceComma >= 0 && sinceComma != 3) *valid = false;
      sinceComma = 0;
      ++q;
    } else {
      break;
    }
  }
  if (sinceComma >= 0 && sinceComma != 3) *valid = false;
  if (g->apostrophe) {
    if (g->count != 2) *valid = false;
    // '98 becomes digits "1998", count 4. Anything but exactly two digits after the apostrophe is
    // invalid.
    g->digits = "19" + g->digits;
    g->count = static_cast<int>(g->digits.size());
  }
  g->value = ValueOf(g->digits);
  // Only a valid group consumes its trailing separator, which leaves `q` past it.
  if (*valid && s.IsSeparator(q)) g->separator = static_cast<char>(s.At(q++)->code);
  *p = q;
  return true;
}

// Steps over whatever more groups follow (an invalid or too long token).
int SkipGroups(const Units& s, int p) {
  while (s.IsDigit(p) || ((s.IsSeparator(p) || s.IsByte(p, ',') || s.IsByte(p, '\'')) && s.IsDigit(p + 1))) ++p;
  return p;
}

}  // namespace

TokenInfo ClassifyToken(const std::vector<TextUnit>& units, int first) {
  const Units s{units};
  TokenInfo t;
  t.first = first;
  // By default the token is one unit long with no class, which the pass copies unchanged.
  t.end = first + 1;
  const TextUnit* head = s.At(first);
  if (!head || IsSpelledUnit(*head)) return t;
  if (IsByteUnit(*head, '(')) {
    t.tokenClass = kTokenAreaCode;
    return t;
  }
  if (IsByteUnit(*head, '@')) {
    t.tokenClass = kTokenEmailTail;
    return t;
  }
  if (!IsByteUnit(*head, '\'') && !IsDigitUnit(*head)) return t;

  int p = first;
  for (;;) {
    NumberGroup g;
    bool valid;
    if (!ScanGroup(s, &p, &g, &valid)) break;
    t.groups.push_back(g);
    // A bad group, or a fourth group, makes the whole run one unclassified token reaching as far
    // as SkipGroups goes.
    if (!valid || t.groups.size() == 4) {
      t.end = SkipGroups(s, p);
      t.groups.clear();
      return t;
    }
    // Scanning goes on only while a group was ended by a separator.
    if (!g.separator) break;
  }
  if (t.groups.empty()) return t;
  // A separator that no group follows belongs to the text after the token.
  if (t.groups.back().separator && !s.IsDigit(p - 1) && !s.IsByte(p - 1, '\'')) {
    // For "12-a", p is past the '-'; it moves back onto the '-', and the separator is cleared.
    --p;
    t.groups.back().separator = 0;
  }
  t.end = p;

  const std::size_t n = t.groups.size();
  int apostrophes = 0;
  for (const NumberGroup& g : t.groups) apostrophes += g.apostrophe;
  // An apostrophe year is accepted at most once, and only in a token of three groups.
  if (apostrophes > 1 || (n <= 2 && apostrophes > 0)) return t;
  // Three groups need the same separator twice and no apostrophe in the middle group, as in
  // 12/25/'98.
  if (n == 3 && (t.groups[1].apostrophe || t.groups[0].separator != t.groups[1].separator)) return t;
  for (int q = first; q < t.end; ++q)
    if (IsSpelledUnit(units[static_cast<std::size_t>(q)])) return t;

  // One group, or two joined by '.', as in 3.14, is a plain number. Otherwise the first separator
  // picks the class: 1-2 is dashed and 12:30 is a time or ratio.
  if (n == 1 || (n == 2 && t.groups[0].separator == '.')) {
    t.tokenClass = kTokenPlainNumber;
  } else if (t.groups[0].separator == '-') {
    t.tokenClass = kTokenDashed;
  } else if (t.groups[0].separator == '.' || t.groups[0].separator == '/') {
    t.tokenClass = kTokenDateOrFraction;
  } else if (t.groups[0].separator == ':') {
    t.tokenClass = kTokenTimeOrRatio;
  }
  return t;
}

void RunTokenPass(CTextUnitStore& store) {
  TokenScope s(store);
  int k = 0;
  while (k < s.Count()) {
    const TextUnit& u = *s.At(k);
    // Markup, double-byte, blank, control and non-ASCII units never start a token.
    if (IsMarkupUnit(u) || u.doubleByte || u.code <= 0x20 || u.code > 0x7F) {
      s.Copy(k++);
      continue;
    }
    // Until Commit the store's units still match the scope's source, so positions agree.
    const TokenInfo token = ClassifyToken(store.Units(), k);
    s.BeginToken(token);
    int end = -1;
    switch (token.tokenClass) {
      case kTokenPlainNumber:
        end = ReadPlainNumber(s);
        break;
      case kTokenDateOrFraction:
        end = ReadDateOrFraction(s);
        break;
      case kTokenTimeOrRatio:
        end = ReadTimeOrRatio(s);
        break;
      case kTokenDashed:
        end = ReadDashedNumbers(s);
        break;
      case kTokenAreaCode:
        end = ReadAreaCode(s);
        break;
      case kTokenEmailTail:
        end = ReadEmailTail(s);
        break;
      default:
        break;
    }
    if (end <= k) {
      // A declined token is copied unit by unit, and k always moves forward by at least one.
      for (int p = k; p < token.end && p < s.Count(); ++p) s.Copy(p);
      k = std::max(token.end, k + 1);
      continue;
    }
    // Consumed units hand their bookmarks and silences on, after the reading just written.
    s.KeepChains(k, end);
    k = end;
  }
  s.Commit();
}
