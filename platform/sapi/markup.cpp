/*
 * Turns a speak request into a FragmentList: a copy of the text, a chain of SPVTEXTFRAG fragments
 * that point into that copy, and voice segments that group the chain by voice requirement.
 * FragmentList::parse chooses plain or XML mode, and MarkupParser then walks the text once. It
 * keeps a stack of Scopes whose SPVSTATE each known element changes, and every text run, point
 * element or unknown tag becomes one fragment appended through emit. Entities are decoded by
 * overwriting the copy in place, so fragments keep their source offsets while showing decoded
 * text.
 */
#include "platform/sapi/markup.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "platform/sapi/chinese_phones.h"

namespace kv::sapi {
namespace {

bool isBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

// Case folding is ASCII only, so tag and attribute names match case-insensitively only for Latin
// letters.
char16_t lower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

bool equalsIgnoreCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::u16string lowered(std::u16string_view s) {
  std::u16string r(s);
  for (auto& c : r) c = lower(c);
  return r;
}

// A signed decimal number, blanks around it allowed; false when it is not one.
bool parseLong(std::u16string_view s, LONG& out) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  std::string ascii;
  for (char16_t c : s) {
    if (c > 0x7F) return false;
    ascii.push_back(static_cast<char>(c));
  }
  // from_chars does not accept a leading '+', so it is removed here; a '-' is left for from_chars.
  if (!ascii.empty() && ascii[0] == '+') ascii.erase(0, 1);
  long long v = 0;
  auto [p, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v);
  if (ec != std::errc() || p != ascii.data() + ascii.size()) return false;
  // The value is clamped before narrowing, so a large number cannot wrap; callers clamp again to
  // their own ranges. Example: "9999999999" parses and becomes 1000000.
  out = static_cast<LONG>(std::clamp<long long>(v, -1000000, 1000000));
  return true;
}

// Blanks are dropped anywhere, not only at the ends, and a 0x prefix is optional. Results above
// 0xFFFF fail because the value becomes a LANGID. Example: " 0x0404 " gives 1028.
bool parseHex(std::u16string_view s, LONG& out) {
  std::string ascii;
  for (char16_t c : s) {
    if (c > 0x7F) return false;
    if (!isBlank(c)) ascii.push_back(static_cast<char>(c));
  }
  if (ascii.starts_with("0x") || ascii.starts_with("0X")) ascii.erase(0, 2);
  unsigned long v = 0;
  auto [p, ec] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), v, 16);
  if (ascii.empty() || ec != std::errc() || p != ascii.data() + ascii.size() || v > 0xFFFF) return false;
  out = static_cast<LONG>(v);
  return true;
}

// Decodes the entity starting at text[i] == '&'. Returns the number of source
// units it spans (0 when it is not an entity) and the decoded character(s).
size_t decodeEntity(std::u16string_view text, size_t i, std::u16string& decoded) {
  size_t semi = text.find(u';', i + 1);
  // The ';' must come at most 10 units after the '&', which is enough for "&#x10FFFF;". Otherwise
  // the '&' stays literal text.
  if (semi == std::u16string_view::npos || semi - i > 10) return 0;
  std::u16string_view name = text.substr(i + 1, semi - i - 1);
  char32_t cp = 0;
  if (name == u"lt")
    cp = u'<';
  else if (name == u"gt")
    cp = u'>';
  else if (name == u"amp")
    cp = u'&';
  else if (name == u"quot")
    cp = u'"';
  else if (name == u"apos")
    cp = u'\'';
  else if (name.size() >= 2 && name[0] == u'#') {
    bool hex = name[1] == u'x' || name[1] == u'X';
    std::u16string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    unsigned long v = 0;
    for (char16_t c : digits) {
      int d;
      if (c >= u'0' && c <= u'9')
        d = c - u'0';
      else if (hex && lower(c) >= u'a' && lower(c) <= u'f')
        d = lower(c) - u'a' + 10;
      else
        return 0;
      v = v * (hex ? 16 : 10) + static_cast<unsigned long>(d);
      // The limit is checked after each digit, so long digit strings stop before v can overflow.
      if (v > 0x10FFFF) return 0;
    }
    // A reference to NUL or to a surrogate code point is not decoded and stays literal text.
    if (v == 0 || (v >= 0xD800 && v <= 0xDFFF)) return 0;
    cp = static_cast<char32_t>(v);
  } else {
    return 0;
  }
  decoded.clear();
  // A noncharacter (U+FFFE, U+FFFF, their like in every plane, U+FDD0..U+FDEF)
  // is no text to speak: the reference decodes to nothing.
  if ((cp & 0xFFFE) == 0xFFFE || (cp >= 0xFDD0 && cp <= 0xFDEF)) return semi - i + 1;
  if (cp >= 0x10000) {
    // Example: U+1F600 minus 0x10000 is 0xF600, which gives the pair D83D DE00.
    cp -= 0x10000;
    decoded.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    decoded.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    decoded.push_back(static_cast<char16_t>(cp));
  }
  // The decoded text is one or two units and never longer than the entity, which is at least four
  // units; the in-place overwrites in emitText and pointElement rely on this.
  return semi - i + 1;
}

