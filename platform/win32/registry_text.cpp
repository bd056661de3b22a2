/*
 * Reads and writes the registry's text syntax. parseScript splits the input into lines, and a
 * Parser walks them once. Each key line becomes a create or delete operation, and each value line
 * becomes a set or delete operation on the key of the latest accepted create section; refused
 * lines are collected as errors rather than stopping the read. formatKeyTree goes the other way:
 * it writes a Key tree depth first as sections, and appendValue picks the quoted, dword: or hex
 * form so that each value's bytes parse back. quoted and appendQuoted use matching escapes, and
 * both sides share the UTF-8 and UTF-16 helpers.
 */
#include "platform/win32/registry_text.h"

#include <cstdio>

#include "platform/win32/registry.h"

namespace kv::win32::reg {
namespace {

// Indexed by the position of each Root enumerator. rootName and rootFromName convert by index, so
// the order of this array and of kShortNames must follow the enum's order.
constexpr const char* kRootNames[] = {"HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_USERS"};
constexpr const char* kShortNames[] = {"HKLM", "HKCU", "HKCR", "HKU"};

// Handles ASCII only; every other byte, UTF-8 lead and continuation bytes included, passes through
// unchanged, so case-insensitive matching here covers ASCII letters alone.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

bool startsIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return s;
}

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Returns -1 for anything that is not a hex digit, and parseHex treats that as failure.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads 1..maxDigits hex digits as a number; nullopt for none or too many.
std::optional<DWORD> parseHex(std::string_view s, std::size_t maxDigits) {
  // The digit cap keeps the value in range: eight digits reach at most 0xFFFFFFFF, so the shift
  // never drops bits. Leading zeros count as digits, so "000000001" is refused, while "1a" yields
  // 26.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  DWORD v = 0;
  for (char c : s) {
    int d = hexDigit(c);
    if (d < 0) return std::nullopt;
    v = (v << 4) | static_cast<DWORD>(d);
  }
  return v;
}

// cp must be at most 0x10FFFF; the callers pass decoded or surrogate-combined code points.
// Example: U+00E9 is below 0x800, so it becomes 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; advances i. nullopt for a malformed,
// overlong or surrogate sequence.
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& i) {
  // The caller guarantees that i < s.size(); both callers loop only while i is in range.
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len;
  char32_t cp, min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
    min = 0x10000;
  } else
    return std::nullopt;
  // A sequence cut off by the end of the text counts as malformed instead of being read past the
  // end.
  if (i + len > s.size()) return std::nullopt;
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  // min rejects overlong forms: C0 80 decodes to 0, which is below the two-byte minimum of 0x80.
  // The range and surrogate checks keep only values that appendUtf16 can encode.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  i += len;
  return cp;
}

void appendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    // Example: U+10400 becomes 0x400 here, giving the pair 0xD801 0xDC00.
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// --- reading -------------------------------------------------------------

// Why a key path cannot be a key of the tree, or null when it can.
const char* keyPathProblem(Root root, const std::optional<Path>& path) {
  // A null path means the text after the root was not valid UTF-8 or held an empty name (see
  // splitPath).
  if (!path || path->empty()) return "malformed key name";
  // HKEY_CLASSES_ROOT lies two levels down in its hive.
  const std::size_t depth = path->size() + (root == Root::ClassesRoot ? 2 : 0);
  if (depth > kMaxKeyDepth) return "the key is more than 512 levels deep";
  for (const auto& name : *path) {
    // Checked before validKeyName, which also bounds the length, so that an over-long name gets
    // this more specific message.
    if (name.size() > kMaxKeyNameChars) return "a key name is longer than 255 characters";
    if (!validKeyName(name)) return "malformed key name";
  }
  return nullptr;
}

