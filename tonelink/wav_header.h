// The header of a mono PCM WAV file as the converter reads it: fixed fields up
// to the bits per sample, then a byte-wise search for the "data" chunk, which
// also steps over a longer format chunk (the 18-byte one with an extension
// size) and chunks placed before the samples.
#pragma once

#include <cstdint>

#include "tonelink/input_file.h"

namespace tonelink {

enum class WavHeaderError {
  None,
  UnreadableField,     // a field could not be read at all: the file is too short
  NotRiff,
  NotWaveFormat,
  FormatChunkTooShort,
  NotPcm,
  NotMono,
  UnsupportedRate,     // 0, or below the 8000 Hz of VOX: nothing is upsampled
  UnsupportedWidth,    // block align other than 1 (8-bit) or 2 (16-bit)
  NoDataChunk,
  DataBeyondFile,
};

struct WavFormat {
  std::uint32_t sampleRate = 0;
  std::uint16_t bytesPerSample = 0;  // the block align of a mono file
  std::uint32_t dataSize = 0;        // bytes of samples that follow the header
};

// Reads and checks the header; on success the file is positioned at the
// first sample and the whole data chunk lies within the file.
WavHeaderError ReadWavHeader(InputFile& file, WavFormat& format);

// The message for an error, with one %s for the file name, or nullptr.
const char* WavHeaderMessage(WavHeaderError error);

}  // namespace tonelink
