/*
 * Holds the process's pronunciation dictionary as a shared two-field table that is filled off to
 * the side and then swapped in under a mutex. Load reads a table file. LoadDic parses a text
 * dictionary through the line parser, whose OnLine calls ParseDicLine while m_reading points at
 * the new table. Markup copies the current table pointer once, walks the client's XML after it is
 * made well formed, and passes tags through while counting open pron elements. It decodes each run
 * of character data and wraps the longest table words in pron elements before escaping the rest
 * again.
 */
#include "wrapper/core/tts_user_dic.h"

#include <algorithm>
#include <vector>

#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "shared/table_keys.h"
#include "shared/text_file.h"
#include "wrapper/core/client_markup.h"

namespace {

bool isBlankOrTab(WCHAR c) { return c == u' ' || c == u'\t'; }

// Compares the tail of `text` with `end`, folding only ASCII A to Z to lower case: "WORDS.DIC"
// ends with ".dic", but other letters must match exactly.
bool endsWithIgnoringCase(std::u16string_view text, std::u16string_view end) {
  if (text.size() < end.size()) return false;
  return std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                    [](char16_t a, char16_t b) {
                      // Adding 32 maps 'A' (0x41) to 'a' (0x61).
                      auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
                      return lower(a) == lower(b);
                    });
}

// The characters of well-formed XML text (the only references it holds are
// the three that EscapeXmlText writes).
std::u16string decodeText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // An '&' that starts none of the five references is copied as it stands: "a&b" stays "a&b",
  // while "&lt;x" becomes "<x".
  for (size_t i = 0; i < text.size();) {
    if (text[i] == u'&') {
      static constexpr std::pair<std::u16string_view, char16_t> kRefs[] = {
          {u"&amp;", u'&'}, {u"&lt;", u'<'}, {u"&gt;", u'>'}, {u"&quot;", u'"'}, {u"&apos;", u'\''}};
      bool found = false;
      for (const auto& [ref, c] : kRefs) {
        if (text.substr(i).starts_with(ref)) {
          out += c;
          i += ref.size();
          found = true;
          break;
        }
      }
      if (found) continue;
    }
    out += text[i++];
  }
  return out;
}

// Escapes the characters that would end the double-quoted sym value or break the markup around it;
// an apostrophe passes unchanged, since the value is always written between double quotes.
std::u16string escapeAttribute(std::u16string_view text) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'"')
      out += u"&quot;";
    else if (c == u'&')
      out += u"&amp;";
    else if (c == u'<')
      out += u"&lt;";
    else if (c == u'>')
      out += u"&gt;";
    else
      out += c;
  }
  return out;
}

// The name of the tag `tag` ("<x ...>", "</x>", "<x/>"), and whether it
// starts or ends an element.
struct TagInfo {
  std::u16string_view name;
  bool end = false;
  bool empty = false;
};

// Expects tag[0] to be '<'. The name ends at a blank, '>' or '/': "<pron sym=\"a\">" gives "pron",
// "</pron>" sets end, and "<pron/>" sets empty because its next-to-last unit is '/'.
TagInfo readTag(std::u16string_view tag) {
  TagInfo info;
  size_t i = 1;
  if (i < tag.size() && tag[i] == u'/') {
    info.end = true;
    ++i;
  }
  size_t j = i;
  while (j < tag.size() && tag[j] != u' ' && tag[j] != u'>' && tag[j] != u'/') ++j;
  info.name = tag.substr(i, j - i);
  info.empty = tag.size() >= 2 && tag[tag.size() - 2] == u'/';
  return info;
}

// Matches a name that is exactly "pron" in any ASCII case; "x:pron" is longer than four units and
// does not count.
bool isPron(std::u16string_view name) { return name.size() == 4 && endsWithIgnoringCase(name, u"pron"); }

}  // namespace

// Keyed so that Find can search it; the error codes and the record and pool limits are set before
// any Load or Append.
CTtsUserDicTable::CTtsUserDicTable(std::u16string_view scrambleKey)
    : CTableFile<2>(TableOrder::Keyed), m_scrambleKey(scrambleKey) {
  SetErrorCodes(TableErrorCodes::ForWrapper());
  SetCapacities(kRecordCapacity, kPoolCapacity);
}

CTtsUserDic::CTtsUserDic() : m_scrambleKey(kTableScrambleKey) {}

