/*
 * Turns a client's text, which may mix plain characters with XML-like tags, into pieces. A
 * tokenizer recognises tags, comments, processing instructions and entity references; anything
 * that does not form one stays literal text. collect pairs each start tag with the matching end
 * tag of the same name and emits each matched or self-closing element as one Element piece, its
 * content re-serialized. It merges runs of text into Text pieces; unmatched start tags become
 * empty elements and stray end tags are dropped. SplitClientMarkup returns the pieces with decoded
 * text, and WellFormedXml re-serializes them with the text escaped, so any input gives well-formed
 * XML.
 */
#include "wrapper/core/client_markup.h"

#include <cstdint>
#include <utility>

namespace {

// The value is held decoded and is escaped again by startTag.
struct Attribute {
  std::u16string name;
  std::u16string value;  // decoded
};

// One token of a client's text.
struct Token {
  // Empty is a self-closing tag. Comments and instructions also yield Text tokens, but tokenize
  // drops them.
  enum class Kind { Text, Start, Empty, End };
  Kind kind = Kind::Text;
  std::u16string text;  // Text: decoded characters; tags: the element name
  std::vector<Attribute> attributes;
};

bool isNameStart(char16_t c) {
  // Every character from 0x80 up counts as a name start, so any non-ASCII name is accepted.
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}
bool isNameChar(char16_t c) { return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; }
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Needs a code point up to 0x10FFFF that is not a surrogate, which readEntity ensures. Example:
// 0x1F600 minus 0x10000 is 0xF600, giving 0xD83D then 0xDE00.
void appendCodePoint(std::u16string& out, uint32_t cp) {
  if (cp < 0x10000) {
    out += static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
}

// An entity reference at text[pos] ('&'): its characters appended and the
// position after it, or false when it is none.
bool readEntity(std::u16string_view text, size_t pos, std::u16string& out, size_t& next) {
  // The ';' may sit at most 12 places after '&', which still fits "&#x10FFFF;" (9 apart); a '&'
  // with no ';' near it stays literal.
  const size_t semi = text.find(u';', pos + 1);
  if (semi == std::u16string_view::npos || semi - pos > 12) return false;
  const std::u16string_view name = text.substr(pos + 1, semi - pos - 1);
  static constexpr std::pair<std::u16string_view, char16_t> kNamed[] = {
      {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
  for (const auto& [n, c] : kNamed) {
    if (name == n) {
      out += c;
      next = semi + 1;
      return true;
    }
  }
  // Numeric references are "#" plus decimal digits or "#x" plus hex digits, so "&#;" and "&#x;"
  // stay literal.
  if (name.size() < 2 || name[0] != u'#') return false;
  const bool hex = name[1] == u'x' || name[1] == u'X';
  const std::u16string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  uint32_t cp = 0;
  for (char16_t c : digits) {
    uint32_t d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (hex && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return false;
    cp = cp * (hex ? 16 : 10) + d;
    // Checking after every digit stops the value from overflowing; "&#x110000;" is rejected at its
    // last digit.
    if (cp > 0x10FFFF) return false;
  }
  // Characters XML cannot carry.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF) return false;
  // Control characters other than tab, LF and CR are refused, so "&#1;" stays literal text.
  if (cp < 0x20 && cp != u'\t' && cp != u'\n' && cp != u'\r') return false;
  appendCodePoint(out, cp);
  next = semi + 1;
  return true;
}

// Decodes the entities of an attribute value; false when it holds a '<'.
bool decodeValue(std::u16string_view value, std::u16string& out) {
  for (size_t i = 0; i < value.size();) {
    // A raw '<' in a value rejects the whole tag, so its '<' becomes text. A '&' that starts no
    // entity is copied as it is.
    if (value[i] == u'<') return false;
    size_t next;
    if (value[i] == u'&' && readEntity(value, i, out, next)) {
      i = next;
    } else {
      out += value[i++];
    }
  }
  return true;
}

// Returns `pos` unchanged when no name starts there; callers treat that as failure.
size_t readName(std::u16string_view text, size_t pos) {
  if (pos >= text.size() || !isNameStart(text[pos])) return pos;
  ++pos;
  while (pos < text.size() && isNameChar(text[pos])) ++pos;
  return pos;
}

// A tag at text[pos] ('<'): the token and the position after it, or false
// when the '<' opens no tag. Comments and processing instructions give a
// token of kind Text with nothing in it.
bool readTag(std::u16string_view text, size_t pos, Token& token, size_t& next) {
  // An unterminated comment or instruction returns false, so its '<' is kept as text.
  const std::u16string_view rest = text.substr(pos);
  if (rest.starts_with(u"<!--") || rest.starts_with(u"<?")) {
    const std::u16string_view close = rest[1] == u'!' ? u"-->" : u"?>";
    const size_t end = text.find(close, pos + 2);
    if (end == std::u16string_view::npos) return false;
    token = Token{};
    next = end + close.size();
    return true;
  }
  size_t i = pos + 1;
  const bool endTag = i < text.size() && text[i] == u'/';
  if (endTag) ++i;
  const size_t nameEnd = readName(text, i);
  if (nameEnd == i) return false;
  Token t;
  t.text = text.substr(i, nameEnd - i);
  i = nameEnd;
  for (;;) {
    const size_t spaceStart = i;
    while (i < text.size() && isSpace(text[i])) ++i;
    // Reaching the end without '>' rejects the tag, and the '<' becomes literal.
    if (i >= text.size()) return false;
    if (text[i] == u'>') {
      t.kind = endTag ? Token::Kind::End : Token::Kind::Start;
      next = i + 1;
      break;
    }
    if (!endTag && text[i] == u'/' && i + 1 < text.size() && text[i + 1] == u'>') {
      t.kind = Token::Kind::Empty;
      next = i + 2;
      break;
    }
    // An attribute: a blank before it, name = "value" or 'value'.
    if (endTag || i == spaceStart) return false;
    const size_t attrEnd = readName(text, i);
    if (attrEnd == i) return false;
    Attribute a;
    a.name = text.substr(i, attrEnd - i);
    i = attrEnd;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || text[i] != u'=') return false;
    ++i;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i >= text.size() || (text[i] != u'"' && text[i] != u'\'')) return false;
    // The closing quote is the same character as the opening one, so the other quote may appear
    // inside.
    const size_t close = text.find(text[i], i + 1);
    if (close == std::u16string_view::npos) return false;
    if (!decodeValue(text.substr(i + 1, close - i - 1), a.value)) return false;
    for (const Attribute& other : t.attributes)
      if (other.name == a.name) return false;  // XML allows each once
    t.attributes.push_back(std::move(a));
    i = close + 1;
  }
  token = std::move(t);
  return true;
}

// Text, decoded entities and rejected '<' or '&' all merge into the last Text token, and dropped
// comments leave no break: "a<!--x-->b" yields one Text "ab".
std::vector<Token> tokenize(std::u16string_view text) {
  std::vector<Token> tokens;
  auto textToken = [&]() -> std::u16string& {
    if (tokens.empty() || tokens.back().kind != Token::Kind::Text) tokens.emplace_back();
    return tokens.back().text;
  };
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    size_t next;
    if (c == u'<') {
      Token tag;
      if (readTag(text, i, tag, next)) {
        // A comment or instruction says nothing; the text around it stays
        // one piece.
        if (tag.kind != Token::Kind::Text) tokens.push_back(std::move(tag));
        i = next;
        continue;
      }
    } else if (c == u'&') {
      std::u16string decoded;
      if (readEntity(text, i, decoded, next)) {
        textToken() += decoded;
        i = next;
        continue;
      }
    }
    textToken() += c;
    ++i;
  }
  return tokens;
}

// '>' is always escaped and '"' only in attributes; apostrophes are never escaped, as startTag
// always quotes with '"'.
std::u16string escape(std::u16string_view text, bool attribute) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&':
        out += u"&amp;";
        break;
      case u'<':
        out += u"&lt;";
        break;
      case u'>':
        out += u"&gt;";
        break;
      case u'"':
        if (attribute) {
          out += u"&quot;";
          break;
        }
        [[fallthrough]];
      default:
        out += c;
    }
  }
  return out;
}

