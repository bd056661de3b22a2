/*
 * Splits the engine's markup fragments into a tag name, a quoted value and enclosed text, reading
 * each UTF-16 unit by its low byte only. ScanTag walks a start tag once and steers characters into
 * the name or, between quotes, into the value. Put collapses blank runs, drops leading blanks and
 * caps each string at kTagTextLimit.
 */
#include "engine/sapi/fragment_tags.h"

#include <algorithm>

namespace {

// Any unit whose low byte is 0x3C, such as U+013C, reads as '<'.
char LowByte(char16_t unit) { return static_cast<char>(unit & 0xFF); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void TrimTrailingBlanks(std::string& s) {
  while (!s.empty() && IsBlank(s.back())) s.pop_back();
}

// Appends a character, a blank only once per run, up to the limit.
void Put(std::string& s, char c) {
  // Example: putting "a", a blank, a tab and then "b" gives "a b", and a blank put into an empty
  // string is dropped.
  if (s.size() >= kTagTextLimit) return;
  if (IsBlank(c)) {
    if (s.empty() || s.back() == ' ') return;
    c = ' ';
  }
  s.push_back(c);
}

}  // namespace

ScannedTag ScanTag(std::u16string_view text, std::int32_t fragmentOffset) {
  ScannedTag tag;
  std::size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && IsBlank(LowByte(text[i]))) ++i;
  };
  skipBlanks();
  if (i < text.size() && LowByte(text[i]) == '<') {
    ++i;
    skipBlanks();
    // Only a '/' right after '<' and blanks marks an end tag; the loop below then drops the '/'
    // itself.
    tag.endTag = i < text.size() && LowByte(text[i]) == '/';
  }
  char quote = 0;  // the quote that opened the value in hand
  while (i < text.size()) {
    const char c = LowByte(text[i]);
    if (quote != 0) {
      if (c == quote) {
        // Blanks after a closing quote are skipped and a later quoted value is appended, so `a="x"
        // b="y"` gives the name "ab" and the value "xy".
        TrimTrailingBlanks(tag.value);
        quote = 0;
        ++i;
        skipBlanks();
        continue;
      }
      // This is the position of the first non-blank character inside the quotes, counted from the
      // fragment's offset in the request.
      if (tag.valuePosition < 0 && !IsBlank(c)) tag.valuePosition = fragmentOffset + static_cast<std::int32_t>(i);
      Put(tag.value, c);
      ++i;
      continue;
    }
    if (c == '>') break;
    ++i;
    switch (c) {
      case '/':
        skipBlanks();
        if (i < text.size() && LowByte(text[i]) == '>') {
          tag.selfClosed = true;
          i = text.size();
        }
        break;
      case '=':
        TrimTrailingBlanks(tag.name);
        skipBlanks();
        break;
      case '"':
      case '\'':
        TrimTrailingBlanks(tag.value);
        quote = c;
        skipBlanks();
        break;
      case '<':
        skipBlanks();
        break;
      default:
        Put(tag.name, c);
        break;
    }
  }
  TrimTrailingBlanks(tag.name);
  return tag;
}

std::string ClosingName(std::u16string_view text) {
  std::string name;
  for (char16_t unit : text) {
    const char c = LowByte(unit);
    if (c == '/' || c == '<' || c == '>') continue;
    Put(name, c);
  }
  TrimTrailingBlanks(name);
  return name;
}

std::string EnclosedText(std::u16string_view text, std::int32_t* firstIndex) {
  std::string out;
  *firstIndex = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = LowByte(text[i]);
    if (out.empty()) {
      if (IsBlank(c)) continue;
      *firstIndex = static_cast<std::int32_t>(i);
    }
    // out cannot be empty here because leading blanks were skipped, so back() is valid; unlike
    // Put, no length cap applies.
    if (IsBlank(c)) {
      if (out.back() != ' ') out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  TrimTrailingBlanks(out);
  return out;
}

bool SameTagText(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

bool TagTextStartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTagText(text.substr(0, prefix.size()), prefix);
}