CTtsUserDic::~CTtsUserDic() = default;

CTtsUserDic& CTtsUserDic::Process() {
  // A function-local static, made on the first call and kept until the process ends.
  static CTtsUserDic dictionary;
  return dictionary;
}

std::shared_ptr<CTtsUserDicTable> CTtsUserDic::MakeTable() const {
  return std::make_shared<CTtsUserDicTable>(m_scrambleKey);
}

// Copies the shared pointer under the lock, so the caller's table stays alive even if Replace
// swaps it out meanwhile.
std::shared_ptr<const CTtsUserDicTable> CTtsUserDic::Current() const {
  std::lock_guard g(m_lock);
  return m_table;
}

// The replaced table is freed only when the last copy handed out by Current goes away.
void CTtsUserDic::Replace(std::shared_ptr<const CTtsUserDicTable> table) {
  std::lock_guard g(m_lock);
  m_table = std::move(table);
}

LONG CTtsUserDic::GetCount() const {
  const auto table = Current();
  return table ? table->GetCount() : 0;
}

BOOL CTtsUserDic::Load(std::u16string_view name) {
  std::u16string path(name);
  // The suffix test ignores case: "Words.DIC" becomes "Words.tbl".
  if (endsWithIgnoringCase(path, u".dic")) path.replace(path.size() - 4, 4, u".tbl");
  // Every call reads afresh into a table of its own: the one in use stays
  // whole for Markup calls running meanwhile.
  std::shared_ptr<CTtsUserDicTable> table = MakeTable();
  const BOOL loaded = table->Load(path.c_str());
  if (!loaded) {
    kv::diagnostic("talkcore", "the user dictionary " + kv::win32::toUtf8(path) + " cannot be loaded (code " +
                                   std::to_string(table->GetLastError()) + ")");
    // A failed load empties the dictionary instead of keeping the previous table.
    Replace(nullptr);
    return loaded;
  }
  // Searched by binary search: a table saved unsorted would hide words.
  table->Sort();
  Replace(std::move(table));
  return loaded;
}

bool CTtsUserDic::LoadDic(std::u16string_view name) {
  const std::u16string path(name);
  CTextFile file;
  file.Open(path.c_str());
  CTextFile* reader = file.GetReader();
  // A nonzero ReadAll result counts as failure and leaves the dictionary empty.
  if (reader->ReadAll(path.c_str()) != 0) {
    Replace(nullptr);
    return false;
  }
  std::u16string text = std::move(reader->GetText());
  std::shared_ptr<CTtsUserDicTable> table = MakeTable();
  // m_reading is set only for the span of SplitLines, so a ParseDicLine call at any other time
  // adds nothing.
  m_reading = table.get();
  // SplitLines gets only a pointer and no length, so the text is ended with an explicit
  // terminator.
  text.push_back(u'\0');
  SplitLines(text.data());
  m_reading = nullptr;
  // Sorting makes the table searchable; the unique step keeps one record per word, so a word
  // listed twice yields a single record.
  table->SortAndUnique();
  Replace(std::move(table));
  return true;
}

bool CTtsUserDic::SaveTable(std::u16string_view name) const {
  const auto table = Current();
  if (!table) return false;
  const std::u16string path(name);
  // Save is called on the shared table that Current hands out as const, while Markup calls may be
  // reading the same table.
  return const_cast<CTtsUserDicTable&>(*table).Save(path.c_str(), FALSE) != 0;
}

