// JoinWavParts: the end of a WAV render of several segments. Each segment was
// rendered into its own part file ("<file>-001.wav", ...), a WAV file with
// the voices' 46-byte header; the joined file takes the first part's header
// and every part's samples in order, with its sizes corrected.
#pragma once

#include <string_view>

// Joins parts 1..count into `file` and deletes the parts it used. A part
// that is missing or has no 46-byte WAV header is skipped and stays. The
// file is replaced whole once everything is written; without any usable
// part no file is left. False when the file could not be written.
bool JoinWavParts(std::u16string_view file, int count);
