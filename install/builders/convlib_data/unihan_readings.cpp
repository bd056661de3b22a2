/*
 * Reads Unihan's Mandarin readings for the table builders. ReadUnihanReadings loads the file's
 * text, decompressing a ".bz2" file through bzcat, and passes it to ParseUnihanReadings. The
 * parser keeps only kMandarin and kHanyuPinlu lines and turns each value into a PinyinSyllable
 * with ParsePinyinSyllable. That function reduces toned pinyin to ASCII letters and a tone 1..5,
 * using kTonedVowels for precomposed vowels and combiningTone for combining marks. Results are
 * keyed by code point in `mandarin`, and in `pinlu` with their counts; a code point whose values
 * all fail to parse gets no entry.
 */
#include "install/builders/convlib_data/unihan_readings.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/win32/codepage.h"

namespace convlibdata {
namespace {

// A precomposed vowel with a tone mark: its letter (v for ü) and tone.
struct TonedVowel {
  char32_t code;
  char letter;
  int tone;
};
// clang-format off
constexpr TonedVowel kTonedVowels[] = {
    {U'ā', 'a', 1}, {U'á', 'a', 2}, {U'ǎ', 'a', 3}, {U'à', 'a', 4},
    {U'ē', 'e', 1}, {U'é', 'e', 2}, {U'ě', 'e', 3}, {U'è', 'e', 4},
    {U'ī', 'i', 1}, {U'í', 'i', 2}, {U'ǐ', 'i', 3}, {U'ì', 'i', 4},
    {U'ō', 'o', 1}, {U'ó', 'o', 2}, {U'ǒ', 'o', 3}, {U'ò', 'o', 4},
    {U'ū', 'u', 1}, {U'ú', 'u', 2}, {U'ǔ', 'u', 3}, {U'ù', 'u', 4},
    {U'ǖ', 'v', 1}, {U'ǘ', 'v', 2}, {U'ǚ', 'v', 3}, {U'ǜ', 'v', 4}, {U'ü', 'v', 5},
    {U'ń', 'n', 2}, {U'ň', 'n', 3}, {U'ǹ', 'n', 4}, {U'ḿ', 'm', 2},
};
// clang-format on

// Combining marks: the tone they give (0 for the diaeresis of ü).
int combiningTone(char32_t c) {
  // Macron, acute, caron and grave give tones 1 to 4, and the diaeresis gives 0. Any other
  // character gives -1, which sends the caller on to the precomposed table.
  switch (c) {
    case 0x0304:
      return 1;
    case 0x0301:
      return 2;
    case 0x030C:
      return 3;
    case 0x0300:
      return 4;
    case 0x0308:
      return 0;
    default:
      return -1;
  }
}

// Only ' ' separates values, not tabs. A run of spaces, or spaces at either end, yields no empty
// part: "  a  b " gives {"a", "b"}.
std::vector<std::string_view> splitBlanks(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) parts.push_back(text.substr(start, i - start));
  }
  return parts;
}

bool parseCodePoint(std::string_view text, char32_t& code) {
  // At least four hex digits must follow "U+", and only upper-case hex digits are accepted, so
  // "U+4f60" is refused.
  if (text.size() < 6 || text.substr(0, 2) != "U+") return false;
  unsigned long value = 0;
  for (char c : text.substr(2)) {
    int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<unsigned long>(digit);
    // The range is checked after each digit, so "U+110000" fails, and a long digit run stops
    // before the value grows further.
    if (value > 0x10FFFF) return false;
  }
  code = static_cast<char32_t>(value);
  return true;
}

}  // namespace

bool ParsePinyinSyllable(std::string_view utf8, PinyinSyllable& out) {
  // Every letter and mark of pinyin lies in the BMP: one unit each.
  const std::u16string codes = kv::win32::fromUtf8(utf8);
  // `out` is cleared first. On failure it may still hold the letters read before the bad
  // character.
  out = PinyinSyllable{};
  // Tone 5 (neutral) stands when no mark is found, as in "ma".
  int tone = 5;
  for (char32_t c : codes) {
    if (c >= U'a' && c <= U'z') {
      out.letters += static_cast<char>(c);
      continue;
    }
    int mark = combiningTone(c);
    // A tone mark needs a letter before it. A leading combining mark falls through to the table
    // lookup and fails there.
    if (mark > 0 && !out.letters.empty()) {
      tone = mark;
      continue;
    }
    // A diaeresis turns the u before it into v. For example, u followed by U+0308 and then U+0300
    // reads as "v" with tone 4; a diaeresis after any other letter fails in the table lookup.
    if (mark == 0 && !out.letters.empty() && out.letters.back() == 'u') {
      out.letters.back() = 'v';
      continue;
    }
    bool found = false;
    for (const TonedVowel& v : kTonedVowels) {
      if (v.code != c) continue;
      out.letters += v.letter;
      // The precomposed ü carries tone 5, which leaves any tone already set untouched.
      if (v.tone != 5) tone = v.tone;
      found = true;
      break;
    }
    if (!found) return false;  // ê and anything else without an ASCII spelling
  }
  out.tone = tone;
  // Empty input gives no letters and is refused.
  return !out.letters.empty();
}

