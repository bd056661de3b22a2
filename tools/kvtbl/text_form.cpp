/*
 * Converts a TextTable to and from a line-based UTF-8 text, and turns a file's raw bytes into that
 * UTF-8 first. writeTextForm escapes each UTF-16 text with escapeText and writes the named lines,
 * then one TAB-separated line per record. readTextForm splits the text into lines and checks the
 * first against kMagic. It passes the named lines to readNamedLine until the "records" line sets
 * the count, then gives each remaining line to readRecordLine, where unescapeText undoes
 * escapeText.
 */
#include "tools/kvtbl/text_form.h"

#include <charconv>

#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"

namespace kvtbl {

namespace {

constexpr std::string_view kMagic = "kvtbl-table 1";

// Encodes one code point as 1 to 4 bytes; escapeText never passes it a lone surrogate. U+00E9 is
// below 0x800, so it becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void appendUnitEscape(std::string& out, char16_t unit) {
  static const char hex[] = "0123456789ABCDEF";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += hex[(unit >> shift) & 0xF];
}

bool isHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One UTF-8 sequence at `p`; false for ill-formed input (overlong forms,
// surrogates and values past U+10FFFF included).
bool decodeUtf8(std::string_view s, size_t& p, char32_t& c) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  // The caller keeps p below s.size(). The lead byte fixes how many continuation bytes follow and
  // the smallest value that length may encode, so the overlong pair C0 AF decodes to 0x2F, falls
  // below min 0x80 and is refused.
  unsigned char b = byte(p);
  int extra;
  char32_t min;
  if (b < 0x80) {
    c = b;
    ++p;
    return true;
  } else if ((b & 0xE0) == 0xC0) {
    extra = 1, c = b & 0x1F, min = 0x80;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2, c = b & 0x0F, min = 0x800;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3, c = b & 0x07, min = 0x10000;
  } else {
    return false;
  }
  // The last continuation byte must lie inside s, so a sequence cut off at the end fails instead
  // of reading past it.
  if (p + static_cast<size_t>(extra) >= s.size()) return false;
  for (int i = 1; i <= extra; ++i) {
    unsigned char t = byte(p + static_cast<size_t>(i));
    if ((t & 0xC0) != 0x80) return false;
    c = (c << 6) | (t & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
  p += static_cast<size_t>(extra) + 1;
  return true;
}

// One trailing CR per line is dropped. A final LF adds no empty line, because the loop stops once
// start reaches the size, but an empty line inside the text is kept and later counts as a record.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// The whole text must be one decimal long, so "12 " and "+5" fail. "-3" passes and is left to the
// callers' range checks.
bool parseNumber(std::string_view text, long& value) {
  if (text.empty()) return false;
  auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string lineError(size_t lineNo, const std::string& what) { return "line " + std::to_string(lineNo) + ": " + what; }

}  // namespace

std::string escapeText(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t u = text[i];
    switch (u) {
      case u'\\':
        out += "\\\\";
        continue;
      case u'\t':
        out += "\\t";
        continue;
      case u'\n':
        out += "\\n";
        continue;
      case u'\r':
        out += "\\r";
        continue;
      case 0:
        out += "\\0";
        continue;
      default:
        break;
    }
    // TAB, LF, CR and U+0000 were handled above, so this takes the other controls and DEL.
    if (u < 0x20 || u == 0x7F) {
      appendUnitEscape(out, u);
    } else if (isHigh(u) && i + 1 < text.size() && isLow(text[i + 1])) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as one four-byte
      // sequence; i then skips the low unit.
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (isHigh(u) || isLow(u)) {
      appendUnitEscape(out, u);  // unpaired: UTF-8 cannot carry it
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

bool unescapeText(std::string_view s, std::u16string& text, std::string& error) {
  text.clear();
  size_t p = 0;
  while (p < s.size()) {
    char c = s[p];
    if (c == '\\') {
      if (p + 1 >= s.size()) {
        error = "a backslash ends the text";
        return false;
      }
      char e = s[p + 1];
      p += 2;
      switch (e) {
        case '\\':
          text += u'\\';
          break;
        case 't':
          text += u'\t';
          break;
        case 'n':
          text += u'\n';
          break;
        case 'r':
          text += u'\r';
          break;
        case '0':
          text += char16_t(0);
          break;
        case 'u': {
          if (p + 4 > s.size()) {
            error = "\\u needs four hexadecimal digits";
            return false;
          }
          int value = 0;
          for (int i = 0; i < 4; ++i) {
            int d = hexValue(s[p + static_cast<size_t>(i)]);
            if (d < 0) {
              error = "\\u needs four hexadecimal digits";
              return false;
            }
            value = value * 16 + d;
          }
          text += static_cast<char16_t>(value);
          p += 4;
          break;
        }
        default:
          error = std::string("unknown escape \\") + e;
          return false;
      }
      continue;
    }
    if (c == '\t') {
      error = "a TAB inside a text";
      return false;
    }
    char32_t cp;
    if (!decodeUtf8(s, p, cp)) {
      error = "ill-formed UTF-8";
      return false;
    }
    // U+1F600 minus 0x10000 is 0xF600, giving high unit 0xD800 + 0x3D = 0xD83D and low unit 0xDC00
    // + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      text += static_cast<char16_t>(cp);
    }
  }
  return true;
}

// Lines come in the order readTextForm accepts and end with the records count and exactly that
// many record lines, so nothing follows the last record.
std::string writeTextForm(const TextTable& table) {
  std::string out;
  out += kMagic;
  out += "\nheader\t" + escapeText(table.header) + "\n";
  out += "fields\t" + std::to_string(table.fields) + "\n";
  if (table.key) out += "key\t" + escapeText(*table.key) + "\n";
  if (table.index) {
    // Repeated index lines are appended to one list on reading, so 40 entries written as lines of
    // 16, 16 and 8 read back unchanged.
    constexpr size_t kPerLine = 16;
    for (size_t i = 0; i < table.index->size(); i += kPerLine) {
      out += "index\t";
      for (size_t j = i; j < table.index->size() && j < i + kPerLine; ++j) {
        if (j > i) out += ' ';
        out += std::to_string((*table.index)[j]);
      }
      out += '\n';
    }
  }
  if (table.headerCopy) out += "headercopy\t" + escapeText(*table.headerCopy) + "\n";
  out += "records\t" + std::to_string(table.records.size()) + "\n";
  for (const auto& record : table.records) {
    for (size_t f = 0; f < record.size(); ++f) {
      if (f) out += '\t';
      // escapeText turns every backslash into \\, so no text can come out as the bare \- mark. A
      // removed field's text is not written.
      out += record[f].removed ? std::string("\\-") : escapeText(record[f].text);
    }
    out += '\n';
  }
  return out;
}

namespace {

// One "name<TAB>value" line before the records. `recordCount` is set by the
// "records" line, which ends them.
bool readNamedLine(std::string_view line, size_t lineNo, TextTable& table, bool& haveHeader, long& recordCount,
                   std::string& error) {
  size_t tab = line.find('\t');
  if (tab == std::string_view::npos) {
    error = lineError(lineNo, "expected a name, a TAB and a value");
    return false;
  }
  // Splitting at the first TAB only leaves any later TAB in the value, where unescapeText or
  // parseNumber refuses it.
  std::string_view name = line.substr(0, tab), value = line.substr(tab + 1);
  std::string why;
  long number = 0;
  if (name == "header") {
    if (!unescapeText(value, table.header, why)) return error = lineError(lineNo, why), false;
    haveHeader = true;
  } else if (name == "fields") {
    // 0 is kept free as readTextForm's sign that no fields line was seen.
    if (!parseNumber(value, number) || number < 1 || number > 1000)
      return error = lineError(lineNo, "the field count must be a number from 1 to 1000"), false;
    table.fields = static_cast<int>(number);
  } else if (name == "key") {
    table.key.emplace();
    if (!unescapeText(value, *table.key, why)) return error = lineError(lineNo, why), false;
  } else if (name == "headercopy") {
    table.headerCopy.emplace();
    if (!unescapeText(value, *table.headerCopy, why)) return error = lineError(lineNo, why), false;
  } else if (name == "index") {
    if (!table.index) table.index.emplace();
    size_t p = 0;
    while (p < value.size()) {
      size_t end = value.find(' ', p);
      if (end == std::string_view::npos) end = value.size();
      if (end > p) {
        if (!parseNumber(value.substr(p, end - p), number) || number < 0)
          return error = lineError(lineNo, "index entries are record numbers"), false;
        table.index->push_back(number);
      }
      p = end + 1;
    }
  } else if (name == "records") {
    // 0 is allowed and means no record lines follow. Any value of zero or more also ends
    // readTextForm's named-line loop.
    if (!parseNumber(value, number) || number < 0 || number > 0x7FFFFFFF)
      return error = lineError(lineNo, "the record count must be a number"), false;
    recordCount = number;
  } else {
    return error = lineError(lineNo, "unknown line \"" + std::string(name) + "\""), false;
  }
  return true;
}

// One record line: the fields separated by TAB.
bool readRecordLine(std::string_view line, size_t lineNo, int fields, std::vector<Field>& record, std::string& error) {
  // Splitting always yields at least one field, so an empty line is one empty field and passes
  // only when fields is 1. A line with 3 TABs has 4 fields.
  record.clear();
  size_t p = 0;
  for (;;) {
    size_t tab = line.find('\t', p);
    std::string_view piece = line.substr(p, tab == std::string_view::npos ? std::string_view::npos : tab - p);
    Field field;
    // Only the exact piece is the mark; \- inside a longer piece reaches unescapeText and fails as
    // an unknown escape.
    if (piece == "\\-") {
      field.removed = true;
    } else {
      std::string why;
      if (!unescapeText(piece, field.text, why)) return error = lineError(lineNo, why), false;
    }
    record.push_back(std::move(field));
    if (tab == std::string_view::npos) break;
    p = tab + 1;
  }
  if (record.size() != static_cast<size_t>(fields)) {
    error = lineError(lineNo, "expected " + std::to_string(fields) + " fields, found " + std::to_string(record.size()));
    return false;
  }
  return true;
}

}  // namespace

bool readTextForm(std::string_view text, TextTable& table, std::string& error) {
  table = TextTable{};
  std::vector<std::string_view> lines = splitLines(text);
  if (lines.empty() || lines[0] != kMagic) {
    error = lineError(1, "not a kvtbl text table (the first line must be \"kvtbl-table 1\")");
    return false;
  }

  // The named lines, up to and including "records".
  bool haveHeader = false;
  long recordCount = -1;
  size_t n = 1;
  // Blank and '#' lines are skipped only here. The loop ends just after the line that sets
  // recordCount, leaving n at the first record line.
  for (; n < lines.size() && recordCount < 0; ++n) {
    if (lines[n].empty() || lines[n][0] == '#') continue;
    if (!readNamedLine(lines[n], n + 1, table, haveHeader, recordCount, error)) return false;
  }
  // fields == 0 means no fields line was seen, since readNamedLine accepts only 1 to 1000.
  if (!haveHeader || table.fields == 0 || recordCount < 0) {
    error = "the text needs \"header\", \"fields\" and \"records\" lines before the records";
    return false;
  }

  // Exactly the records announced, one line each.
  const size_t available = lines.size() - n;
  if (available != static_cast<size_t>(recordCount)) {
    error = "\"records\" says " + std::to_string(recordCount) + " records but " + std::to_string(available) +
            " lines follow";
    return false;
  }
  table.records.resize(static_cast<size_t>(recordCount));
  for (auto& record : table.records) {
    if (!readRecordLine(lines[n], n + 1, table.fields, record, error)) return false;
    ++n;
  }
  return true;
}

bool textFormUtf8(std::string_view bytes, std::string& utf8, std::string& error) {
  kv::win32::TextEncoding found = kv::win32::TextEncoding::CodePage;
  // Only the first three bytes are checked for a mark, and found starts as CodePage. UTF-8 input
  // keeps its bytes minus the three-byte mark, and unmarked bytes pass unchanged, leaving the
  // UTF-8 checks to readTextForm, which can name the line.
  kv::win32::decodeByMark(bytes.substr(0, 3), CP_UTF8, &found);
  switch (found) {
    case kv::win32::TextEncoding::Utf8:
      utf8.assign(bytes.substr(3));
      return true;
    case kv::win32::TextEncoding::CodePage:
      utf8.assign(bytes);
      return true;
    case kv::win32::TextEncoding::Utf16Le:
    case kv::win32::TextEncoding::Utf16Be:
      break;
  }
  const std::u16string text = kv::win32::decodeByMark(bytes, CP_UTF8);
  utf8 = kv::win32::toUtf8(text);
  // Converting back and comparing catches any unit that the UTF-8 conversion changed; such a text
  // is refused rather than altered.
  if (kv::win32::fromUtf8(utf8) != text) {
    error = "the UTF-16 text holds an unpaired surrogate (write it as \\uXXXX)";
    return false;
  }
  return true;
}

}  // namespace kvtbl