// The lookup ignores case. Any other name gives SPPS_NotOverriden, and the caller then leaves the
// part of speech unchanged.
SPPARTOFSPEECH partOfSpeechOf(std::u16string_view name) {
  struct Row {
    std::u16string_view name;
    SPPARTOFSPEECH pos;
  };
  static constexpr Row rows[] = {{u"noun", SPPS_Noun},
                                 {u"verb", SPPS_Verb},
                                 {u"modifier", SPPS_Modifier},
                                 {u"function", SPPS_Function},
                                 {u"interjection", SPPS_Interjection},
                                 {u"unknown", SPPS_Unknown}};
  for (const auto& r : rows)
    if (equalsIgnoreCase(name, r.name)) return r.pos;
  return SPPS_NotOverriden;
}

// The value bounds index the parser's copy of the text and exclude the quotes. An attribute
// without '=' keeps both at 0, an empty value.
struct Attribute {
  std::u16string name;  // lower case
  size_t valueBegin = 0;
  size_t valueEnd = 0;
};

struct Tag {
  size_t begin = 0;  // the "<"
  size_t end = 0;    // one past the ">"
  bool closing = false;
  bool selfClosing = false;
  std::u16string name;  // lower case
  std::vector<Attribute> attributes;
};

}  // namespace

// Used once per list: it is constructed on a FragmentList, then parsePlain or parseXml is called.
// t_ is a reference to the list's text, so in-place decoding is what the fragments see.
class MarkupParser {
 public:
  MarkupParser(FragmentList& out, const SPVSTATE& base) : out_(out), t_(out.text_) {
    Scope root;
    root.state = base;
    scopes_.push_back(std::move(root));
    out_.segments_.push_back(VoiceSegment{});
    // emptyIds_ points at a single zero phone id, the empty phone string given to the later
    // fragments of a <pron> whose phones were already emitted.
    emptyIds_ = out_.phoneIds_.emplace_back(1, SPPHONEID{0}).data();
  }

  void parsePlain() {
    // Plain text becomes one fragment in the base state. Empty text gives no fragment, and parse
    // then removes the empty segment.
    if (!t_.empty()) emit(scopes_.back().state, 0, t_.size());
  }

  void parseXml() {
    size_t i = 0, textStart = 0;
    while (i < t_.size()) {
      if (t_[i] != u'<') {
        ++i;
        continue;
      }
      // Comments and declarations are tried before tags, so "<!--" is never read as a tag named
      // "!--".
      size_t skipTo = skipSpecial(i);
      Tag tag;
      if (skipTo == 0 && !readTag(i, tag)) {
        ++i;  // a lone "<" is text
        continue;
      }
      // Text before the construct is flushed first, so fragments stay in source order.
      emitText(textStart, i);
      if (skipTo) {
        i = textStart = skipTo;
        continue;
      }
      handleTag(tag);
      i = textStart = tag.end;
    }
    // Elements still open at the end are popped. This handles only voice segments; closeElement's
    // handling of an empty <pron> does not run here.
    emitText(textStart, t_.size());
    while (scopes_.size() > 1) popScope();
  }