bool ParseUnihanReadings(std::string_view text, UnihanReadings& out, std::string* error) {
  // Each call replaces earlier results rather than adding to them.
  out = UnihanReadings{};
  size_t lineNumber = 0;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line with no newline is still read.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    ++lineNumber;
    // CRLF files are accepted.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == '#') continue;
    size_t tab1 = line.find('\t');
    size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    // A line without two tabs is skipped silently, not reported.
    if (tab2 == std::string_view::npos) continue;
    std::string_view field = line.substr(tab1 + 1, tab2 - tab1 - 1);
    if (field != "kMandarin" && field != "kHanyuPinlu") continue;
    // Errors name the 1-based line number, with comment and blank lines counted.
    auto fail = [&](const std::string& why) {
      if (error) *error = "Unihan line " + std::to_string(lineNumber) + ": " + why;
      return false;
    };
    char32_t code = 0;
    if (!parseCodePoint(line.substr(0, tab1), code)) return fail("bad code point");
    std::vector<std::string_view> values = splitBlanks(line.substr(tab2 + 1));
    if (values.empty()) return fail("no value");
    if (field == "kMandarin") {
      std::vector<PinyinSyllable>& readings = out.mandarin[code];
      for (std::string_view v : values) {
        PinyinSyllable s;
        // A value that cannot be parsed, such as one with ê, is dropped without an error.
        if (ParsePinyinSyllable(v, s)) readings.push_back(s);
      }
      // Two values: the mainland reading, then the Taiwan one.
      if (values.size() == 2 && readings.size() == 2) std::swap(readings[0], readings[1]);
      // operator[] created the entry, so it is erased again to leave no empty lists.
      if (readings.empty()) out.mandarin.erase(code);
    } else {
      auto& readings = out.pinlu[code];
      for (std::string_view v : values) {
        size_t open = v.find('(');
        // Each value must end in "(count)". "hǎo" alone fails, as the test expects.
        if (open == std::string_view::npos || v.back() != ')') return fail("kHanyuPinlu value without its count");
        long count = 0;
        for (char c : v.substr(open + 1, v.size() - open - 2)) {
          if (c < '0' || c > '9') return fail("kHanyuPinlu count is not a number");
          count = count * 10 + (c - '0');
          // Counts above 1000000000 are rejected.
          if (count > 1000000000L) return fail("kHanyuPinlu count too large");
        }
        PinyinSyllable s;
        // The count is checked first, so a bad count fails the whole parse, while an unparseable
        // syllable with a valid count is only dropped.
        if (ParsePinyinSyllable(v.substr(0, open), s)) readings.emplace_back(s, count);
      }
      if (readings.empty()) out.pinlu.erase(code);
    }
  }
  return true;
}

bool ReadUnihanReadings(const std::filesystem::path& path, UnihanReadings& out, std::string* error) {
  std::string text;
  if (path.extension() == ".bz2") {
    // The path is quoted with single quotes for the shell.
    std::string command = "bzcat '" + path.string() + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
      if (error) *error = "cannot run bzcat";
      return false;
    }
    char buffer[1 << 16];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    // A nonzero exit status and empty output both count as failure. Either a missing bzcat or an
    // unreadable file therefore gives the message that names bzip2.
    if (::pclose(pipe) != 0 || text.empty()) {
      if (error) *error = path.string() + ": cannot be decompressed (bzcat, package bzip2)";
      return false;
    }
  } else {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      if (error) *error = path.string() + ": cannot be read";
      return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
  }
  // Both branches hand the whole text to the parser, whose errors keep their line numbers.
  return ParseUnihanReadings(text, out, error);
}

}  // namespace convlibdata
