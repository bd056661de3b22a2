/*
 * Normalises one sentence held in a CTextUnitStore so that later analysis sees only readable
 * units. NormalizeText appends a sentinel unit, then runs the symbol pass, the token pass and the
 * character pass in that order, and finally removes the sentinel. Each pass copies the store's
 * units into `src`, rebuilds the list through a UnitListWriter with Copy, Drop or Replace, and
 * commits it. The symbol and character passes end by collapsing runs of blanks. The sentinel lets
 * lookahead at k + 1 reach a real unit for every k before it, and both passes copy the sentinel
 * unchanged.
 */
#include "engine/text/normaliser.h"

#include <algorithm>
#include <span>
#include <string>

#include "engine/text/big5.h"
#include "engine/text/chinese_codes.h"
#include "engine/text/number_reading.h"
#include "engine/text/symbol_tables.h"
#include "engine/text/token_pass.h"
#include "engine/text/unit_editing.h"
#include "engine/text/unit_predicates.h"

namespace {

bool IsFullWidthDigit(const TextUnit& u) { return u.doubleByte && IsFullWidthDigitCode(u.code); }

// The unit's own bytes: the code's high byte, then its low byte. The passes compare a reading
// against this so that an unchanged unit is copied rather than replaced.
std::string OwnText(const TextUnit& u) {
  if (!u.doubleByte) return std::string(1, static_cast<char>(u.code));
  return {static_cast<char>(u.code >> 8), static_cast<char>(u.code & 0xFF)};
}

// What the symbol pass makes of one symbol unit at `k` (`real` units before
// the sentinel), given the units already written.
std::string SymbolReading(const std::vector<TextUnit>& src, std::size_t k, std::size_t real,
                          const std::vector<TextUnit>& written) {
  const TextUnit& u = src[k];
  if (IsSpelledUnit(u)) {
    const std::string& name = NameOfSymbol(u.code);
    if (name.empty() || static_cast<unsigned char>(name[0]) < 0xA4) return big5::Encode(u"未知的符號");
    return name;
  }
  // A symbol with no plain reading becomes a full-width comma, which is read as a pause.
  const std::string& plain = PlainReadingOfSymbol(u.code);
  if (plain.empty()) return big5::Encode(u"，");
  if (u.code == kEllipsis) {
    // Earlier commas have already become ASCII ones here.
    const bool commaBefore = std::any_of(written.begin(), written.end(), [](const TextUnit& w) {
      return IsByteUnit(w, ',') || IsDoubleByteUnit(w, kComma) || IsDoubleByteUnit(w, kEnumerationComma);
    });
    return commaBefore ? plain : big5::Encode(u"；");
  }
  // A full-width comma that directly follows a digit, either in the written output or in the
  // source, stays unchanged. OwnText equals the unit, so the caller copies it.
  if (u.code == kComma && k > 0 && !written.empty()) {
    const TextUnit& before = written.back();
    if (IsDigitUnit(before) || IsFullWidthDigit(before) || IsDigitUnit(src[k - 1]) || IsFullWidthDigit(src[k - 1]))
      return OwnText(u);
  }
  // The full-width full stop ．, not the sentence's 。, reads as 點 between
  // two Chinese numerals.
  if (u.code == kFullWidthFullStop && k > 0 && k + 1 < real && !written.empty()) {
    const TextUnit& next = src[k + 1];
    if (written.back().doubleByte && big5::IsChineseNumeral(written.back().code) && next.doubleByte &&
        big5::IsChineseNumeral(next.code))
      return big5::Encode(u"點");
  }
  return plain;
}

}  // namespace

void CollapseBlanks(CTextUnitStore& store) {
  const std::vector<TextUnit> src = store.Units();
  UnitListWriter w(store);
  for (std::size_t k = 0; k < src.size(); ++k) {
    // Each blank is compared with its source predecessor, so a run of three blanks keeps only the
    // first.
    if (k > 0 && IsPlainBlank(src[k]) && IsPlainBlank(src[k - 1])) {
      w.Drop(src[k]);
    } else {
      w.Copy(src[k]);
    }
  }
  w.Commit();
}