// Holds views into the caller's text, so that text must outlive the Parser; parseScript builds and
// runs one in a single expression. run and byteList share next_, and byteList advances it to
// consume a hex list's continuation lines. current_ and skipping_ carry the state of the latest
// key line to the value lines after it.
class Parser {
 public:
  explicit Parser(std::string_view text) {
    // A leading UTF-8 byte-order mark is dropped before the text is split.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t start = 0;
    // The <= means a text ending in a line feed yields a final empty line, and an empty text
    // yields one empty line; the break on npos ends the loop.
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
      // A CR LF ending loses its CR here; a lone CR inside a line stays.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines_.push_back(line);
      if (end == std::string_view::npos) break;
      start = end + 1;
    }
  }

  Script run() {
    bool headerSeen = false;
    for (next_ = 0; next_ < lines_.size();) {
      // Reported line numbers are 1-based and name the line a statement starts on, even when a hex
      // list goes on over later lines.
      const int lineNo = static_cast<int>(next_) + 1;
      // next_ is advanced before dispatch, so byteList can read the following lines and run
      // resumes after whatever they consumed.
      std::string_view line = trimLeft(lines_[next_++]);
      if (line.empty() || line.front() == ';') continue;
      // The header is checked on the first line that is neither blank nor a comment, so comments
      // may come before it.
      if (!headerSeen) {
        headerSeen = true;
        if (trimRight(line) == kScriptHeader) continue;
        error(lineNo, "the first line is not \"" + std::string(kScriptHeader) + "\"");
        // A REGEDIT4 header is reported and then skipped. Any other first line is reported and
        // then also parsed as ordinary content.
        if (trimRight(line) == "REGEDIT4") continue;
      }
      if (line.front() == '[') {
        section(lineNo, trimRight(line));
      } else if (line.front() == '"' || line.front() == '@') {
        valueLine(lineNo, line);
      } else {
        error(lineNo, "not a key, value or comment line");
      }
    }
    return std::move(script_);
  }

 private:
  void error(int line, std::string message) { script_.errors.push_back({line, std::move(message)}); }

  void section(int lineNo, std::string_view line) {
    // Both are set before any check, so a refused key line silences the value lines after it and
    // attaches none of them to the previous key.
    current_.reset();
    skipping_ = true;
    const std::size_t close = line.rfind(']');
    // The last "]" must be the line's last character, so names may hold "]" but "[A]x" is refused.
    if (close != line.size() - 1) {
      error(lineNo, "a key line must end with \"]\"; the lines up to the next key are skipped");
      return;
    }
    std::string_view inner = line.substr(1, close - 1);
    ScriptOp op;
    op.kind = ScriptOp::CreateKey;
    op.line = lineNo;
    // Only a CreateKey becomes current_, so value lines after a [-...] line are reported as
    // outside a key.
    if (!inner.empty() && inner.front() == '-') {
      op.kind = ScriptOp::DeleteKey;
      inner.remove_prefix(1);
    }
    const std::size_t slash = inner.find('\\');
    // Only full root names are accepted here, not short names such as HKLM.
    auto root = rootFromName(inner.substr(0, slash), false);
    if (!root) {
      error(lineNo, "unknown root key \"" + std::string(inner.substr(0, slash)) +
                        "\"; the lines up to the next key are skipped");
      return;
    }
    op.root = *root;
    // Without a backslash, the operation names the root itself with an empty path.
    // "HKEY_LOCAL_MACHINE\" gives an empty path, which keyPathProblem refuses, while
    // "HKEY_LOCAL_MACHINE\A\" gives {A}.
    if (slash != std::string_view::npos) {
      auto wide = fromUtf8Text(inner.substr(slash + 1));
      std::optional<Path> path;
      if (wide) path = splitPath(*wide);
      if (const char* why = keyPathProblem(op.root, path)) {
        error(lineNo, std::string(why) + "; the lines up to the next key are skipped");
        return;
      }
      op.path = std::move(*path);
    }
    skipping_ = false;
    if (op.kind == ScriptOp::CreateKey) current_ = op;
    script_.ops.push_back(std::move(op));
  }

  // A quoted text at s[i] == '"'; on success i is past the closing quote.
  std::optional<std::u16string> quoted(std::string_view s, std::size_t& i, std::string& why) {
    std::u16string out;
    ++i;
    while (i < s.size()) {
      char c = s[i];
      if (c == '"') {
        ++i;
        return out;
      }
      if (c == '\\') {
        // A backslash as the line's last character has no escape letter after it, and the text
        // ends as a missing closing quote.
        if (i + 1 >= s.size()) break;
        char e = s[i + 1];
        i += 2;
        switch (e) {
          case '\\':
            out += u'\\';
            break;
          case '"':
            out += u'"';
            break;
          case 'n':
            out += u'\n';
            break;
          case 'r':
            out += u'\r';
            break;
          case 'u': {
            auto unit = i + 4 <= s.size() ? parseHex(s.substr(i, 4), 4) : std::nullopt;
            if (!unit) {
              why = "\\u must be followed by four hex digits";
              return std::nullopt;
            }
            out += static_cast<char16_t>(*unit);
            i += 4;
            break;
          }
          default:
            why = std::string("unknown escape \\") + e;
            return std::nullopt;
        }
        continue;
      }
      auto cp = decodeUtf8(s, i);
      if (!cp) {
        why = "malformed UTF-8";
        return std::nullopt;
      }
      appendUtf16(out, *cp);
    }
    why = "missing closing quote";
    return std::nullopt;
  }

  // A comma-separated byte list, continued over the following lines after
  // a trailing "\".
  std::optional<std::vector<BYTE>> byteList(std::string_view s, std::string& why) {
    std::vector<BYTE> bytes;
    for (;;) {
      // Each pass handles one line: first the rest of the value line, then each continuation line
      // taken from lines_. A comment line inside a wrapped list is refused as a malformed byte,
      // and a blank line ends the list.
      s = trimRight(trimLeft(s));
      bool continued = false;
      // A trailing backslash marks a continuation: "00,ff,\" followed by "  1a" yields 00 ff 1a.
      if (!s.empty() && s.back() == '\\') {
        continued = true;
        s.remove_suffix(1);
        s = trimRight(s);
      }
      while (!s.empty()) {
        std::size_t comma = s.find(',');
        std::string_view item = trimRight(trimLeft(s.substr(0, comma)));
        if (item.empty() && comma == std::string_view::npos && continued) break;  // "..,\"
        // Each byte takes at most two digits, so "1ff" is refused rather than cut short.
        auto byte = parseHex(item, 2);
        if (!byte) {
          why = "malformed hex byte \"" + std::string(item) + "\"";
          return std::nullopt;
        }
        bytes.push_back(static_cast<BYTE>(*byte));
        if (comma == std::string_view::npos) break;
        s.remove_prefix(comma + 1);
        // Only a continued line may end in a comma; "00,ff," on its own is refused.
        if (trimLeft(s).empty() && !continued) {
          why = "a hex list may not end with a comma";
          return std::nullopt;
        }
      }
      // An empty list such as "hex:" returns no bytes and is accepted.
      if (!continued) return bytes;
      // A continuation on the last line has nothing to continue into.
      if (next_ >= lines_.size()) {
        why = "the hex list goes on past the end of the text";
        return std::nullopt;
      }
      // Consuming the line here keeps run from parsing it again as a statement.
      s = lines_[next_++];
    }
  }

  void valueLine(int lineNo, std::string_view line) {
    std::string why;
    ScriptOp op;
    op.line = lineNo;
    std::size_t i = 0;
    // "@" names the default value, whose name stays empty.
    if (line[0] == '@') {
      i = 1;
    } else {
      auto name = quoted(line, i, why);
      if (!name) return skipValue(lineNo, "value name: " + why);
      if (name->size() > kMaxValueNameChars) return skipValue(lineNo, "a value name is longer than 16383 characters");
      op.name = std::move(*name);
    }
    // Blanks are allowed on both sides of "=".
    std::string_view rest = trimLeft(line.substr(i));
    if (rest.empty() || rest.front() != '=') return skipValue(lineNo, "\"=\" expected after the value name");
    rest = trimLeft(rest.substr(1));

    if (trimRight(rest) == "-") {
      op.kind = ScriptOp::DeleteValue;
    } else if (!rest.empty() && rest.front() == '"') {
      std::size_t j = 0;
      auto text = quoted(rest, j, why);
      if (!text) return skipValue(lineNo, "value text: " + why);
      if (!trimRight(rest.substr(j)).empty()) return skipValue(lineNo, "text after the closing quote");
      op.kind = ScriptOp::SetValue;
      op.type = REG_SZ;  // stored with its terminator
      // Each UTF-16 unit goes out little-endian, so "ab" becomes 61 00 62 00 00 00: six bytes with
      // the terminator.
      for (char16_t c : *text) {
        op.data.push_back(static_cast<BYTE>(c & 0xFF));
        op.data.push_back(static_cast<BYTE>(c >> 8));
      }
      op.data.push_back(0);
      op.data.push_back(0);
    } else if (startsIgnoringCase(rest, "dword:")) {
      auto v = parseHex(trimRight(rest.substr(6)), 8);
      if (!v) return skipValue(lineNo, "dword: needs 1 to 8 hex digits");
      op.kind = ScriptOp::SetValue;
      op.type = REG_DWORD;
      // Stored little-endian: dword:0000001a becomes 1a 00 00 00.
      for (int k = 0; k < 4; ++k) op.data.push_back(static_cast<BYTE>(*v >> (8 * k)));
    } else if (startsIgnoringCase(rest, "hex")) {
      rest.remove_prefix(3);
      DWORD type = REG_BINARY;
      if (!rest.empty() && rest.front() == '(') {
        std::size_t close = rest.find(')');
        // The type is the text between "(" and the first ")", so hex(2) gives type 2; "hex()" has
        // no digits and is refused.
        auto t = close == std::string_view::npos ? std::nullopt : parseHex(rest.substr(1, close - 1), 8);
        if (!t) return skipValue(lineNo, "hex(N): needs a hex type number");
        type = *t;
        rest.remove_prefix(close + 1);
      }
      if (rest.empty() || rest.front() != ':') return skipValue(lineNo, "\":\" expected after hex");
      auto bytes = byteList(rest.substr(1), why);
      if (!bytes) return skipValue(lineNo, why);
      op.kind = ScriptOp::SetValue;
      op.type = type;
      op.data = std::move(*bytes);
    } else {
      return skipValue(lineNo, "unknown value data");
    }
    // Checked after the data is parsed, so a malformed value outside any key reports its parse
    // problem instead of this one.
    if (!current_) return skipValue(lineNo, "a value line outside a key");
    // Each value operation carries its own copy of the section's root and path.
    op.root = current_->root;
    op.path = current_->path;
    script_.ops.push_back(std::move(op));
  }

  void skipValue(int lineNo, const std::string& why) {
    // The lines of a refused key were reported with the key.
    if (!skipping_) error(lineNo, why);
  }

  std::vector<std::string_view> lines_;
  std::size_t next_ = 0;
  std::optional<ScriptOp> current_;
  bool skipping_ = false;  // inside a refused key's lines
  Script script_;
};

