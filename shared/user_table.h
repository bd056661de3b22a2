// CUserTable: the dictionary editor's word list, (word, pronunciation) pairs
// in a two-field table "KV-R-USER", read from and written to the .dic text
// form. Longer words sort first; one record stays per word.
#pragma once

#include <string>
#include <string_view>

#include "shared/line_parser.h"
#include "shared/table_store.h"

// The two-field table of the word list, keyed on the word.
class CUserWordTable : public CTableFile<2> {
 public:
  CUserWordTable() : CTableFile<2>(TableOrder::Keyed) { sortMode = 2; }
  std::u16string_view GetHeader() const override { return u"KV-R-USER"; }
};

class CUserTable : public CLineParser {
 public:
  // The characters a pronunciation may hold: the 37 Zhuyin letters
  // U+3105..U+3129, the neutral tone U+02D9, the blank, and the tone marks
  // U+02CA, U+02C7, U+02CB.
  static const std::u16string& PronunciationChars();

  int OnLine(WCHAR* line) override { return ParseDicLine(line); }

  // Appends a record; 0 with the table's code set when it cannot.
  BOOL AddRecord(std::u16string_view word, std::u16string_view pronunciation);
  // The field's text; the empty text for a record index out of range.
  std::u16string GetField(LONG record, int field) const;
  LONG GetCount() const { return table_.GetCount(); }

  // Adds the entries of a .dic file (UTF-16, UTF-8 or 8-bit text), then keeps
  // one record per word. 0 and the table unchanged when the file cannot be
  // read.
  BOOL ReadDicText(LPCWSTR path);
  // Writes the records as a UTF-16 .dic file: word, blank, pronunciation,
  // CR LF each, longer words first. 0 on success, else the file error code;
  // the file is replaced only when it was written completely.
  LONG WriteDicText(LPCWSTR path);
  // One line of a .dic file: "word<blanks or TAB>pronunciation[,comment]".
  // Always 1 (go on with the next line).
  int ParseDicLine(WCHAR* line);

  CUserWordTable& Table() { return table_; }
  const CUserWordTable& Table() const { return table_; }

 private:
  CUserWordTable table_;
};
