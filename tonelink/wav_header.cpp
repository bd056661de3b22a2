#include "tonelink/wav_header.h"

#include <cstring>

namespace tonelink {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint32_t kVoxRate = 8000;

}  // namespace

WavHeaderError ReadWavHeader(InputFile& file, WavFormat& format) {
  using E = WavHeaderError;
  char riff[4];
  if (!file.read(riff, sizeof riff)) return E::UnreadableField;
  if (std::memcmp(riff, "RIFF", 4) != 0) return E::NotRiff;
  std::uint32_t riffSize = 0;
  if (!file.readU32(riffSize)) return E::UnreadableField;
  char waveFmt[8];
  if (!file.read(waveFmt, sizeof waveFmt)) return E::UnreadableField;
  if (std::memcmp(waveFmt, "WAVEfmt ", 8) != 0) return E::NotWaveFormat;

  std::uint32_t formatSize = 0;
  if (!file.readU32(formatSize)) return E::UnreadableField;
  if (formatSize < 16) return E::FormatChunkTooShort;
  std::uint16_t formatTag = 0;
  if (!file.readU16(formatTag)) return E::UnreadableField;
  if (formatTag != kFormatPcm) return E::NotPcm;
  std::uint16_t channels = 0;
  if (!file.readU16(channels)) return E::UnreadableField;
  if (channels != 1) return E::NotMono;
  if (!file.readU32(format.sampleRate)) return E::UnreadableField;
  if (format.sampleRate < kVoxRate) return E::UnsupportedRate;
  std::uint32_t byteRate = 0;
  if (!file.readU32(byteRate)) return E::UnreadableField;
  if (!file.readU16(format.bytesPerSample)) return E::UnreadableField;
  if (format.bytesPerSample != 1 && format.bytesPerSample != 2) return E::UnsupportedWidth;
  std::uint16_t bitsPerSample = 0;
  if (!file.readU16(bitsPerSample)) return E::UnreadableField;

  // Slide a 4-byte window one byte at a time until it reads "data".
  char window[4];
  if (!file.read(window, sizeof window)) return E::NoDataChunk;
  while (std::memcmp(window, "data", 4) != 0) {
    std::memmove(window, window + 1, 3);
    std::uint8_t next = 0;
    if (!file.readByte(next)) return E::NoDataChunk;
    window[3] = static_cast<char>(next);
  }
  if (!file.readU32(format.dataSize)) return E::UnreadableField;
  if (format.dataSize > file.remaining()) return E::DataBeyondFile;
  return E::None;
}

const char* WavHeaderMessage(WavHeaderError error) {
  switch (error) {
    case WavHeaderError::None: return nullptr;
    case WavHeaderError::UnreadableField: return "Invalid input file format for %s.\n";
    case WavHeaderError::NotRiff: return "%s is not a RIFF file.\n";
    case WavHeaderError::NotWaveFormat: return "Not a RIFF file!\n";
    case WavHeaderError::FormatChunkTooShort: return "Invalid length of WAV file header for %s.\n";
    case WavHeaderError::NotPcm: return "WAV file %s must be PCM format.\n";
    case WavHeaderError::NotMono: return "WAV file %s must be mono format (1 channel only).\n";
    case WavHeaderError::UnsupportedRate:
      return "WAV file %s must have a sample rate of 8000 Hz or more.\n";
    case WavHeaderError::UnsupportedWidth: return "WAV file %s must have 8-bit or 16-bit samples.\n";
    case WavHeaderError::NoDataChunk: return "Not a proper WAV header!\n";
    case WavHeaderError::DataBeyondFile: return "WAV file %s is shorter than its data size says.\n";
  }
  return nullptr;
}

}  // namespace tonelink