 private:
  // One scope per open known element, with the root holding the base state. Each scope starts as a
  // copy of its parent, so popping it restores the parent's state.
  struct Scope {
    std::u16string name;
    SPVSTATE state;
    std::u16string required;  // voice requirement in force
    std::u16string optional;
    const SPPHONEID* pronIds = nullptr;  // set on the scope of a <pron>
  };

  // Comments, processing instructions and declarations: returns the end of
  // the construct, or 0 when text[i] does not start one.
  size_t skipSpecial(size_t i) const {
    std::u16string_view rest(t_.data() + i, t_.size() - i);
    auto skipPast = [&](std::u16string_view closer) {
      size_t e = rest.find(closer, 2);
      // An unterminated construct runs to the end of the text, so everything after it is skipped.
      return e == std::u16string_view::npos ? t_.size() : i + e + closer.size();
    };
    if (rest.starts_with(u"<!--")) return skipPast(u"-->");
    if (rest.starts_with(u"<?")) return skipPast(u"?>");
    if (rest.starts_with(u"<!")) return skipPast(u">");
    return 0;
  }

  bool readTag(size_t i, Tag& tag) {
    size_t j = i + 1;
    tag.begin = i;
    if (j < t_.size() && t_[j] == u'/') {
      tag.closing = true;
      ++j;
    }
    size_t nameBegin = j;
    while (j < t_.size() && !isBlank(t_[j]) && t_[j] != u'/' && t_[j] != u'>' && t_[j] != u'<' && t_[j] != u'=' &&
           t_[j] != u'"' && t_[j] != u'\'')
      ++j;
    // A '<' followed by a blank, '/', '>', '<', '=' or a quote has no name, and the '<' stays
    // text.
    if (j == nameBegin) return false;
    tag.name = lowered(std::u16string_view(t_).substr(nameBegin, j - nameBegin));

    // Attributes up to the ">" that is outside quotes.
    while (true) {
      while (j < t_.size() && isBlank(t_[j])) ++j;
      // Another '<' or the end of the text before the closing '>' means this is no tag; the caller
      // then treats the '<' as text.
      if (j >= t_.size() || t_[j] == u'<') return false;
      if (t_[j] == u'>') {
        tag.end = j + 1;
        return true;
      }
      // A '/' that is not followed by '>' (blanks allowed between them) is stepped over as noise
      // inside the tag.
      if (t_[j] == u'/') {
        size_t k = j + 1;
        while (k < t_.size() && isBlank(t_[k])) ++k;
        if (k < t_.size() && t_[k] == u'>') {
          tag.selfClosing = true;
          tag.end = k + 1;
          return true;
        }
        ++j;
        continue;
      }
      Attribute a;
      size_t an = j;
      while (j < t_.size() && !isBlank(t_[j]) && t_[j] != u'=' && t_[j] != u'>' && t_[j] != u'/' && t_[j] != u'<') ++j;
      a.name = lowered(std::u16string_view(t_).substr(an, j - an));
      while (j < t_.size() && isBlank(t_[j])) ++j;
      if (j < t_.size() && t_[j] == u'=') {
        ++j;
        while (j < t_.size() && isBlank(t_[j])) ++j;
        if (j >= t_.size()) return false;
        // A quoted value may hold '>' and '<', and only the matching quote ends it. A missing
        // quote makes the whole tag text.
        if (t_[j] == u'"' || t_[j] == u'\'') {
          char16_t q = t_[j];
          size_t close = t_.find(q, j + 1);
          if (close == std::u16string::npos) return false;
          a.valueBegin = j + 1;
          a.valueEnd = close;
          j = close + 1;
        } else {
          a.valueBegin = j;
          while (j < t_.size() && !isBlank(t_[j]) && t_[j] != u'>' && t_[j] != u'<') ++j;
          a.valueEnd = j;
        }
      } else if (a.name.empty()) {
        ++j;  // a stray "=" or quote: step over it
        continue;
      }
      tag.attributes.push_back(std::move(a));
    }
  }

