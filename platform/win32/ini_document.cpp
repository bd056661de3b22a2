/*
 * Holds an INI file as a list of lines, each with its decoded text, its original bytes and a
 * changed flag. parse picks the encoding from a byte-order mark, splits on line feeds and records
 * the line-end style; queries and edits reparse lines on demand through parseLine and sectionRange
 * instead of keeping an index. serialise writes untouched lines back as their raw bytes and
 * re-encodes only changed ones, switching the whole file to UTF-16LE when code page 950 cannot
 * hold new text.
 */
#include "platform/win32/ini_document.h"

#include "platform/base/byte_io.h"
#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/file_read.h"

namespace fs = std::filesystem;

namespace kv::win32 {
namespace {

// INI files are a few kilobytes; anything this large is not one.
constexpr std::size_t kMaxFileSize = 32u << 20;

bool isBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view trim(std::u16string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::u16string decodeBytes(std::string_view raw, IniDocument::Encoding encoding) {
  switch (encoding) {
    case IniDocument::Encoding::Utf8:
      return fromUtf8(raw);
    case IniDocument::Encoding::Utf16: {
      std::u16string text;
      text.reserve(raw.size() / 2);
      // Each little-endian byte pair becomes one unit; an odd last byte is ignored.
      for (size_t i = 0; i + 1 < raw.size(); i += 2) text += static_cast<char16_t>(kv::loadLe16(raw.data() + i));
      return text;
    }
    case IniDocument::Encoding::Ansi:
      break;
  }
  return toWide(raw, CP_BIG5);
}

}  // namespace

IniDocument IniDocument::parse(std::string_view bytes) {
  IniDocument doc;
  doc.lines_.clear();
  size_t unit = 1;
  if (bytes.starts_with("\xFF\xFE")) {
    doc.encoding_ = Encoding::Utf16;
    unit = 2;
  } else if (bytes.starts_with("\xEF\xBB\xBF")) {
    doc.encoding_ = Encoding::Utf8;
  } else {
    doc.encoding_ = Encoding::Ansi;
  }
  const size_t bom = doc.encoding_ == Encoding::Utf16 ? 2 : doc.encoding_ == Encoding::Utf8 ? 3 : 0;
  std::string_view body = bytes.substr(bom);
  // An odd trailing byte is dropped so every unit read below is complete.
  if (unit == 2 && body.size() % 2) body.remove_suffix(1);

  // Line feeds and carriage returns are single units in every encoding here
  // (0x0A and 0x0D are never Big5 trail bytes), so split on the raw bytes.
  auto unitAt = [&](size_t i) -> char16_t {
    return unit == 1 ? static_cast<uint8_t>(body[i]) : static_cast<char16_t>(kv::loadLe16(body.data() + i));
  };
  bool sawCrLf = false, sawLf = false;
  size_t start = 0;
  doc.finalLineEnd_ = false;
  for (size_t i = 0; i < body.size(); i += unit) {
    if (unitAt(i) != u'\n') continue;
    size_t end = i;
    // The end >= start + unit test keeps end - unit from falling before the body at its first
    // unit. "a\r\nb\n" gives lines "a" and "b" with both styles seen; a lone "\r" is no break, so
    // "a\rb" stays one line.
    if (end >= start + unit && unitAt(end - unit) == u'\r') {
      end -= unit;
      sawCrLf = true;
    } else {
      sawLf = true;
    }
    std::string raw(body.substr(start, end - start));
    doc.lines_.push_back(Line{decodeBytes(raw, doc.encoding_), std::move(raw), false});
    start = i + unit;
  }
  // Text after the last line feed is a last line without an end; a body ending in a line feed, or
  // empty, keeps finalLineEnd_ true.
  if (start < body.size()) {
    std::string raw(body.substr(start));
    doc.lines_.push_back(Line{decodeBytes(raw, doc.encoding_), std::move(raw), false});
  } else {
    doc.finalLineEnd_ = true;
  }
  // CR LF wins whenever it was seen or no line feed was seen at all; only files using bare LF
  // throughout keep "\n".
  doc.lineEnd_ = sawCrLf || !sawLf ? "\r\n" : "\n";
  return doc;
}

std::optional<IniDocument> IniDocument::load(const fs::path& file, bool* existed) {
  if (existed) *existed = false;
  std::string bytes;
  if (ReadError error = readWholeFile(file, bytes, kMaxFileSize)) {
    // A missing file or folder gives an empty new document with existed left false.
    if (error.code == ERROR_FILE_NOT_FOUND || error.code == ERROR_PATH_NOT_FOUND) return IniDocument();
    // Anything but a regular file of reasonable size is no INI file.
    SetLastError(error.code == ERROR_FILE_TOO_LARGE ? ERROR_ACCESS_DENIED : error.code);
    return std::nullopt;
  }
  if (existed) *existed = true;
  return parse(bytes);
}

// The returned views point into text, which must outlive the Parsed. "[ Main ] x" is a section
// named "Main"; "key = v" an entry with value "v"; a line without '=' an entry with empty value;
// "=v" has no name and is Other.
IniDocument::Parsed IniDocument::parseLine(std::u16string_view text) {
  Parsed p;
  std::u16string_view t = trim(text);
  if (t.empty()) {
    p.kind = Parsed::Blank;
  } else if (t.front() == u';') {
    p.kind = Parsed::Comment;
  } else if (t.front() == u'[') {
    p.kind = Parsed::Section;
    std::u16string_view inner = t.substr(1);
    p.name = trim(inner.substr(0, inner.find(u']')));
  } else {
    p.kind = Parsed::Entry;
    const size_t eq = t.find(u'=');
    p.name = trim(t.substr(0, eq));
    if (eq != std::u16string_view::npos) p.value = trim(t.substr(eq + 1));
    if (p.name.empty()) p.kind = Parsed::Other;
  }
  return p;
}

// The range runs from after the first matching header to the next header of any name, so lines
// "[a]", "x=1", "", "[b]" give (1, 3) for "A".
std::optional<std::pair<size_t, size_t>> IniDocument::sectionRange(std::u16string_view section) const {
  const std::u16string_view wanted = trim(section);
  for (size_t i = 0; i < lines_.size(); ++i) {
    Parsed p = parseLine(lines_[i].text);
    if (p.kind != Parsed::Section || !equalsIgnoringCase(p.name, wanted)) continue;
    size_t end = i + 1;
    while (end < lines_.size() && parseLine(lines_[end].text).kind != Parsed::Section) ++end;
    return std::make_pair(i + 1, end);
  }
  return std::nullopt;
}

std::vector<std::u16string> IniDocument::sectionNames() const {
  std::vector<std::u16string> names;
  for (const Line& line : lines_) {
    Parsed p = parseLine(line.text);
    if (p.kind != Parsed::Section) continue;
    bool seen = false;
    for (const auto& name : names) seen = seen || equalsIgnoringCase(name, p.name);
    if (!seen) names.emplace_back(p.name);
  }
  return names;
}

std::vector<std::u16string> IniDocument::keyNames(std::u16string_view section) const {
  std::vector<std::u16string> names;
  // Only the first section of the name is listed; a repeated key appears each time.
  if (auto range = sectionRange(section)) {
    for (size_t i = range->first; i < range->second; ++i) {
      Parsed p = parseLine(lines_[i].text);
      if (p.kind == Parsed::Entry) names.emplace_back(p.name);
    }
  }
  return names;
}

std::optional<std::u16string> IniDocument::value(std::u16string_view section, std::u16string_view key) const {
  auto range = sectionRange(section);
  if (!range) return std::nullopt;
  const std::u16string_view wanted = trim(key);
  for (size_t i = range->first; i < range->second; ++i) {
    Parsed p = parseLine(lines_[i].text);
    if (p.kind != Parsed::Entry || !equalsIgnoringCase(p.name, wanted)) continue;
    std::u16string_view v = p.value;
    // One pair of matching quotes is stripped after trimming: "\"a b\"" gives a b, while 'x" or a
    // lone quote stay as they are.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return std::u16string(v);
  }
  return std::nullopt;
}

bool IniDocument::setValue(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  const std::u16string_view wantedKey = trim(key);
  auto range = sectionRange(section);
  if (!range) {
    // A missing section is appended at the end with its header and the entry; the key is trimmed,
    // the value written as given.
    lines_.push_back(Line{u"[" + std::u16string(trim(section)) + u"]", {}, true});
    lines_.push_back(Line{std::u16string(wantedKey) + u"=" + std::u16string(value), {}, true});
    return true;
  }
  size_t insertAt = range->first;
  for (size_t i = range->first; i < range->second; ++i) {
    Parsed p = parseLine(lines_[i].text);
    // insertAt follows the section's last non-blank line, comments included.
    if (p.kind != Parsed::Blank) insertAt = i + 1;
    if (p.kind != Parsed::Entry || !equalsIgnoringCase(p.name, wantedKey)) continue;
    // Keep the key's spelling as stored; only the value changes.
    std::u16string text = std::u16string(p.name) + u"=" + std::u16string(value);
    if (text == lines_[i].text) return false;
    lines_[i] = Line{std::move(text), {}, true};
    return true;
  }
  // A new key goes after the section's last entry, before any blank lines
  // that separate it from the next section.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt),
                Line{std::u16string(wantedKey) + u"=" + std::u16string(value), {}, true});
  return true;
}

bool IniDocument::removeKey(std::u16string_view section, std::u16string_view key) {
  auto range = sectionRange(section);
  if (!range) return false;
  const std::u16string_view wanted = trim(key);
  bool removed = false;
  // Walks backwards so erasing a line does not shift indices still to visit; every matching key of
  // the first matching section goes.
  for (size_t i = range->second; i-- > range->first;) {
    Parsed p = parseLine(lines_[i].text);
    if (p.kind == Parsed::Entry && equalsIgnoringCase(p.name, wanted)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      removed = true;
    }
  }
  return removed;
}

bool IniDocument::removeSection(std::u16string_view section) {
  bool removed = false;
  // Each pass finds the first remaining match, so the loop ends only when no section of that name
  // is left; range->first - 1 is the header line.
  while (auto range = sectionRange(section)) {
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->first - 1),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->second));
    removed = true;
  }
  return removed;
}

