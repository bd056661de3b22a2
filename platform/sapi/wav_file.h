// WAV files as the suite's speech streams write them: a 46-byte header
// (RIFF, an 18-byte fmt chunk holding the whole wave format with cbSize,
// then the data chunk) followed by the samples. The wrapper's joiner reads
// the data size at offset 42 and the samples from offset 46.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/atomic_file.h"
#include "platform/sapi/sapi_types.h"

namespace kv::sapi {

constexpr size_t kWavHeaderSize = 46;
// A RIFF file: its 32-bit size and the 8 bytes of the RIFF chunk's header.
constexpr size_t kMaxWavFileBytes = 0xFFFFFFFFull + 8;

// The 46-byte header for a data chunk of `dataBytes`.
std::vector<BYTE> wavHeader(const WAVEFORMATEX& format, DWORD dataBytes);

// Writes a WAV file through kv::AtomicFile: a temporary file beside the
// target, which replaces it only on commit(), so a failed render never
// truncates an existing file, and the temporary file is removed on every
// failure path (a failed write removes it at once; destroying an uncommitted
// writer removes it too). A link is followed to the file it names.
//
// A target that is a character device or FIFO (/dev/null, a pipe) is
// written in place, never replaced. Its header cannot be patched at the end,
// so it is written at once with the sizes of the longest file, 0xFFFFFFFF
// for the RIFF chunk and 0xFFFFFFFF - 38 for the data chunk, the usual mark
// of a stream whose length is not known: readers take the samples up to the
// end of the stream. Folders, sockets and block devices are refused.
class WavFileWriter {
 public:
  WavFileWriter() = default;
  ~WavFileWriter() = default;
  WavFileWriter(const WavFileWriter&) = delete;
  WavFileWriter& operator=(const WavFileWriter&) = delete;

  // False (with a sentence in error()) when the target cannot be written.
  bool open(const std::filesystem::path& target, const WAVEFORMATEX& format);
  bool write(const void* data, size_t bytes);
  // Fixes the sizes in the header, flushes and renames over the target.
  bool commit();
  void abandon();

  // True from open() until commit() or abandon(), also after a failed write.
  bool isOpen() const { return bound_; }
  // The target is a device or FIFO written in place.
  bool direct() const { return file_.direct(); }
  ULONGLONG dataBytes() const { return dataBytes_; }
  const WAVEFORMATEX& format() const { return format_; }
  const std::string& error() const { return error_; }

 private:
  bool fail(std::string why);

  kv::AtomicFile file_;
  bool bound_ = false;
  WAVEFORMATEX format_;
  ULONGLONG dataBytes_ = 0;
  std::string error_;
};

// A WAV file read whole: its format and its samples. Reads the suite's
// 46-byte form and the common 44-byte form, skipping unknown chunks. Only a
// regular file is read, at most the largest size the format can describe
// (kMaxWavFileBytes).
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
