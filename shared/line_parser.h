// CLineParser: cuts a wide text into lines in place and hands each line to a
// callback or to the overridable OnLine. Base of the text files and of the
// word-list table, which parse their files line by line.
#pragma once

#include "platform/win32/types.h"

class CLineParser {
 public:
  // Receives one zero-terminated line inside the caller's buffer; returns
  // non-zero to go on, 0 to stop.
  using LineCallback = int (*)(WCHAR* line, void* userData);

  CLineParser() = default;
  virtual ~CLineParser() = default;

  virtual int OnLine(WCHAR* /*line*/) { return 0; }

  // Lines end at LF, CR or BEL; a run of break characters ends one line (no
  // empty lines), and only LF or CR directly ending a line count as a break.
  // Break characters are overwritten with 0. Result 1 when every line was
  // handed over, 2 when the receiver stopped the split.
  virtual int SplitLines(WCHAR* text, LineCallback callback = nullptr, void* userData = nullptr);

  LONG lineBreaks = 0;
};