// Values are always written double-quoted, so `n='a"b'` becomes `n="a&quot;b"`.
std::u16string startTag(const Token& t, bool empty) {
  std::u16string out = u"<" + t.text;
  for (const Attribute& a : t.attributes) out += u" " + a.name + u"=\"" + escape(a.value, true) + u"\"";
  out += empty ? u"/>" : u">";
  return out;
}

// The index of the end tag that closes the start tag at `start`, or
// `end` when none does before it.
size_t matchingEnd(const std::vector<Token>& tokens, size_t start, size_t end) {
  // Only start and end tags of the same name count. For <b><b></b></b>, the inner start raises
  // depth to 1, the first end lowers it to 0 and the second end is returned. In <a><b></a></b>,
  // the <b> finds no end before </a> and so becomes empty.
  int depth = 0;
  for (size_t i = start + 1; i < end; ++i) {
    if (tokens[i].text != tokens[start].text) continue;
    if (tokens[i].kind == Token::Kind::Start) {
      ++depth;
    } else if (tokens[i].kind == Token::Kind::End) {
      if (depth == 0) return i;
      --depth;
    }
  }
  return end;
}

// Declared ahead because serialize and collect call each other for element contents.
std::u16string serialize(const std::vector<Token>& tokens, size_t begin, size_t end);

