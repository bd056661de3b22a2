/*
 * Writes and reads WAV files. WavFileWriter is used as open, then any number of write calls, then
 * commit or abandon. open starts a kv::AtomicFile and writes a provisional header; write appends
 * samples and counts them in dataBytes_; commit rewrites the header with the real sizes (unless
 * the target is direct) and commits the file. fail keeps the first error and abandons the file, so
 * each later write and commit returns false. readWavFile loads the whole file, capped at
 * kMaxWavFileBytes, and hands it to parseWav, which walks the chunks up to the data chunk and then
 * checks for PCM.
 */
#include "platform/sapi/wav_file.h"

#include <cstring>

#include "platform/base/byte_io.h"
#include "platform/win32/file_read.h"

namespace kv::sapi {
namespace {

// The sizes a header carries when they cannot be known (a stream written in
// place): the largest a RIFF file can hold.
constexpr DWORD kUnknownRiffSize = 0xFFFFFFFF;
// The RIFF size counts the 38 header bytes after its own field plus the data, so the data size is
// 0xFFFFFFFF - 38 = 0xFFFFFFD9.
constexpr DWORD kUnknownDataSize = kUnknownRiffSize - (kWavHeaderSize - 8);

// Stores the reason only when the caller asked for one; always returns false so callers can
// `return fail(...)`.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Field sizes total 4+4+4+4+4+18+4+4 = 46. The 18-byte fmt chunk holds the 16 PCM bytes plus a
// cbSize that is always written as 0, whatever f.cbSize holds.
std::vector<BYTE> header(const WAVEFORMATEX& f, DWORD riffSize, DWORD dataBytes) {
  std::vector<BYTE> h;
  h.reserve(kWavHeaderSize);
  kv::ByteWriter out(h);
  out.bytes("RIFF");
  out.le32(riffSize);
  out.bytes("WAVE");
  out.bytes("fmt ");
  out.le32(18);
  out.le16(f.wFormatTag);
  out.le16(f.nChannels);
  out.le32(f.nSamplesPerSec);
  out.le32(f.nAvgBytesPerSec);
  out.le16(f.nBlockAlign);
  out.le16(f.wBitsPerSample);
  out.le16(0);
  out.bytes("data");
  out.le32(dataBytes);
  return h;
}

}  // namespace

std::vector<BYTE> wavHeader(const WAVEFORMATEX& f, DWORD dataBytes) {
  // RIFF size = 38 + dataBytes; 1000 data bytes give 1038. The DWORD sum cannot wrap for a
  // writer's data, because write() stops dataBytes_ at 0xFFFFFFFF - 46.
  return header(f, static_cast<DWORD>(kWavHeaderSize - 8 + dataBytes), dataBytes);
}

bool WavFileWriter::fail(std::string why) {
  // Only the first reason is kept, so a later failure cannot hide the one that started it.
  if (error_.empty()) error_ = std::move(why);
  // What was written is of no use: the temporary file goes at once, so a
  // full disk gets its space back before the stream is closed.
  file_.abandon();
  return false;
}

bool WavFileWriter::open(const std::filesystem::path& target, const WAVEFORMATEX& format) {
  // Any file still open from a previous call is dropped without committing.
  abandon();
  error_.clear();
  format_ = format;
  dataBytes_ = 0;
  if (!file_.open(target)) {
    error_ = "cannot write " + file_.message();
    return false;
  }
  // bound_ becomes true before the header write, so a failed header leaves isOpen() true with
  // error() set, and commit() then returns false.
  bound_ = true;
  // A direct target cannot be rewound, so it gets the final "unknown length" sizes now; a regular
  // file gets zero sizes, which commit() replaces.
  const auto h = file_.direct() ? header(format_, kUnknownRiffSize, kUnknownDataSize) : wavHeader(format_, 0);
  return file_.write(h.data(), h.size()) || fail(file_.message());
}

bool WavFileWriter::write(const void* data, size_t bytes) {
  // Writes before open(), after commit() or after any failure are refused.
  if (!bound_ || !error_.empty()) return false;
  if (bytes == 0) return true;
  // For example, with 0xFFFFFF00 bytes already written, a 0x100-byte write is refused and the file
  // is abandoned.
  if (dataBytes_ + bytes > 0xFFFFFFFFull - kWavHeaderSize) return fail("WAV data beyond 4 GB");
  if (!file_.write(data, bytes)) return fail(file_.message());
  dataBytes_ += bytes;
  return true;
}

bool WavFileWriter::commit() {
  if (!bound_) return false;
  // Cleared before the error check, so a second commit() returns false instead of committing
  // again.
  bound_ = false;
  if (!error_.empty()) return false;
  if (!file_.direct()) {
    const auto h = wavHeader(format_, static_cast<DWORD>(dataBytes_));
    if (!file_.writeAt(0, h.data(), h.size())) return fail(file_.message());
  }
  // A failure here only records the message; it does not go through fail().
  if (!file_.commit()) {
    error_ = file_.message();
    return false;
  }
  return true;
}

void WavFileWriter::abandon() {
  bound_ = false;
  file_.abandon();
}

bool readWavFile(const std::filesystem::path& path, WavData& out, std::string* error) {
  std::string file;
  if (kv::win32::ReadError failure = kv::win32::readWholeFile(path, file, kMaxWavFileBytes))
    return fail(error, "cannot read " + path.string() + ": " + failure.reason);
  return parseWav(reinterpret_cast<const BYTE*>(file.data()), file.size(), out, error);
}

bool parseWav(const BYTE* bytes, size_t size, WavData& out, std::string* error) {
  // A null image is reported like a file with the wrong magic.
  if (!bytes) return fail(error, "not a RIFF WAVE file");
  kv::ByteReader in(bytes, size);
  // The RIFF size field is skipped and never checked against `size`; only the per-chunk sizes are.
  if (in.view(4) != "RIFF" || !in.skip(4) || in.view(4) != "WAVE") return fail(error, "not a RIFF WAVE file");
  bool haveFormat = false, haveData = false;
  // Each chunk needs 8 header bytes. The loop ends at the data chunk, so a fmt chunk placed after
  // the data chunk is never seen and the file fails as missing its format.
  while (in.remaining() >= 8 && !haveData) {
    const std::string_view tag = in.view(4);
    const DWORD chunk = in.le32();
    // Rejects a chunk that claims more bytes than the image has left, before anything reads its
    // body.
    if (chunk > in.remaining()) return fail(error, "chunk size beyond the end of the file");
    kv::ByteReader body(in.current(), chunk);
    if (tag == "fmt ") {
      // Only the first 16 bytes are read: cbSize and any extension bytes of a longer fmt chunk are
      // ignored, and cbSize is set to 0.
      if (chunk < 16) return fail(error, "format chunk too short");
      out.format.wFormatTag = body.le16();
      out.format.nChannels = body.le16();
      out.format.nSamplesPerSec = body.le32();
      out.format.nAvgBytesPerSec = body.le32();
      out.format.nBlockAlign = body.le16();
      out.format.wBitsPerSample = body.le16();
      out.format.cbSize = 0;
      haveFormat = true;
    } else if (tag == "data") {
      // The samples are copied out, so `bytes` need not outlive `out`.
      out.samples.assign(in.current(), in.current() + chunk);
      haveData = true;
    }
    // A chunk of odd size is followed by a pad byte (absent at the very end).
    in.skip(chunk);
    if ((chunk & 1) && in.remaining() > 0) in.skip(1);
  }
  if (!haveFormat || !haveData) return fail(error, "missing format or data chunk");
  // Zero channels, block alignment or rate are refused here along with any non-PCM tag.
  if (out.format.wFormatTag != WAVE_FORMAT_PCM || out.format.nChannels == 0 || out.format.nBlockAlign == 0 ||
      out.format.nSamplesPerSec == 0)
    return fail(error, "not a PCM format");
  return true;
}

}  // namespace kv::sapi
