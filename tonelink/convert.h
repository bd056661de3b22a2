// The two conversions behind the library's exports. Paths are host paths;
// the names are the caller's own spelling, used only in messages, which go to
// standard output. Both return true on success and leave no output file on
// failure.
#pragma once

#include <string>

namespace tonelink {

struct FileName {
  std::string host;     // where the file is on this system
  std::string display;  // as the caller wrote it
};

// A mono 8- or 16-bit PCM WAV file of 8000 Hz or more into 8 kHz VOX.
bool ConvertWavToVox(const FileName& wav, const FileName& vox);

// A VOX file into an 8 kHz 8-bit mono WAV file. Prints nothing.
bool ConvertVoxToWav(const FileName& vox, const FileName& wav);

}  // namespace tonelink