  // An attribute's value with entities decoded; false when it is absent.
  bool attribute(const Tag& tag, std::u16string_view name, std::u16string& value) const {
    // The first attribute with the name wins. Entities are decoded as in text, and a '&' that does
    // not decode stays literal.
    for (const auto& a : tag.attributes) {
      if (a.name != name) continue;
      value.clear();
      std::u16string_view raw(t_.data() + a.valueBegin, a.valueEnd - a.valueBegin);
      std::u16string decoded;
      for (size_t k = 0; k < raw.size();) {
        size_t n = raw[k] == u'&' ? decodeEntity(raw, k, decoded) : 0;
        if (n) {
          value += decoded;
          k += n;
        } else {
          value.push_back(raw[k++]);
        }
      }
      return true;
    }
    return false;
  }

  void handleTag(const Tag& tag) {
    static constexpr std::u16string_view known[] = {u"volume",  u"rate",     u"pitch", u"emph",     u"spell",
                                                    u"silence", u"bookmark", u"pron",  u"partofsp", u"context",
                                                    u"voice",   u"lang",     u"p",     u"s",        u"sapi"};
    bool isKnown = std::find(std::begin(known), std::end(known), tag.name) != std::end(known);
    // An unknown tag, opening or closing, becomes one SPVA_ParseUnknownTag fragment that spans the
    // whole tag; it never changes the scope stack.
    if (!isKnown) {
      SPVSTATE st = scopes_.back().state;
      st.eAction = SPVA_ParseUnknownTag;
      st.pPhoneIds = nullptr;
      emit(st, tag.begin, tag.end - tag.begin);
      return;
    }
    if (tag.closing) {
      closeElement(tag);
      return;
    }
    if (tag.name == u"silence" || tag.name == u"bookmark") {
      pointElement(tag);
      return;
    }
    // The new scope starts as a copy of the current one. pronIds is reset so a <pron> is not
    // inherited by the elements inside it.
    Scope scope = scopes_.back();
    scope.name = tag.name;
    scope.pronIds = nullptr;
    applyElement(tag, scope);
    if (tag.selfClosing) {
      // An empty element changes the state until its enclosing element ends.
      bool voiceChanged = scope.required != scopes_.back().required || scope.optional != scopes_.back().optional;
      const SPPHONEID* pron = scope.pronIds;
      scope.name = scopes_.back().name;
      scope.pronIds = scopes_.back().pronIds;
      // An empty <pron> with usable phones gives a zero-length fragment at the tag and leaves the
      // current scope as it was.
      if (pron) {
        // <pron sym="..."/>: a pronunciation without written text.
        SPVSTATE st = scope.state;
        emit(st, tag.begin, 0);
        return;
      }
      scopes_.back() = scope;
      if (voiceChanged) startSegment();
      return;
    }
    // The segment starts only after the push, because startSegment reads the requirement from the
    // top scope.
    bool voiceChanged = scope.required != scopes_.back().required || scope.optional != scopes_.back().optional;
    scopes_.push_back(std::move(scope));
    if (voiceChanged) startSegment();
  }