void RunSymbolPass(CTextUnitStore& store) {
  const std::vector<TextUnit> src = store.Units();
  // With no units at all, `real` is 0 and the loop never runs.
  const std::size_t real = src.empty() ? 0 : src.size() - 1;  // the last unit is the sentinel
  UnitListWriter w(store);
  for (std::size_t k = 0; k < src.size(); ++k) {
    const TextUnit& u = src[k];
    const std::span<const TextUnit> one(&src[k], 1);
    std::string reading;
    if (IsMarkupUnit(u) || k >= real) {
      w.Copy(u);
      continue;
    }
    // A single byte above 0x7F is no ASCII character and becomes a blank.
    if (!u.doubleByte) {
      if (u.code <= 0x7F) {
        w.Copy(u);
        continue;
      }
      reading.assign(1, ' ');  // not `= " "`, on which g++ 12 warns falsely with the sanitizers
    } else if (!big5::IsValid(u.code)) {
      reading = big5::Encode(u"，");
    } else if (u.code == kTwenty) {
      reading = big5::Encode(u"二十");
    } else if (u.code == kThirty) {
      reading = big5::Encode(u"三十");
    } else if (big5::IsSymbol(u.code)) {
      reading = SymbolReading(src, k, real, w.Units());
    } else {
      w.Copy(u);
      continue;
    }
    // When a reading equals the unit's own text, the unit is copied instead of replaced, so the
    // unit itself is kept.
    if (reading == OwnText(u)) {
      w.Copy(u);
    } else {
      w.Replace(reading, one);
    }
  }
  w.Commit();
  // Replacements can put blanks next to each other. For example, two adjacent bytes above 0x7F
  // each become " ", and CollapseBlanks reduces them to one.
  CollapseBlanks(store);
}

namespace {

// The first unit after `k` that is not a plain blank, or null.
const TextUnit* NextNonBlank(const std::vector<TextUnit>& src, std::size_t k, std::size_t* at = nullptr) {
  // IsBlankUnit decides what is skipped. The result can be the sentinel when only blanks remain.
  for (std::size_t p = k + 1; p < src.size(); ++p) {
    if (!IsBlankUnit(src[p])) {
      if (at) *at = p;
      return &src[p];
    }
  }
  return nullptr;
}

// Around a - or ~: numbers on both sides make it a range (到).
bool IsRangeSign(const std::vector<TextUnit>& src, std::size_t k, const std::vector<TextUnit>& written) {
  // A range needs a number reading right after the sign, skipping blanks, and also before it: on
  // the last non-blank written unit or on the unit just before that.
  const TextUnit* after = NextNonBlank(src, k);
  if (!after || !after->numberReading) return false;
  int b = static_cast<int>(written.size()) - 1;
  while (b >= 0 && IsBlankUnit(written[static_cast<std::size_t>(b)])) --b;
  if (b < 0) return false;
  return written[static_cast<std::size_t>(b)].numberReading ||
         (b > 0 && written[static_cast<std::size_t>(b - 1)].numberReading);
}

}  // namespace

