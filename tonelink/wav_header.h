// The header of a mono PCM WAV file as the converter reads it: "RIFF",
// "WAVE", then the chunks in turn, each stepped over by its size (padded to
// an even size), until the "fmt " chunk has given the format and the "data"
// chunk is reached. Chunks of other kinds ("LIST", "fact", ...) may come
// before either, and their bytes are never taken for a chunk name.
#pragma once

#include <cstdint>

#include "tonelink/input_file.h"

namespace tonelink {

enum class WavHeaderError {
  None,
  UnreadableField,  // a field could not be read at all: the file is too short
  NotRiff,
  NotWaveFormat,  // no "WAVE", or samples before any "fmt " chunk
  FormatChunkTooShort,
  NotPcm,
  NotMono,
  UnsupportedRate,   // 0, or below the 8000 Hz of VOX: nothing is upsampled
  UnsupportedWidth,  // not 8-bit samples in 1 byte or 9..16-bit ones in 2
  NoDataChunk,       // the chunks after the format end without "data"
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
