/*
 * Builds WAV byte images field by field from a WavSpec, writes them into a fresh folder for each
 * test, reads files back, and decodes a PCM WAV into samples by walking its chunks. The
 * little-endian put and get helpers are shared by the writer and the reader. Signals are compared
 * by SNR, optionally after a DC-blocking filter. TonelinkMessages swaps the process-wide
 * diagnostic sink in its constructor and restores the previous one in its destructor, so its
 * lifetime bounds the capture.
 */
#include "tonelink/tests/wav_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/testing/child_process.h"
#include "platform/win32/file_read.h"

namespace tonelink::testing {
namespace {

// Little-endian, low byte first; only the low 16 bits of v survive, so 0x1234 becomes 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (; *tag; ++tag) out.push_back(static_cast<std::uint8_t>(*tag));
}

std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to uint32 before the shift by 24, so a byte of 0x80 or more cannot
  // overflow a signed int.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

std::uint16_t get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

void putChunks(std::vector<std::uint8_t>& out, const std::vector<Chunk>& chunks) {
  for (const auto& chunk : chunks) {
    putTag(out, chunk.id.c_str());
    put32(out, static_cast<std::uint32_t>(chunk.body.size()));
    out.insert(out.end(), chunk.body.begin(), chunk.body.end());
    // The size field keeps the unpadded length; only the layout gets the pad byte.
    if (chunk.body.size() % 2) out.push_back(0);
  }
}

}  // namespace

TonelinkMessages::TonelinkMessages() {
  // The lambda captures this, so the destructor must restore the old sink before the object goes
  // away.
  old_ = kv::setDiagnosticSink([this](std::string_view component, std::string_view message) {
    if (component != "tonelink") return;
    std::lock_guard guard(lock_);
    text_ += std::string(message) + "\n";
  });
}

TonelinkMessages::~TonelinkMessages() { kv::setDiagnosticSink(std::move(old_)); }

std::string TonelinkMessages::take() {
  std::lock_guard guard(lock_);
  return std::exchange(text_, {});
}

std::vector<std::uint8_t> wavBytes(const WavSpec& spec) {
  const std::uint32_t formatSize = spec.extendedFormat ? 18 : 16;
  // A dataSize that differs from data.size() lets a test declare more or fewer sample bytes than
  // follow.
  const auto dataSize = spec.dataSize.value_or(static_cast<std::uint32_t>(spec.data.size()));
  std::vector<std::uint8_t> out;
  putTag(out, "RIFF");
  put32(out, 0);  // set below
  putTag(out, "WAVE");
  putChunks(out, spec.beforeFormat);
  putTag(out, "fmt ");
  put32(out, formatSize);
  put16(out, spec.formatTag);
  put16(out, spec.channels);
  put32(out, spec.sampleRate);
  // Byte rate is rate times block align: 8000 * 2 = 16000.
  put32(out, spec.sampleRate * spec.blockAlign);
  put16(out, spec.blockAlign);
  put16(out, spec.bitsPerSample);
  if (spec.extendedFormat) put16(out, 0);
  putChunks(out, spec.beforeData);
  putTag(out, "data");
  put32(out, dataSize);
  // Counts everything after the 8-byte RIFF header plus the declared data size. For a plain
  // 44-byte header and 1000 data bytes this is 36 + 1000 = 1036.
  const std::uint32_t riffSize = static_cast<std::uint32_t>(out.size()) - 8 + dataSize;
  // Patches the zero placeholder written at offset 4.
  for (int i = 0; i < 4; ++i) out[4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(riffSize >> (8 * i));
  out.insert(out.end(), spec.data.begin(), spec.data.end());
  return out;
}

std::vector<std::uint8_t> pcm16(const std::vector<int>& samples) {
  std::vector<std::uint8_t> out;
  // Negative samples wrap to 16-bit two's complement, so -1 becomes FF FF.
  for (int s : samples) put16(out, static_cast<std::uint16_t>(s));
  return out;
}

std::vector<std::uint8_t> pcm8(const std::vector<int>& samples) {
  std::vector<std::uint8_t> out;
  // Values pass through unchanged, so callers give unsigned 8-bit samples, with 128 as silence.
  for (int s : samples) out.push_back(static_cast<std::uint8_t>(s));
  return out;
}

std::filesystem::path testFolder() {
  // Keeps folder names distinct even when one test asks twice.
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  // Keeps a slash in a test name from adding a directory level.
  std::replace(name.begin(), name.end(), '/', '_');
  auto folder = std::filesystem::path(kvtest::machineRoot()) / "tonelink" / (name + "-" + std::to_string(counter++));
  std::filesystem::create_directories(folder);
  return folder;
}

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

std::vector<std::uint8_t> readFile(const std::filesystem::path& path) {
  std::string bytes;
  if (kv::win32::readWholeFile(path, bytes, std::size_t{1} << 32)) return {};
  return {bytes.begin(), bytes.end()};
}

std::vector<std::string> folderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Sorted, so the result does not depend on directory order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<int> readPcmWav(const std::filesystem::path& path, std::uint32_t* rate) {
  const auto b = readFile(path);
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
    return {};
  std::uint16_t width = 0;
  for (std::size_t at = 12; at + 8 <= b.size();) {
    const std::string id(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + 4));
    const std::uint32_t size = get32(b, at + 4);
    const std::size_t body = at + 8;
    if (id == "fmt " && body + 16 <= b.size()) {
      // Offset 2 of the format body is the channel count, so only mono passes. The format tag is
      // not checked here.
      if (get16(b, body + 2) != 1) return {};
      if (rate) *rate = get32(b, body + 4);
      // Width is the block align at offset 12, not the bits per sample.
      width = get16(b, body + 12);
    } else if (id == "data" && width != 0) {
      // Clamps a declared size that runs past the end of the file.
      const std::size_t end = std::min<std::size_t>(b.size(), body + size);
      std::vector<int> samples;
      for (std::size_t i = body; i + width <= end; i += width)
        samples.push_back(width == 1 ? (b[i] - 128) * 256 : static_cast<std::int16_t>(get16(b, i)));
      return samples;
    }
    at = body + size + (size & 1);
  }
  return {};
}

double snrDb(const std::vector<double>& reference, const std::vector<double>& test) {
  const std::size_t n = std::min(reference.size(), test.size());
  double signal = 0, noise = 0;
  for (std::size_t i = 0; i < n; ++i) {
    signal += reference[i] * reference[i];
    const double d = reference[i] - test[i];
    noise += d * d;
  }
  // Equal or empty inputs give 1000 rather than dividing by zero. Signal energy 100 times the
  // noise gives 20 dB.
  return noise == 0 ? 1000.0 : 10.0 * std::log10(signal / noise);
}

double snrDb(const std::vector<int>& reference, const std::vector<int>& test) {
  return snrDb(std::vector<double>(reference.begin(), reference.end()), std::vector<double>(test.begin(), test.end()));
}

std::vector<double> dcBlocked(const std::vector<int>& samples) {
  std::vector<double> out;
  out.reserve(samples.size());
  double previousIn = 0, previousOut = 0;
  for (int s : samples) {
    // A constant input of 100 gives 100, then 99.5, then decays toward 0.
    previousOut = s - previousIn + 0.995 * previousOut;
    previousIn = s;
    out.push_back(previousOut);
  }
  return out;
}

bool haveProgram(const std::string& program) {
  // Uses the POSIX shell's command -v, with the name passed unquoted.
  return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

}  // namespace tonelink::testing
