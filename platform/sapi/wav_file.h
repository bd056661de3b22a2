// WAV files as the suite's speech streams write them: a 46-byte header
// (RIFF, an 18-byte fmt chunk holding the whole wave format with cbSize,
// then the data chunk) followed by the samples. The wrapper's joiner reads
// the data size at offset 42 and the samples from offset 46.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sapi/sapi_types.h"

namespace kv::sapi {

constexpr size_t kWavHeaderSize = 46;

// The 46-byte header for a data chunk of `dataBytes`.
std::vector<BYTE> wavHeader(const WAVEFORMATEX& format, DWORD dataBytes);

// Writes a WAV file through a temporary file in the target's folder; the
// target is replaced only by commit(), so a failed render never truncates an
// existing file. Destroying an uncommitted writer removes the temporary file.
class WavFileWriter {
 public:
  WavFileWriter() = default;
  ~WavFileWriter();
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // False (with errno-based text in error()) when the temporary file cannot
  // be created.
  bool open(const std::filesystem::path& target, const WAVEFORMATEX& format);
  bool write(const void* data, size_t bytes);
  // Fixes the sizes in the header, flushes and renames over the target.
  bool commit();
  void abandon();

  bool isOpen() const { return file_ != nullptr; }
  ULONGLONG dataBytes() const { return dataBytes_; }
  const WAVEFORMATEX& format() const { return format_; }
  const std::string& error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  std::filesystem::path target_, temp_;
  WAVEFORMATEX format_;
  ULONGLONG dataBytes_ = 0;
  std::string error_;
};

// A WAV file read whole: its format and its samples. Reads the suite's
// 46-byte form and the common 44-byte form, skipping unknown chunks.
struct WavData {
  WAVEFORMATEX format;
  std::vector<BYTE> samples;
};

// False with a reason when the file cannot be read or is not a PCM WAV file
// whose chunk sizes fit the file.
bool readWavFile(const std::filesystem::path& path, WavData& out, std::string* error = nullptr);
// The same for a WAV image in memory.
bool parseWav(const BYTE* bytes, size_t size, WavData& out, std::string* error = nullptr);

}  // namespace kv::sapi
