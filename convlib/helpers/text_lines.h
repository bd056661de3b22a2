// Reading a text file line by line, whatever its encoding.
#pragma once

#include "shared/line_parser.h"

// Reads the file by its byte-order mark (UTF-16LE, UTF-8, else the ANSI code
// page) and hands every line to the callback (lines end at CR, LF or BEL;
// empty lines are skipped). 1 when every line was delivered, 2 when the
// callback stopped the split, 0 when the file could not be read (the
// callback is then never called).
int ReadLines(const char16_t* path, CLineParser::LineCallback callback, void* userData);
