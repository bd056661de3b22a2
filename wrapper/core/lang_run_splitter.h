// CLangRunSplitter: cuts a text into runs of one language side. Characters
// below U+0100 are single-byte (the English side), others Chinese; digits
// with '.' and '%' inside a number form runs of their own (number flag 1),
// or stay with the Chinese side when numbers are read with the Chinese text.
// Markup elements stay whole in one Chinese-side run, so a client's SAPI XML
// reaches its voice intact, and the text between them is escaped, so every
// run is well-formed XML (client_markup.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

struct LangRun {
  BYTE kind = 0;           // always 0
  BYTE numberFlag = 0;     // 1: a number
  BYTE nonSingleByte = 0;  // 1: the Chinese side
  std::u16string text;
  bool operator==(const LangRun&) const = default;
};

class CLangRunSplitter {
 public:
  // `numbersWithChinese`: numbers are classed as Chinese (they still form
  // runs of their own with number flag 1); `digitFormat`: numbers are read
  // digit by digit.
  CLangRunSplitter(bool numbersWithChinese, bool digitFormat)
      : m_numbersWithChinese(numbersWithChinese), m_digitFormat(digitFormat) {}

  // Classes one UTF-16 unit and updates the digit state: true when it is
  // single-byte.
  bool Classify(char16_t ch);
  LONG DigitState() const { return m_digit; }
  bool DigitFormat() const { return m_digitFormat; }

  // Appends the runs of `text`.
  void SplitPlain(std::u16string_view text);
  // The same for a client's XML: each element ("<x ...>...</x>", "<x/>")
  // whole as one run, the runs of the text between escaped as XML text.
  void SplitKeepingMarkup(std::u16string_view text);

  const std::vector<LangRun>& Runs() const { return m_runs; }
  std::vector<LangRun>& Runs() { return m_runs; }

 private:
  bool m_numbersWithChinese;
  bool m_digitFormat;
  LONG m_digit = 0;
  std::vector<LangRun> m_runs;
};
