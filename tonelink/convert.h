// The two conversions behind the library's exports. Paths are host paths;
// the names are the caller's own spelling, used only in messages, which go
// through the diagnostics channel (component "tonelink"). Both return true
// on success; the output is written through a temporary file, so a failure
// leaves no output file and an older one untouched. An output that is a
// device or a FIFO is written in place, never replaced.
#pragma once

#include <string>

namespace tonelink {

struct FileName {
  std::string host;     // where the file is on this system
  std::string display;  // as the caller wrote it
};

// A mono 8- or 16-bit PCM WAV file of 8000 Hz or more into 8 kHz VOX.
bool ConvertWavToVox(const FileName& wav, const FileName& vox);

// A VOX file into an 8 kHz 8-bit mono WAV file. Tells nothing.
bool ConvertVoxToWav(const FileName& vox, const FileName& wav);

}  // namespace tonelink
