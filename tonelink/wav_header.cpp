#include "tonelink/wav_header.h"

#include <cstring>

#include "platform/base/byte_io.h"

namespace tonelink {
namespace {

using E = WavHeaderError;

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint32_t kVoxRate = 8000;
constexpr std::uint32_t kFormatFields = 16;  // the PCM fields of a "fmt " chunk

struct ChunkHeader {
  char id[4];
  std::uint32_t size = 0;
  bool is(const char* name) const { return std::memcmp(id, name, 4) == 0; }
};

bool readChunkHeader(InputFile& file, ChunkHeader& chunk) {
  return file.read(chunk.id, sizeof chunk.id) && file.readU32(chunk.size);
}

// Steps over the rest of a chunk's body and its pad byte.
bool skipChunk(InputFile& file, std::uint64_t rest, std::uint32_t size) { return file.skip(rest + (size & 1)); }

// The fields of a "fmt " chunk whose header was read.
E readFormat(InputFile& file, const ChunkHeader& chunk, WavFormat& format) {
  if (chunk.size < kFormatFields) return E::FormatChunkTooShort;
  std::uint8_t fields[kFormatFields];
  if (!file.read(fields, sizeof fields)) return E::UnreadableField;
  kv::ByteReader in(fields, sizeof fields);
  const std::uint16_t formatTag = in.le16();
  const std::uint16_t channels = in.le16();
  format.sampleRate = in.le32();
  in.le32();  // bytes per second: follows from the rest
  format.bytesPerSample = in.le16();
  const std::uint16_t bitsPerSample = in.le16();
  if (formatTag != kFormatPcm) return E::NotPcm;
  if (channels != 1) return E::NotMono;
  if (format.sampleRate < kVoxRate) return E::UnsupportedRate;
  // The samples are read as wide as the block align says; the bits must
  // fill that width (8 in one byte, 9 to 16 in two), or the file is not
  // what it claims to be.
  if (format.bytesPerSample != 1 && format.bytesPerSample != 2) return E::UnsupportedWidth;
  if (bitsPerSample == 0 || (bitsPerSample + 7) / 8 != format.bytesPerSample) return E::UnsupportedWidth;
  if (!skipChunk(file, chunk.size - kFormatFields, chunk.size)) return E::UnreadableField;
  return E::None;
}

}  // namespace

WavHeaderError ReadWavHeader(InputFile& file, WavFormat& format) {
  // The RIFF header: its size is not trusted, the chunks are.
  char riff[4];
  if (!file.read(riff, sizeof riff)) return E::UnreadableField;
  if (std::memcmp(riff, "RIFF", 4) != 0) return E::NotRiff;
  std::uint32_t riffSize = 0;
  if (!file.readU32(riffSize)) return E::UnreadableField;
  char wave[4];
  if (!file.read(wave, sizeof wave)) return E::UnreadableField;
  if (std::memcmp(wave, "WAVE", 4) != 0) return E::NotWaveFormat;

  // The chunks up to "fmt ": a file that ends first lacks a header field.
  ChunkHeader chunk;
  for (;;) {
    if (!readChunkHeader(file, chunk)) return E::UnreadableField;
    if (chunk.is("fmt ")) break;
    if (chunk.is("data")) return E::NotWaveFormat;
    if (!skipChunk(file, chunk.size, chunk.size)) return E::UnreadableField;
  }
  if (const E error = readFormat(file, chunk, format); error != E::None) return error;

  // The chunks up to "data": a file that ends first has no samples.
  for (;;) {
    if (!file.read(chunk.id, sizeof chunk.id)) return E::NoDataChunk;
    if (!file.readU32(chunk.size)) return chunk.is("data") ? E::UnreadableField : E::NoDataChunk;
    if (chunk.is("data")) break;
    if (!skipChunk(file, chunk.size, chunk.size)) return E::NoDataChunk;
  }
  format.dataSize = chunk.size;
  if (format.dataSize > file.remaining()) return E::DataBeyondFile;
  return E::None;
}

const char* WavHeaderMessage(WavHeaderError error) {
  switch (error) {
    case WavHeaderError::None:
      return nullptr;
    case WavHeaderError::UnreadableField:
      return "Invalid input file format for %s.\n";
    case WavHeaderError::NotRiff:
      return "%s is not a RIFF file.\n";
    case WavHeaderError::NotWaveFormat:
      return "Not a RIFF file!\n";
    case WavHeaderError::FormatChunkTooShort:
      return "Invalid length of WAV file header for %s.\n";
    case WavHeaderError::NotPcm:
      return "WAV file %s must be PCM format.\n";
    case WavHeaderError::NotMono:
      return "WAV file %s must be mono format (1 channel only).\n";
    case WavHeaderError::UnsupportedRate:
      return "WAV file %s must have a sample rate of 8000 Hz or more.\n";
    case WavHeaderError::UnsupportedWidth:
      return "WAV file %s must have 8-bit or 16-bit samples.\n";
    case WavHeaderError::NoDataChunk:
      return "Not a proper WAV header!\n";
    case WavHeaderError::DataBeyondFile:
      return "WAV file %s is shorter than its data size says.\n";
  }
  return nullptr;
}

}  // namespace tonelink