// --- writing -------------------------------------------------------------

void appendQuoted(std::string& out, std::u16string_view text) {
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\\') {
      out += "\\\\";
    } else if (c == u'"') {
      out += "\\\"";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c == u'\r') {
      out += "\\r";
    } else if ((c < 0x20 && c != u'\t') || c == 0x7F || isLowSurrogate(c) ||
               (isHighSurrogate(c) && (i + 1 >= text.size() || !isLowSurrogate(text[i + 1])))) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    } else if (isHighSurrogate(c)) {
      // A valid pair is combined into one code point: 0xD801 0xDC00 gives 0x10000 + (1 << 10) + 0
      // = 0x10400, written as four UTF-8 bytes.
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else {
      appendUtf8(out, c);
    }
  }
  out += '"';
}

// The text of a REG_SZ that is stored exactly as its quoted form reads back:
// whole units, one terminator at the end, no other zero.
std::optional<std::u16string> cleanString(const std::vector<BYTE>& data) {
  // Example: 61 00 00 00 gives "a", and 00 00 gives the empty text. An odd length, a missing
  // terminator or an inner zero, as in 61 00 00 00 00 00, yields nullopt, and the value is then
  // written as hex(N).
  if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)
    return std::nullopt;
  std::u16string text;
  // Stops before the last unit, since that unit is the terminator checked above.
  for (std::size_t i = 0; i + 2 < data.size(); i += 2) {
    char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
    if (c == 0) return std::nullopt;
    text += c;
  }
  return text;
}

