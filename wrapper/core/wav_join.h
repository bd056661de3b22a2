// JoinWavParts: the end of a WAV render of several segments. Each segment was
// rendered into its own part file ("<file>-001.wav", ...); the joined file
// has the first part's wave format and every part's samples in order, with
// a header whose sizes match the file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Joins `parts` (the part files this render wrote, in order) into `file`.
// Each part is read by its own header (any PCM WAV layout); a part in
// another PCM format than the first is converted to it. A part that is no
// PCM WAV file cannot be joined: then nothing is written. The file is
// replaced whole once everything is written; with no part at all no file is
// left under the name. Every listed part is deleted, whatever the outcome.
// False when the parts could not be joined or the file not written.
bool JoinWavParts(std::u16string_view file, const std::vector<std::u16string>& parts);
