/*
 * Splits a wide text in place: each line is cut off where its break was and handed to the
 * callback, or to OnLine when no callback is given.
 */
#include "shared/line_parser.h"

namespace {

bool isBreak(WCHAR c) { return c == 10 || c == 13 || c == 7; }

}  // namespace

int CLineParser::SplitLines(WCHAR* text, LineCallback callback, void* userData) {
  lineBreaks = 0;
  if (!text) return 1;
  WCHAR* p = text;
  while (*p != 0) {
    WCHAR* line = p;
    while (*p != 0 && !isBreak(*p)) ++p;
    const WCHAR end = *p;
    if (end == 10 || end == 13) ++lineBreaks;
    *p = 0;
    int go = callback ? callback(line, userData) : OnLine(line);
    if (go == 0) return 2;
    if (end == 0) break;
    ++p;
    while (isBreak(*p)) ++p;
  }
  return 1;
}
