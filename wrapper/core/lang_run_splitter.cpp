#include "wrapper/core/lang_run_splitter.h"

#include "wrapper/core/client_markup.h"

namespace {

bool isDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

}  // namespace

bool CLangRunSplitter::Classify(char16_t ch) {
  // '.' and '%' inside a number belong to it.
  if (!((ch == u'.' || ch == u'%') && m_digit == 1)) m_digit = isDigit(ch) ? 1 : 0;
  // A number read with the Chinese text keeps its number flag, so that it
  // is still a run of its own (read digit by digit under the digit format).
  if (m_numbersWithChinese && m_digit == 1) return false;
  return ch < 0x100;
}

void CLangRunSplitter::SplitPlain(std::u16string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    const bool singleByte = Classify(text[start]);
    const LONG digit = m_digit;
    size_t end = start + 1;
    while (end < text.size()) {
      const bool next = Classify(text[end]);
      if (next != singleByte || m_digit != digit) break;
      ++end;
    }
    LangRun run;
    run.numberFlag = static_cast<BYTE>(digit);
    run.nonSingleByte = singleByte ? 0 : 1;
    run.text = text.substr(start, end - start);
    m_runs.push_back(std::move(run));
    // The character that ended the run starts the next one and is classed
    // again there.
    start = end;
  }
}

void CLangRunSplitter::SplitKeepingMarkup(std::u16string_view text) {
  for (MarkupPiece& piece : SplitClientMarkup(text)) {
    if (piece.kind == MarkupPiece::Kind::Element) {
      LangRun element;
      element.nonSingleByte = 1;
      element.text = std::move(piece.text);
      m_runs.push_back(std::move(element));
      continue;
    }
    // Runs of plain characters, as XML text again.
    const size_t first = m_runs.size();
    SplitPlain(piece.text);
    for (size_t i = first; i < m_runs.size(); ++i) m_runs[i].text = EscapeXmlText(m_runs[i].text);
  }
}
