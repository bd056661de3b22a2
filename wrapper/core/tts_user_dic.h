// CTtsUserDic: the wrapper's user pronunciation dictionary. A client loads a
// table of words and their pronunciations with SetUserDic; before a request
// is cut into segments, Markup wraps every word of the text found in the
// table in a SAPI pron element whose sym attribute carries the
// pronunciation, so the voice reads the word as told.
//
// The table: header "KV-TTS TtsUserDic", two fields (the word, its
// pronunciation), keyed and sorted on the word. A pronunciation is the
// word's syllables as letters, a blank and a tone digit, separated by
// blanks ("yin 2 hang 2"). The text form (.dic) is read by LoadDic: one
// entry a line, the word up to the first tab or comma, then the
// pronunciation up to the next comma, each syllable as letters and a tone
// digit ("銀行<TAB>yin2 hang2").
//
// Threads: one object per process. Markup runs on any thread while Load may
// replace the table on the client's thread: each call works on the table
// that was whole when it started (tables are swapped, never changed while
// shared).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "shared/line_parser.h"
#include "shared/table_store.h"

class CTtsUserDicTable : public CTableFile<2> {
 public:
  static constexpr LONG kRecordCapacity = 20000;
  static constexpr LONG kPoolCapacity = 650000;

  explicit CTtsUserDicTable(std::u16string_view scrambleKey);
  std::u16string_view GetHeader() const override { return u"KV-TTS TtsUserDic"; }
  std::u16string_view GetScrambleKey() const override { return m_scrambleKey; }

 private:
  std::u16string m_scrambleKey;
};

class CTtsUserDic : public CLineParser {
 public:
  // Words longer than this are never marked.
  static constexpr size_t kMaxWordUnits = 10;

  CTtsUserDic();
  ~CTtsUserDic() override;

  // The process's dictionary.
  static CTtsUserDic& Process();

  // Replaces the table with the table file `name` (".dic" at its end read
  // as ".tbl"): the table's load result. A file that cannot be loaded leaves
  // the dictionary empty.
  BOOL Load(std::u16string_view name);
  // Replaces the table with the entries of a text dictionary (UTF-16, UTF-8
  // or ANSI by its byte-order mark), one record kept per word: false (and
  // the dictionary empty) when the file cannot be read.
  bool LoadDic(std::u16string_view name);
  // Writes the current table as a table file (for the installation's
  // tables): true when written.
  bool SaveTable(std::u16string_view name) const;

  // The text with every dictionary word of its character data marked up,
  // longest words first. The text is read as the client's SAPI XML
  // (client_markup.h): words are looked for only outside tags and outside
  // pron elements, and the result is well-formed XML with the word and the
  // pronunciation escaped. Without records, or for an empty text, the text
  // comes back unchanged.
  std::u16string Markup(std::u16string_view text) const;

  // One .dic line: adds its record to the table being read, or nothing.
  // Always 1.
  int ParseDicLine(WCHAR* line);
  int OnLine(WCHAR* line) override { return ParseDicLine(line); }

  LONG GetCount() const;

 private:
  std::shared_ptr<const CTtsUserDicTable> Current() const;
  void Replace(std::shared_ptr<const CTtsUserDicTable> table);
  std::shared_ptr<CTtsUserDicTable> MakeTable() const;

  std::u16string m_scrambleKey;
  mutable std::mutex m_lock;  // guards m_table (the pointer, not the table)
  std::shared_ptr<const CTtsUserDicTable> m_table;
  CTtsUserDicTable* m_reading = nullptr;  // the table LoadDic fills
};
