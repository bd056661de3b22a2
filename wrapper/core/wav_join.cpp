#include "wrapper/core/wav_join.h"

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/atomic_file.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "platform/win32/codepage.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"
#include "wrapper/core/wav_queue.h"

namespace {

// The header the voices write: RIFF, WAVE, an 18-byte format chunk, data.
constexpr size_t kHeaderBytes = 46;
constexpr size_t kRiffSizeAt = 4;
constexpr size_t kDataTagAt = 38;
constexpr size_t kDataSizeAt = 42;
constexpr size_t kBlockBytes = 64000;

bool plausibleHeader(const std::array<char, kHeaderBytes>& h) {
  return std::string_view(h.data(), 4) == "RIFF" && std::string_view(h.data() + 8, 8) == "WAVEfmt " &&
         std::string_view(h.data() + kDataTagAt, 4) == "data";
}

}  // namespace

bool JoinWavParts(std::u16string_view file, int count) {
  const std::filesystem::path target = kv::win32::hostPath(file);
  kv::AtomicFile out;
  std::vector<std::u16string> used;
  std::vector<char> block(kBlockBytes);
  for (int n = 1; n <= count; ++n) {
    const std::u16string part = WavPartPath(file, n);
    std::ifstream in(kv::win32::hostPath(part), std::ios::binary);
    if (!in) continue;
    std::array<char, kHeaderBytes> header;
    if (!in.read(header.data(), header.size()) || !plausibleHeader(header)) {
      kv::diagnostic("talkcore", "a WAV part without its header is left out: " + kv::win32::toUtf8(part));
      continue;
    }
    if (!out.isOpen()) {
      if (!out.open(target)) {
        kv::diagnostic("talkcore", "cannot join the WAV parts: " + out.message());
        return false;
      }
      out.write(header.data(), header.size());
    }
    // At most the data the header counts, and what the file really holds.
    std::uint64_t left = kv::loadLe32(reinterpret_cast<const BYTE*>(header.data()) + kDataSizeAt);
    while (left > 0 && in) {
      in.read(block.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(left, block.size())));
      const auto got = static_cast<size_t>(in.gcount());
      if (got == 0) break;
      out.write(block.data(), got);
      left -= got;
    }
    used.push_back(part);
  }
  if (!out.isOpen()) {
    // Nothing to join: no stale file is left under the name.
    const std::u16string name(file);
    DeleteFileW(name.c_str());
    return true;
  }
  const std::uint64_t size = out.size();
  BYTE riff[4], data[4];
  kv::storeLe32(riff, static_cast<std::uint32_t>(size - 8));
  kv::storeLe32(data, static_cast<std::uint32_t>(size - kHeaderBytes));
  if (!out.writeAt(kRiffSizeAt, riff, 4) || !out.writeAt(kDataSizeAt, data, 4) || !out.commit()) {
    kv::diagnostic("talkcore", "cannot join the WAV parts: " + out.message());
    return false;
  }
  for (const std::u16string& part : used) DeleteFileW(part.c_str());
  return true;
}
