/*
 * Reads and writes the word list's .dic text, keeping every record in table_. ReadDicText hands
 * the whole file text to SplitLines of the line-parser base, and each line reaches ParseDicLine
 * through the OnLine override, which splits it into word and pronunciation and appends a record.
 * Sorting and removing duplicates runs after reading and again before writing, so the written
 * order is the table's order.
 */
#include "shared/user_table.h"

#include "shared/text_file.h"

namespace {

bool isBlankOrTab(WCHAR c) { return c == u' ' || c == u'\t'; }

}  // namespace

const std::u16string& CUserTable::PronunciationChars() {
  // Built once, on the first call; the static's initialisation is thread-safe in C++.
  static const std::u16string chars = [] {
    std::u16string s;
    for (char16_t c = 0x3105; c <= 0x3129; ++c) s.push_back(c);
    s += u"\u02D9 \u02CA\u02C7\u02CB";
    return s;
  }();
  return chars;
}

BOOL CUserTable::AddRecord(std::u16string_view word, std::u16string_view pronunciation) {
  return table_.Append({word, pronunciation});
}

std::u16string CUserTable::GetField(LONG record, int field) const {
  return std::u16string(table_.GetField(record, field));
}

int CUserTable::ParseDicLine(WCHAR* line) {
  std::u16string_view text(line ? line : u"");
  size_t p = 0;
  while (p < text.size() && isBlankOrTab(text[p])) ++p;
  // Fewer than two characters after the leading blanks cannot hold both a word and a
  // pronunciation, so the line is skipped; for example " a" leaves one character.
  if (text.size() - p < 2) return 1;
  size_t wordEnd = p;
  while (wordEnd < text.size() && !isBlankOrTab(text[wordEnd])) ++wordEnd;
  std::u16string_view word = text.substr(p, wordEnd - p);
  // A word that runs to the end of the line has no pronunciation, so the line adds nothing.
  if (wordEnd >= text.size()) return 1;
  size_t q = wordEnd + 1;
  while (q < text.size() && isBlankOrTab(text[q])) ++q;
  // A comma ends the pronunciation, and the rest of the line is ignored.
  size_t end = text.find(u',', q);
  if (end == std::u16string_view::npos) end = text.size();
  // TABs become blanks and runs of blanks one blank; none is kept at the end.
  std::u16string pron;
  for (size_t i = q; i < end; ++i) {
    WCHAR c = text[i] == u'\t' ? u' ' : text[i];
    if (c == u' ' && (pron.empty() || pron.back() == u' ')) continue;
    pron.push_back(c);
  }
  while (!pron.empty() && pron.back() == u' ') pron.pop_back();
  // A field of blanks only, or an empty field before the comma, adds no record.
  if (pron.empty()) return 1;
  AddRecord(word, pron);
  return 1;
}

BOOL CUserTable::ReadDicText(LPCWSTR path) {
  CTextFile file;
  // An unopenable file returns before any line is parsed, so the table is left as it was.
  if (file.Open(path) != 0) return FALSE;
  CTextFile* reader = file.GetReader();
  if (reader->ReadAll(path) != 0) return FALSE;
  SplitLines(reader->GetText().data());
  // An empty table is not sorted.
  if (table_.GetCount() > 0) table_.SortAndUnique();
  return TRUE;
}

LONG CUserTable::WriteDicText(LPCWSTR path) {
  if (table_.GetCount() > 0) table_.SortAndUnique();
  CUnicodeTextFile file;
  LONG code = file.Create(path);
  if (code != 0) return code;
  for (LONG r = 0; r < table_.GetCount(); ++r) {
    std::u16string line(table_.GetField(r, 0));
    line += u' ';
    line += table_.GetField(r, 1);
    file.WriteLine(line);
  }
  code = file.Close();
  // An error from Close is returned first; otherwise the file's own code from the writes is
  // returned.
  return code != 0 ? code : file.GetCode();
}
