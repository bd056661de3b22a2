// Tonelink: converts between mono PCM WAV files and headerless 8 kHz VOX files
// (4-bit Dialogic ADPCM). Loaded by name ("Tonelink.dll") by the speech
// wrapper. Paths are ANSI strings in Windows or host form; each function
// returns 1 on success and 0 on failure, and tells why through the suite's
// diagnostics channel, component "tonelink" (standard error unless the host
// takes the messages; TKXVoxToWav tells nothing).
#pragma once

#ifdef TONELINK_BUILDING
#define TONELINK_API __attribute__((visibility("default")))
#else
#define TONELINK_API
#endif

extern "C" {

TONELINK_API int TKXVoxToWav(const char* voxPath, const char* wavPath);
TONELINK_API int TKXWavToVox(const char* wavPath, const char* voxPath);

using TKXVoxToWavFn = int (*)(const char* voxPath, const char* wavPath);
using TKXWavToVoxFn = int (*)(const char* wavPath, const char* voxPath);
}