void RunCharacterPass(CTextUnitStore& store) {
  const std::vector<TextUnit> src = store.Units();
  const std::size_t real = src.empty() ? 0 : src.size() - 1;
  UnitListWriter w(store);
  for (std::size_t k = 0; k < src.size(); ++k) {
    const TextUnit& u = src[k];
    const std::span<const TextUnit> one(&src[k], 1);
    if (IsMarkupUnit(u) || k >= real) {
      w.Copy(u);
      continue;
    }
    if (u.doubleByte) {
      // Invalid Big5 codes become a blank. A lead 0xA3 code outside trails 0x74..0xBF becomes a
      // comma pause; for example, trail 0x40 gives ，.
      const std::uint8_t lead = big5::Lead(u.code), trail = big5::Trail(u.code);
      if (!big5::IsValid(u.code)) {
        w.Replace(" ", one);
      } else if (lead == 0xA3 && (trail < 0x74 || trail > 0xBF)) {
        w.Replace(big5::Encode(u"，"), one);
      } else {
        w.Copy(u);
      }
      continue;
    }
    const auto c = static_cast<char>(u.code);
    if (u.code > 0x7F) {
      w.Replace(" ", one);
    } else if (IsDigitUnit(u)) {
      TextUnit digit = u;
      SetUnitCharacter(digit, DigitWord(u.code - '0'));
      digit.numberReading = 1;
      w.Copy(digit);
    } else if (IsLetterUnit(u) || c == ' ' || c == '\'') {
      w.Copy(u);
    } else if (c == '!' || c == '(' || c == ')' || c == ',' || c == ':' || c == ';' || c == '?') {
      const std::u16string_view fullWidth = c == '!' ? u"！" : c == '(' ? u"（" : c == ')' ? u"）"
                                          : c == ',' ? u"，" : c == ':' ? u"：" : c == ';' ? u"；" : u"？";
      w.Replace(big5::Encode(fullWidth), one);
    } else if (c == '=') {
      w.Replace(big5::Encode(u"等於"), one);
    } else if (c == '%') {
      w.Replace(big5::Encode(u"百分比"), one);
    } else if (c == '#' || c == '&' || c == '@') {
      w.Replace(" " + AsciiName(u.code) + " ", one);
    } else if (c == '$') {
      // A $ directly before a number is dropped here, because ReadPlainNumber already read the
      // amount with 元. Any other $ is read by its name.
      const TextUnit* next = NextNonBlank(src, k);
      if (next && next->numberReading) {
        w.Drop(u);
      } else {
        w.Replace(" " + AsciiName(u.code) + " ", one);
      }
    } else if (c == '-' || c == '~') {
      // The sign and the blanks after it become a single 到. Setting k to end − 1 makes the loop
      // continue at the first non-blank unit after the sign.
      if (IsRangeSign(src, k, w.Units())) {
        std::size_t end = k + 1;
        while (end < real && IsBlankUnit(src[end])) ++end;
        w.Replace(big5::Encode(u"到"), std::span<const TextUnit>(&src[k], end - k));
        k = end - 1;
      } else {
        w.Copy(u);
      }
    } else if (c == '.') {
      // '.' is read as 點 only when it lies between a number or letter unit and a following digit
      // or letter, so 三 . 5 becomes 三點五. A sentence-final '.' stays as it is.
      const TextUnit* before = w.Back();
      const bool inside = k > 0 && k + 1 < real;
      const bool afterNumber = before && (before->numberReading || IsLetterUnit(*before));
      const bool beforeAlnum = inside && (IsDigitUnit(src[k + 1]) || IsLetterUnit(src[k + 1]));
      if (inside && afterNumber && beforeAlnum) {
        w.Replace(big5::Encode(u"點"), one);
      } else {
        w.Copy(u);
      }
    } else {
      // Any other ASCII punctuation, for example '*' or '/', becomes a comma pause.
      w.Replace(big5::Encode(u"，"), one);
    }
  }
  w.Commit();
  CollapseBlanks(store);
}

int NormalizeText(CTextUnitStore& store) {
  // An empty store stays empty: no sentinel is appended and no pass runs.
  if (store.Count() == 0) return 0;
  // A sentinel lets every reader look one unit past the sentence.
  TextUnit sentinel{};
  sentinel.firstMarkup = -1;
  // If the store refuses the sentinel, the passes are skipped and the unchanged count is answered.
  if (!store.Append(sentinel)) return store.Count();
  RunSymbolPass(store);
  RunTokenPass(store);
  RunCharacterPass(store);
  if (store.Count() > 0) {
    const TextUnit& last = store.Units().back();
    // The sentinel is recognised as a single-byte Text unit with code 0. If a pass removed or
    // changed it, nothing is removed here.
    if (last.type == UnitType::Text && !last.doubleByte && last.code == 0) {
      // Anything kept on the sentinel moves to the unit before it.
      if (last.firstMarkup >= 0) {
        // A sentinel that carries markup is dropped through the writer rather than popped, so its
        // markup moves to the unit before it.
        UnitListWriter w(store);
        std::vector<TextUnit> units = store.Units();
        for (std::size_t k = 0; k + 1 < units.size(); ++k) w.Copy(units[k]);
        w.Drop(units.back());
        w.Commit();
      } else {
        store.Units().pop_back();
      }
    }
  }
  return store.Count();
}
