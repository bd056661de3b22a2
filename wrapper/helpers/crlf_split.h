// SplitCrLf: the wrapper's second way of cutting a text into lines, beside
// CLineParser::SplitLines: only CR LF ends a line, so a lone CR or LF stays
// inside its line.
#pragma once

#include "shared/line_parser.h"

// Cuts `text` in place at each CR LF (the CR is overwritten with 0; the CR
// and LF characters that follow are skipped) and hands each line to
// `callback`, or to parser.OnLine when there is none. parser.lineBreaks
// counts the CR LF pairs that ended a line. Result 1 when every line was
// handed over, 2 when the receiver returned 0.
int SplitCrLf(CLineParser& parser, WCHAR* text, CLineParser::LineCallback callback = nullptr, void* userData = nullptr);