  void applyElement(const Tag& tag, Scope& scope) {
    SPVSTATE& st = scope.state;
    std::u16string v;
    LONG n = 0;
    const std::u16string& name = tag.name;
    if (name == u"volume") {
      if (attribute(tag, u"level", v) && parseLong(v, n)) st.Volume = static_cast<ULONG>(std::clamp<LONG>(n, 0, 100));
    } else if (name == u"rate") {
      // absspeed sets the rate and speed then adds to it, clamped to -10..10. Example:
      // absspeed='3' speed='9' gives 10.
      if (attribute(tag, u"absspeed", v) && parseLong(v, n)) st.RateAdj = std::clamp<LONG>(n, -10, 10);
      if (attribute(tag, u"speed", v) && parseLong(v, n)) st.RateAdj = std::clamp<LONG>(st.RateAdj + n, -10, 10);
    } else if (name == u"pitch") {
      if (attribute(tag, u"absmiddle", v) && parseLong(v, n)) st.PitchAdj.MiddleAdj = std::clamp<LONG>(n, -10, 10);
      if (attribute(tag, u"middle", v) && parseLong(v, n))
        st.PitchAdj.MiddleAdj = std::clamp<LONG>(st.PitchAdj.MiddleAdj + n, -10, 10);
      if (attribute(tag, u"absrange", v) && parseLong(v, n)) st.PitchAdj.RangeAdj = std::clamp<LONG>(n, -10, 10);
      if (attribute(tag, u"range", v) && parseLong(v, n))
        st.PitchAdj.RangeAdj = std::clamp<LONG>(st.PitchAdj.RangeAdj + n, -10, 10);
    } else if (name == u"emph") {
      st.EmphAdj = 1;
    } else if (name == u"spell") {
      st.eAction = SPVA_SpellOut;
    } else if (name == u"pron") {
      std::vector<SPPHONEID> ids;
      // Phones that do not convert leave the parent's action in force. A converted array is stored
      // in the list so fragments can point into it.
      if (attribute(tag, u"sym", v) && chinesePhonesToIds(v, ids)) {
        scope.pronIds = out_.phoneIds_.emplace_back(std::move(ids)).data();
        st.eAction = SPVA_Pronounce;
        st.pPhoneIds = const_cast<SPPHONEID*>(scope.pronIds);
      }
    } else if (name == u"partofsp") {
      if (attribute(tag, u"part", v)) {
        SPPARTOFSPEECH pos = partOfSpeechOf(v);
        if (pos != SPPS_NotOverriden) st.ePartOfSpeech = pos;
      }
    } else if (name == u"context") {
      if (attribute(tag, u"id", v)) st.Context.pCategory = store(v);
      if (attribute(tag, u"before", v)) st.Context.pBefore = store(v);
      if (attribute(tag, u"after", v)) st.Context.pAfter = store(v);
    } else if (name == u"lang") {
      if (attribute(tag, u"langid", v) && parseHex(v, n)) st.LangID = static_cast<LANGID>(n);
    } else if (name == u"voice") {
      // A voice element replaces both requirements, and a missing attribute clears its requirement
      // rather than inheriting it.
      scope.required = attribute(tag, u"required", v) ? v : u"";
      scope.optional = attribute(tag, u"optional", v) ? v : u"";
    }
  }

  void pointElement(const Tag& tag) {
    SPVSTATE st = scopes_.back().state;
    st.pPhoneIds = nullptr;
    std::u16string v;
    LONG n = 0;
    if (tag.name == u"silence") {
      st.eAction = SPVA_Silence;
      // A missing, unparsable or negative msec gives 0.
      st.SilenceMSecs = attribute(tag, u"msec", v) && parseLong(v, n) ? static_cast<ULONG>(std::max<LONG>(n, 0)) : 0;
      emit(st, tag.begin, 0);
      return;
    }
    st.eAction = SPVA_Bookmark;
    for (const auto& a : tag.attributes) {
      if (a.name != u"mark") continue;
      // The bookmark's name is the fragment's text: decode it in place.
      attribute(tag, u"mark", v);
      // Decoding can only shorten the value, so the overwrite stays inside the quotes, and the
      // fragment then covers exactly the decoded name.
      std::copy(v.begin(), v.end(), t_.begin() + static_cast<std::ptrdiff_t>(a.valueBegin));
      emit(st, a.valueBegin, v.size());
      return;
    }
    // A bookmark without a mark attribute gets an empty name at the tag.
    emit(st, tag.begin, 0);
  }

  void closeElement(const Tag& tag) {
    size_t k = scopes_.size();
    while (k > 1 && scopes_[k - 1].name != tag.name) --k;
    if (k <= 1) return;  // not open: dropped
    // The end of a <pron> that enclosed no text still speaks it.
    while (scopes_.size() >= k) {
      const Scope& s = scopes_.back();
      // usedPron_ holds the phone arrays already emitted, so only a <pron> that held no text gets
      // a zero-length fragment here.
      if (s.pronIds && !usedPron_.count(s.pronIds)) emit(s.state, tag.begin, 0);
      popScope();
    }
  }

  void popScope() {
    Scope gone = std::move(scopes_.back());
    scopes_.pop_back();
    // Leaving an element whose voice requirement differs from its parent's starts a segment with
    // the parent's requirement.
    if (gone.required != scopes_.back().required || gone.optional != scopes_.back().optional) startSegment();
  }

