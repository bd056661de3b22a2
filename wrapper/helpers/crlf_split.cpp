/*
 * Cuts a wide text in place at each CR LF and hands each line to the callback or the parser,
 * stopping when the receiver returns 0.
 */
#include "wrapper/helpers/crlf_split.h"

int SplitCrLf(CLineParser& parser, WCHAR* text, CLineParser::LineCallback callback, void* userData) {
  parser.lineBreaks = 0;
  if (!text) return 1;
  WCHAR* p = text;
  while (*p) {
    WCHAR* line = p;
    while (*p && !(p[0] == u'\r' && p[1] == u'\n')) ++p;
    const bool atEnd = *p == 0;
    if (!atEnd) {
      ++parser.lineBreaks;
      *p++ = 0;
    }
    const int go = callback ? callback(line, userData) : parser.OnLine(line);
    if (go == 0) return 2;
    // The last line has no CR LF after it, so there is nothing left to skip.
    if (atEnd) break;
    while (*p == u'\r' || *p == u'\n') ++p;
  }
  return 1;
}