void appendValue(std::string& out, const Value& v) {
  // Saved so that wrapping counts columns from the start of this value's line, name included.
  const std::size_t lineStart = out.size();
  if (v.name.empty())
    out += '@';
  else
    appendQuoted(out, v.name);
  out += '=';
  char buf[32];
  if (v.type == REG_SZ) {
    if (auto text = cleanString(v.data)) {
      appendQuoted(out, *text);
      out += '\n';
      return;
    }
  }
  // A REG_DWORD of any other size falls through to hex(N) so its exact bytes are kept.
  if (v.type == REG_DWORD && v.data.size() == 4) {
    DWORD d = v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) | (static_cast<DWORD>(v.data[3]) << 24);
    // Always eight lowercase digits, which parseHex reads back as the same value.
    std::snprintf(buf, sizeof buf, "dword:%08x\n", static_cast<unsigned>(d));
    out += buf;
    return;
  }
  if (v.type == REG_BINARY) {
    out += "hex:";
  } else {
    std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<unsigned>(v.type));
    out += buf;
  }
  // Wrapped at 80 columns like regedit's own files.
  std::size_t column = out.size() - lineStart;
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < v.data.size(); ++i) {
    out += kHex[v.data[i] >> 4];
    out += kHex[v.data[i] & 0xF];
    column += 2;
    // No comma follows the last byte. A wrap happens only after a comma, so every wrapped line
    // ends in ",\" as byteList expects.
    if (i + 1 < v.data.size()) {
      out += ',';
      ++column;
      // Once a comma pushes the column past 75, the line breaks after a backslash; the next line
      // starts indented by two spaces, and counting restarts there.
      if (column > 75) {
        out += "\\\n  ";
        column = 2;
      }
    }
  }
  out += '\n';
}

}  // namespace