  void startSegment() {
    VoiceSegment& cur = out_.segments_.back();
    // A segment with no fragment yet is reused and only relabelled, so back-to-back voice changes
    // leave no empty segment. tail_ is reset so the new segment's chain is not linked to the old
    // one.
    if (cur.head) {
      out_.segments_.push_back(VoiceSegment{});
      tail_ = nullptr;
    }
    out_.segments_.back().required = scopes_.back().required;
    out_.segments_.back().optional = scopes_.back().optional;
  }

  // The string is copied into the list, and the fragment's context points at that copy.
  LPCWSTR store(const std::u16string& s) { return out_.strings_.emplace_back(s).c_str(); }

  // Text between tags, split at entities so that every fragment keeps exact
  // source offsets; the decoded character is written where its entity began.
  void emitText(size_t begin, size_t end) {
    size_t run = begin;
    std::u16string decoded;
    for (size_t k = begin; k < end;) {
      // The view ends at end, so an entity cannot reach into the tag that follows.
      size_t n = t_[k] == u'&' ? decodeEntity(std::u16string_view(t_).substr(0, end), k, decoded) : 0;
      if (!n) {
        ++k;
        continue;
      }
      emitRun(run, k);
      // The decoded units overwrite the start of the entity, and the rest of the entity lies
      // outside every fragment. Example: "&amp;" gives a one-unit '&' fragment at the same offset,
      // and the next run starts after the ';'.
      std::copy(decoded.begin(), decoded.end(), t_.begin() + static_cast<std::ptrdiff_t>(k));
      emitRun(k, k + decoded.size());
      k += n;
      run = k;
    }
    emitRun(run, end);
  }

  void emitRun(size_t begin, size_t end) {
    if (end <= begin) return;
    SPVSTATE st = scopes_.back().state;
    emit(st, begin, end - begin);
  }

  void emit(SPVSTATE st, size_t pos, size_t len) {
    if (st.eAction == SPVA_Pronounce && st.pPhoneIds) {
      // Only the first fragment of a <pron> carries its phones; the rest of
      // its text is already pronounced.
      if (!usedPron_.insert(st.pPhoneIds).second) st.pPhoneIds = const_cast<SPPHONEID*>(emptyIds_);
    }
    SPVTEXTFRAG& f = out_.fragments_.emplace_back();
    f.State = st;
    f.pTextStart = t_.c_str() + pos;
    f.ulTextLen = static_cast<ULONG>(len);
    f.ulTextSrcOffset = static_cast<ULONG>(pos);
    // Each fragment is linked after the previous one in the current segment, and the first becomes
    // the segment's head.
    if (tail_) tail_->pNext = &f;
    VoiceSegment& seg = out_.segments_.back();
    if (!seg.head) seg.head = &f;
    tail_ = &f;
  }

  FragmentList& out_;
  std::u16string& t_;
  std::vector<Scope> scopes_;
  SPVTEXTFRAG* tail_ = nullptr;
  const SPPHONEID* emptyIds_ = nullptr;
  std::set<const SPPHONEID*> usedPron_;
};

std::unique_ptr<FragmentList> FragmentList::parse(std::u16string_view text, DWORD flags, const SPVSTATE& base) {
  std::unique_ptr<FragmentList> list(new FragmentList);
  list->text_.assign(text);
  bool xml;
  // SPF_IS_XML wins when both flags are set. With neither flag, text whose first non-blank unit is
  // '<' is parsed as XML.
  if (flags & SPF_IS_XML) {
    xml = true;
  } else if (flags & SPF_IS_NOT_XML) {
    xml = false;
  } else {
    size_t k = 0;
    while (k < text.size() && isBlank(text[k])) ++k;
    xml = k < text.size() && text[k] == u'<';
  }
  MarkupParser parser(*list, base);
  if (xml)
    parser.parseXml();
  else
    parser.parsePlain();
  // Drop segments that hold no fragment (a voice change at the very end).
  auto& segs = list->segments_;
  segs.erase(std::remove_if(segs.begin(), segs.end(), [](const VoiceSegment& s) { return !s.head; }), segs.end());
  return list;
}

}  // namespace kv::sapi