// Example: "  銀行<TAB>yin2 hang2,n" loses its leading blanks. The word runs up to the earlier of
// the first tab and the first comma ("銀行"), blanks after it are skipped, and the pronunciation
// runs up to the next comma ("yin2 hang2").
int CTtsUserDic::ParseDicLine(WCHAR* line) {
  std::u16string_view rest(line);
  size_t i = 0;
  while (i < rest.size() && isBlankOrTab(rest[i])) ++i;
  rest.remove_prefix(i);
  // A line of at most one unit after the blanks, or a call made outside LoadDic, adds nothing.
  if (rest.size() <= 1 || !m_reading) return 1;
  const size_t wordEnd = std::min(rest.find(u'\t'), rest.find(u','));
  if (wordEnd == std::u16string_view::npos) return 1;
  const std::u16string_view word = rest.substr(0, wordEnd);
  size_t p = wordEnd + 1;
  while (p < rest.size() && isBlankOrTab(rest[p])) ++p;
  std::u16string_view pron = rest.substr(p);
  pron = pron.substr(0, pron.find(u','));
  if (word.empty() || pron.empty()) return 1;

  // Syllables "yin2" become "yin 2"; blanks between them stay.
  std::u16string out;
  size_t start = 0;
  // Trace of "yin2hang2": the '2' at k=3 appends "yin 2" and, since 'h' follows, a blank; the next
  // '2' appends "hang 2", giving "yin 2 hang 2". Letters with no tone digit after them are
  // dropped, and digits other than 1 to 5 count as letters.
  for (size_t k = 0; k < pron.size(); ++k) {
    const char16_t c = pron[k];
    if (c == u'\t') {
      start = k + 1;
    } else if (c == u' ') {
      out += u' ';
      start = k + 1;
    } else if (c >= u'1' && c <= u'5') {
      // For example "2yin", or a digit right after a blank or a tab.
      if (k == start) return 1;  // a tone without its letters: the line is wrong
      out.append(pron.substr(start, k - start));
      out += u' ';
      out += c;
      if (k + 1 < pron.size() && pron[k + 1] != u' ') {
        out += u' ';
        start = k + 1;
      }
    }
  }
  while (!out.empty() && out.back() == u' ') out.pop_back();
  if (out.empty()) return 1;
  m_reading->Append({word, out});
  return 1;
}

std::u16string CTtsUserDic::Markup(std::u16string_view text) const {
  const auto table = Current();
  // Such text is returned exactly as given, not even made well formed.
  if (!table || table->GetCount() == 0 || text.empty()) return std::u16string(text);
  // The client's markup made well formed first: every '<' then opens a tag
  // and no '>' stands inside one, so tags and attribute values are passed
  // over whole and only character data is looked at.
  const std::u16string xml = WellFormedXml(text);
  std::u16string out;
  out.reserve(xml.size() + xml.size() / 2);
  // The number of open, non-empty pron elements; clamping at zero keeps a stray "</pron>" from
  // hiding the words in the text that follows.
  int pronDepth = 0;
  size_t i = 0;
  while (i < xml.size()) {
    if (xml[i] == u'<') {
      const size_t close = xml.find(u'>', i);
      // A '<' with no '>' after it takes the rest of the text as its tag.
      const size_t end = close == std::u16string::npos ? xml.size() : close + 1;
      const std::u16string_view tag(xml.data() + i, end - i);
      const TagInfo info = readTag(tag);
      if (isPron(info.name) && !info.empty) pronDepth += info.end ? -1 : 1;
      if (pronDepth < 0) pronDepth = 0;
      out.append(tag);
      i = end;
      continue;
    }
    const size_t next = std::min(xml.find(u'<', i), xml.size());
    // Decoded so that an "&amp;" in the text is matched as the single unit '&'; everything is
    // escaped again on output.
    const std::u16string chars = decodeText(std::u16string_view(xml).substr(i, next - i));
    i = next;
    if (pronDepth > 0) {
      // A pronunciation the client gave already: left as it is.
      out += EscapeXmlText(chars);
      continue;
    }
    std::u16string plain;
    // Greedy longest match: at each position lengths are tried from min(10, units left) down to 1.
    // With both "銀行" and "銀" in the table, "銀行員" gets "銀行" wrapped, and the search goes on at "員".
    // Units that match nothing gather in `plain` and are escaped in one piece.
    for (size_t at = 0; at < chars.size();) {
      LONG hit = -1;
      size_t length = std::min(kMaxWordUnits, chars.size() - at);
      for (; length > 0; --length) {
        hit = table->Find(std::u16string_view(chars).substr(at, length));
        if (hit >= 0) break;
      }
      if (hit < 0) {
        plain += chars[at++];
        continue;
      }
      out += EscapeXmlText(plain);
      plain.clear();
      const std::u16string_view word(chars.data() + at, length);
      // Field 1 of the record is the pronunciation, field 0 the word.
      out += u"<pron sym=\"" + escapeAttribute(table->GetField(hit, 1)) + u"\">" + EscapeXmlText(word) + u"</pron>";
      at += length;
    }
    out += EscapeXmlText(plain);
  }
  return out;
}
