/*
 * Compares build texts by cutting each one into fields, which are runs of digits and runs of
 * letters, and comparing the fields pair by pair. A run of exactly eight digits becomes three
 * fields (year, month, day), so a packed date matches one written with separators. A shorter text
 * is padded with a zero or an empty letter field, whichever matches the other side's field.
 * IsNewerBuild looks for " (" in either text to decide how both texts are split, and which part is
 * compared first.
 */
#include "utilities/checkupdate/version_compare.h"

#include <algorithm>
#include <vector>

namespace {

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Every character above 0x7F counts as a letter, so non-ASCII text forms letter fields; only ASCII
// letters are lowered.
bool isLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 0x7F; }
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

struct Field {
  bool number = false;
  std::u16string text;  // digits without leading zeros, or letters in lower case
};

// Leading zeros are stripped, but the last digit is always kept: "007" becomes "7" and "000"
// becomes "0".
void addNumber(std::vector<Field>& fields, std::u16string_view digits) {
  size_t start = 0;
  while (start + 1 < digits.size() && digits[start] == u'0') ++start;
  fields.push_back({true, std::u16string(digits.substr(start))});
}

std::vector<Field> fieldsOf(std::u16string_view text) {
  std::vector<Field> fields;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    if (isDigit(text[i])) {
      while (i < text.size() && isDigit(text[i])) ++i;
      const std::u16string_view run = text.substr(start, i - start);
      // For example, "20260105" gives the fields 2026, 1 and 5, the same as "2026/1/5".
      if (run.size() == 8) {  // yyyymmdd
        addNumber(fields, run.substr(0, 4));
        addNumber(fields, run.substr(4, 2));
        addNumber(fields, run.substr(6, 2));
      } else {
        addNumber(fields, run);
      }
    } else if (isLetter(text[i])) {
      std::u16string letters;
      while (i < text.size() && isLetter(text[i])) letters += lower(text[i++]);
      fields.push_back({false, std::move(letters)});
    } else {
      // Any other character only separates fields and is dropped.
      ++i;
    }
  }
  return fields;
}

int compareNumbers(const std::u16string& a, const std::u16string& b) {
  // Without leading zeros, a longer digit string is the larger number: "10" is above "9". Strings
  // of equal length compare character by character.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

int compareFields(const Field& a, const Field& b) {
  // A number field ranks above a letter field, so "3.1" is newer than "3.b".
  if (a.number != b.number) return a.number ? 1 : -1;
  if (a.number) return compareNumbers(a.text, b.text);
  const int c = a.text.compare(b.text);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string trimmed(std::u16string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && isBlank(text[b])) ++b;
  while (e > b && isBlank(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

int comparePairs(const VersionParts& p, const VersionParts& i) {
  // The tails are compared first and the heads only on a tie.
  const int c = CompareBuildText(p.tail, i.tail);
  return c != 0 ? c : CompareBuildText(p.head, i.head);
}

}  // namespace

VersionParts SplitVersionAtDot(std::u16string_view version) {
  // The split is at the first blank or dot: "3.10" gives head "3" and tail "10".
  const size_t at = version.find_first_of(u" .");
  if (at == std::u16string_view::npos) return {std::u16string(version), {}};
  size_t rest = at;
  while (rest < version.size() && (version[rest] == u' ' || version[rest] == u'.')) ++rest;
  return {std::u16string(version.substr(0, at)), std::u16string(version.substr(rest))};
}

VersionParts SplitVersionAtParen(std::u16string_view version) {
  // "3.1 (20261213)" gives head "3.1" and rest " 20261213" once the parentheses are removed, which
  // trims to "20261213".
  const size_t at = version.find_first_of(u" (");
  if (at == std::u16string_view::npos) return {std::u16string(version), {}};
  std::u16string rest;
  for (char16_t c : version.substr(at))
    if (c != u'(' && c != u')') rest += c;
  return {std::u16string(version.substr(0, at)), trimmed(rest)};
}

int CompareBuildText(std::u16string_view a, std::u16string_view b) {
  const std::vector<Field> fa = fieldsOf(a), fb = fieldsOf(b);
  // A missing field takes the kind of the field it faces: "3.1" equals "3.1.0", while "3.1" is
  // older than "3.1a" because empty letters sort first.
  const Field none{true, u"0"};
  for (size_t k = 0; k < std::max(fa.size(), fb.size()); ++k) {
    const Field& x = k < fa.size() ? fa[k] : (fb[k].number ? none : Field{});
    const Field& y = k < fb.size() ? fb[k] : (fa[k].number ? none : Field{});
    if (const int c = compareFields(x, y)) return c;
  }
  return 0;
}

bool IsNewerBuild(std::u16string_view published, std::u16string_view installed) {
  // A blank published text is never newer, whatever is installed.
  if (trimmed(published).empty()) return false;
  constexpr std::u16string_view kParen = u" (";
  // When the published text has " (", both texts are split at the parenthesis and compared tails
  // first.
  if (published.find(kParen) != std::u16string_view::npos)
    return comparePairs(SplitVersionAtParen(published), SplitVersionAtParen(installed)) > 0;
  if (installed.find(kParen) != std::u16string_view::npos) {
    const VersionParts i = SplitVersionAtParen(installed);
    // A date first ("20261213", "2026/12/13"), then perhaps a version.
    const VersionParts p = SplitVersionAtDot(published);
    // The published text is taken as date first. "20261214.3.1" splits into "20261214" and "3.1";
    // its date is checked against the installed "3.1 (20261213)" tail "20261213", and comes out
    // newer.
    const int c = CompareBuildText(p.head, i.tail);
    return (c != 0 ? c : CompareBuildText(p.tail, i.head)) > 0;
  }
  // Without " (" on either side, the whole texts are compared.
  return CompareBuildText(published, installed) > 0;
}