// Tokens [begin, end) as pieces.
void collect(const std::vector<Token>& tokens, size_t begin, size_t end, std::vector<MarkupPiece>& pieces) {
  for (size_t i = begin; i < end; ++i) {
    const Token& t = tokens[i];
    switch (t.kind) {
      case Token::Kind::Text:
        // Text on both sides of a dropped end tag merges, so "a</x>b" gives one piece "ab".
        if (pieces.empty() || pieces.back().kind != MarkupPiece::Kind::Text) pieces.push_back({});
        pieces.back().text += t.text;
        break;
      case Token::Kind::Empty:
        pieces.push_back({MarkupPiece::Kind::Element, startTag(t, true)});
        break;
      case Token::Kind::Start: {
        const size_t close = matchingEnd(tokens, i, end);
        // With no end inside the range, the start becomes self-closing and whatever follows is
        // kept as its sibling.
        if (close == end) {
          pieces.push_back({MarkupPiece::Kind::Element, startTag(t, true)});
        } else {
          pieces.push_back({MarkupPiece::Kind::Element,
                            startTag(t, false) + serialize(tokens, i + 1, close) + u"</" + t.text + u">"});
          // Jumps to the end tag; the loop's ++i then moves past it.
          i = close;
        }
        break;
      }
      case Token::Kind::End:
        break;  // closes nothing
    }
  }
}

std::u16string serialize(const std::vector<Token>& tokens, size_t begin, size_t end) {
  std::vector<MarkupPiece> pieces;
  collect(tokens, begin, end, pieces);
  std::u16string out;
  // Text pieces hold decoded characters and are escaped here; Element pieces are already
  // serialized.
  for (const MarkupPiece& p : pieces) out += p.kind == MarkupPiece::Kind::Text ? EscapeXmlText(p.text) : p.text;
  return out;
}

}  // namespace

// Text pieces hold decoded, unescaped characters, while Element pieces hold serialized XML.
std::vector<MarkupPiece> SplitClientMarkup(std::u16string_view text) {
  const std::vector<Token> tokens = tokenize(text);
  std::vector<MarkupPiece> pieces;
  collect(tokens, 0, tokens.size(), pieces);
  return pieces;
}

std::u16string EscapeXmlText(std::u16string_view text) { return escape(text, false); }

// Example: "a < b &amp; <i>x" becomes "a &lt; b &amp; <i/>x", because the '<' before a blank opens
// no tag and the unclosed <i> becomes empty.
std::u16string WellFormedXml(std::u16string_view text) {
  const std::vector<Token> tokens = tokenize(text);
  return serialize(tokens, 0, tokens.size());
}