// root must be one of the four enumerators, since its value indexes kRootNames.
const char* rootName(Root root) { return kRootNames[static_cast<int>(root)]; }

std::optional<Root> rootFromName(std::string_view name, bool shortNames) {
  for (int i = 0; i < 4; ++i) {
    // The comparison ignores ASCII case, so "hkey_users" finds Root::Users.
    if (equalsIgnoringCase(name, kRootNames[i]) || (shortNames && equalsIgnoringCase(name, kShortNames[i])))
      return static_cast<Root>(i);
  }
  return std::nullopt;
}

Script parseScript(std::string_view utf8) { return Parser(utf8).run(); }

void formatKeyTree(std::string& out, const std::string& keyPath, const Key& key) {
  // Depth first with a stack of our own and one path buffer that grows and
  // shrinks with the walk, so neither the stack nor the memory grows with
  // the square of the depth.
  struct Level {
    const Key* key;
    std::map<std::u16string, std::unique_ptr<Key>>::const_iterator next;
    std::size_t pathSize;
  };
  // Each Level keeps its key, the next sub-key to visit and the path length at that key. Resizing
  // the path to pathSize restores the parent's name before a sibling's name is appended.
  std::string path = keyPath;
  std::vector<Level> stack;
  auto section = [&](const Key& k) {
    out += '[';
    out += path;
    out += "]\n";
    for (const auto& v : k.values()) appendValue(out, v);
    out += '\n';
    // Pushed after the section is written, so each key appears before every key below it; sub-keys
    // follow in subKeys order, sorted by folded name.
    stack.push_back(Level{&k, k.subKeys().begin(), path.size()});
  };
  section(key);
  while (!stack.empty()) {
    Level& top = stack.back();
    if (top.next == top.key->subKeys().end()) {
      stack.pop_back();
      continue;
    }
    const Key& sub = *top.next->second;
    // The iterator is advanced, and pathSize read, before section runs. section's push_back may
    // reallocate the stack and leave top dangling.
    ++top.next;
    path.resize(top.pathSize);
    path += '\\';
    // Names are written unescaped. Key names cannot hold control characters (validKeyName), and
    // the parser closes a key at the line's last "]".
    path += toUtf8Text(sub.name());
    section(sub);
  }
}

std::string toUtf8Text(std::u16string_view text) {
  std::string out;
  // One byte per unit is the least the result can need; longer encodings grow the string.
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      ++i;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
      // Unpaired halves become U+FFFD, so such a name does not read back as the same units.
      appendUtf8(out, 0xFFFD);
    } else {
      appendUtf8(out, c);
    }
  }
  return out;
}

// An empty text gives an empty string, not nullopt, and one bad sequence rejects the whole text.
std::optional<std::u16string> fromUtf8Text(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto cp = decodeUtf8(text, i);
    if (!cp) return std::nullopt;
    appendUtf16(out, *cp);
  }
  return out;
}

}  // namespace kv::win32::reg