std::string IniDocument::encode(std::u16string_view text, bool* lossy) const {
  switch (encoding_) {
    case Encoding::Utf8:
      return toUtf8(text);
    case Encoding::Utf16: {
      std::string out;
      out.reserve(text.size() * 2);
      for (char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
      }
      return out;
    }
    case Encoding::Ansi:
      break;
  }
  bool usedDefault = false;
  std::string out = toMultiByte(text, CP_BIG5, &usedDefault);
  // lossy is only ever set, never cleared, so the caller starts it false.
  if (usedDefault && lossy) *lossy = true;
  return out;
}

std::string IniDocument::serialise() {
  // Only changed lines are checked, since unchanged ones are written from raw bytes. On a loss
  // every line is marked changed so all are re-encoded as UTF-16LE instead of mixing in raw code
  // page 950 bytes.
  if (encoding_ == Encoding::Ansi) {
    bool lossy = false;
    for (const Line& line : lines_)
      if (line.changed) encode(line.text, &lossy);
    if (lossy) {
      encoding_ = Encoding::Utf16;
      for (Line& line : lines_) line.changed = true;
    }
  }
  std::string out = encoding_ == Encoding::Utf16 ? "\xFF\xFE" : encoding_ == Encoding::Utf8 ? "\xEF\xBB\xBF" : "";
  const std::string lineEnd =
      encoding_ == Encoding::Utf16 ? encode(std::u16string(lineEnd_.begin(), lineEnd_.end()), nullptr) : lineEnd_;
  for (size_t i = 0; i < lines_.size(); ++i) {
    const Line& line = lines_[i];
    out += line.changed ? encode(line.text, nullptr) : line.raw;
    // A line end goes between lines, and after the last only when the file had one or that line is
    // new or changed, so an appended entry is never left unterminated.
    if (i + 1 < lines_.size() || finalLineEnd_ || line.changed) out += lineEnd;
  }
  return out;
}

}  // namespace kv::win32
