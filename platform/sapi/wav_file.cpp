#include "platform/sapi/wav_file.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <unistd.h>

namespace kv::sapi {
namespace {

void put16(std::vector<BYTE>& b, WORD v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
void put32(std::vector<BYTE>& b, DWORD v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void putTag(std::vector<BYTE>& b, const char* tag) { b.insert(b.end(), tag, tag + 4); }

WORD get16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD get32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

}  // namespace

std::vector<BYTE> wavHeader(const WAVEFORMATEX& f, DWORD dataBytes) {
  std::vector<BYTE> h;
  h.reserve(kWavHeaderSize);
  putTag(h, "RIFF");
  put32(h, static_cast<DWORD>(kWavHeaderSize - 8 + dataBytes));
  putTag(h, "WAVE");
  putTag(h, "fmt ");
  put32(h, 18);
  put16(h, f.wFormatTag);
  put16(h, f.nChannels);
  put32(h, f.nSamplesPerSec);
  put32(h, f.nAvgBytesPerSec);
  put16(h, f.nBlockAlign);
  put16(h, f.wBitsPerSample);
  put16(h, 0);
  putTag(h, "data");
  put32(h, dataBytes);
  return h;
}

WavFileWriter::~WavFileWriter() { abandon(); }

bool WavFileWriter::open(const std::filesystem::path& target, const WAVEFORMATEX& format) {
  abandon();
  target_ = target;
  format_ = format;
  dataBytes_ = 0;
  // A fresh name beside the target, created with the permissions any new
  // file of this user gets (mkstemp would make it private).
  const std::filesystem::path folder = target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path();
  static std::atomic<unsigned> counter{0};
  std::string tmpl;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmpl = folder / ("." + target.filename().string() + "." + std::to_string(getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)));
    fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error_ = "cannot create a file beside " + target.string() + ": " + std::strerror(errno);
    return false;
  }
  file_ = fdopen(fd, "wb");
  if (!file_) {
    ::close(fd);
    unlink(tmpl.c_str());
    error_ = std::strerror(errno);
    return false;
  }
  temp_ = tmpl;
  auto header = wavHeader(format_, 0);
  return std::fwrite(header.data(), 1, header.size(), file_) == header.size();
}

bool WavFileWriter::write(const void* data, size_t bytes) {
  if (!file_) return false;
  if (bytes == 0) return true;
  if (dataBytes_ + bytes > 0xFFFFFFFFull - kWavHeaderSize) {
    error_ = "WAV data beyond 4 GB";
    return false;
  }
  if (std::fwrite(data, 1, bytes, file_) != bytes) {
    error_ = std::strerror(errno);
    return false;
  }
  dataBytes_ += bytes;
  return true;
}

bool WavFileWriter::commit() {
  if (!file_) return false;
  auto header = wavHeader(format_, static_cast<DWORD>(dataBytes_));
  bool ok = std::fseek(file_, 0, SEEK_SET) == 0 &&
            std::fwrite(header.data(), 1, header.size(), file_) == header.size() &&
            std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
  ok = (std::fclose(file_) == 0) && ok;
  file_ = nullptr;
  std::error_code ec;
  if (ok) std::filesystem::rename(temp_, target_, ec);
  if (!ok || ec) {
    error_ = ec ? ec.message() : std::string(std::strerror(errno));
    std::filesystem::remove(temp_, ec);
    return false;
  }
  temp_.clear();
  return true;
}

void WavFileWriter::abandon() {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    temp_.clear();
  }
}

bool readWavFile(const std::filesystem::path& path, WavData& out, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(error, "cannot open " + path.string());
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return parseWav(bytes.data(), bytes.size(), out, error);
}

bool parseWav(const BYTE* bytes, size_t size, WavData& out, std::string* error) {
  if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) || std::memcmp(bytes + 8, "WAVE", 4))
    return fail(error, "not a RIFF WAVE file");
  bool haveFormat = false, haveData = false;
  size_t pos = 12;
  while (pos + 8 <= size && !haveData) {
    DWORD chunk = get32(&bytes[pos + 4]);
    size_t body = pos + 8;
    if (chunk > size - body) return fail(error, "chunk size beyond the end of the file");
    if (!std::memcmp(&bytes[pos], "fmt ", 4)) {
      if (chunk < 16) return fail(error, "format chunk too short");
      const BYTE* p = &bytes[body];
      out.format.wFormatTag = get16(p);
      out.format.nChannels = get16(p + 2);
      out.format.nSamplesPerSec = get32(p + 4);
      out.format.nAvgBytesPerSec = get32(p + 8);
      out.format.nBlockAlign = get16(p + 12);
      out.format.wBitsPerSample = get16(p + 14);
      out.format.cbSize = 0;
      haveFormat = true;
    } else if (!std::memcmp(&bytes[pos], "data", 4)) {
      out.samples.assign(bytes + body, bytes + body + chunk);
      haveData = true;
    }
    pos = body + chunk + (chunk & 1);
  }
  if (!haveFormat || !haveData) return fail(error, "missing format or data chunk");
  if (out.format.wFormatTag != WAVE_FORMAT_PCM || out.format.nChannels == 0 ||
      out.format.nBlockAlign == 0 || out.format.nSamplesPerSec == 0)
    return fail(error, "not a PCM format");
  return true;
}

}  // namespace kv::sapi
