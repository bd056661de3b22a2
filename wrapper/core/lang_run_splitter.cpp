#include "wrapper/core/lang_run_splitter.h"

namespace {

bool isDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }

}  // namespace

bool CLangRunSplitter::Classify(char16_t ch) {
  // '.' and '%' inside a number belong to it.
  if (!((ch == u'.' || ch == u'%') && m_digit == 1)) m_digit = isDigit(ch) ? 1 : 0;
  if (m_numbersWithChinese && m_digit == 1) {
    if (m_digitFormat) m_digit = 0;
    return false;
  }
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
  while (!text.empty()) {
    const size_t open = text.find(u'<');
    if (open == std::u16string_view::npos || (open + 1 < text.size() && text[open + 1] == u'/')) break;
    const size_t firstClose = text.find(u'>');
    const size_t endTag = text.find(u"</");
    if (firstClose == std::u16string_view::npos || endTag == std::u16string_view::npos || firstClose > endTag) break;
    const size_t elementEnd = text.find(u'>', endTag);
    if (elementEnd == std::u16string_view::npos) break;
    SplitPlain(text.substr(0, open));
    LangRun element;
    element.nonSingleByte = 1;
    element.text = text.substr(open, elementEnd + 1 - open);
    m_runs.push_back(std::move(element));
    text.remove_prefix(elementEnd + 1);
  }
  SplitPlain(text);
}
