// Test fixtures for the converter: WAV files built field by field (with the
// header faults the tests need), file helpers, and the signal-to-noise ratio.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/diagnostics.h"

namespace tonelink::testing {

// A chunk other than "fmt " and "data": its four-letter name and its body
// (an odd size gets its pad byte).
struct Chunk {
  std::string id;
  std::vector<std::uint8_t> body;
};

struct WavSpec {
  std::uint16_t formatTag = 1;
  std::uint16_t channels = 1;
  std::uint32_t sampleRate = 8000;
  std::uint16_t blockAlign = 2;
  std::uint16_t bitsPerSample = 16;
  bool extendedFormat = false;                           // an 18-byte format chunk (46-byte header)
  std::vector<std::uint8_t> data = {};                   // the sample bytes
  std::optional<std::uint32_t> dataSize = std::nullopt;  // when not data.size()
  std::vector<Chunk> beforeFormat = {};                  // chunks between "WAVE" and "fmt "
  std::vector<Chunk> beforeData = {};                    // chunks between "fmt " and "data"
};

std::vector<std::uint8_t> wavBytes(const WavSpec& spec);

std::vector<std::uint8_t> pcm16(const std::vector<int>& samples);
std::vector<std::uint8_t> pcm8(const std::vector<int>& samples);

// What the library tells through the diagnostics channel while this lives,
// each message as one line ending in "\n".
class TonelinkMessages {
 public:
  TonelinkMessages();
  ~TonelinkMessages();
  TonelinkMessages(const TonelinkMessages&) = delete;
  TonelinkMessages& operator=(const TonelinkMessages&) = delete;
  // The messages so far; then forgets them.
  std::string take();

 private:
  kv::DiagnosticSink old_;
  std::mutex lock_;
  std::string text_;
};

// A fresh folder for one test, inside the test process's machine root.
std::filesystem::path testFolder();

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readFile(const std::filesystem::path& path);
// Names in a folder, to show that a failure leaves no file behind.
std::vector<std::string> folderEntries(const std::filesystem::path& folder);

// The samples of a 16-bit or 8-bit mono PCM WAV file (8-bit scaled to 16),
// found by walking its chunks; empty when the file is not one.
std::vector<int> readPcmWav(const std::filesystem::path& path, std::uint32_t* rate = nullptr);

// 10 log10 of the reference's energy over the energy of the difference, over
// the common length.
double snrDb(const std::vector<double>& reference, const std::vector<double>& test);
double snrDb(const std::vector<int>& reference, const std::vector<int>& test);

// The signal through a DC-blocking filter (y[n] = x[n] - x[n-1] + 0.995 y[n-1],
// a cut-off near 6 Hz at 8 kHz): removes a slowly wandering offset and leaves
// every audible frequency.
std::vector<double> dcBlocked(const std::vector<int>& samples);

// True when `program` is found on PATH.
bool haveProgram(const std::string& program);
// Runs a shell command; true when it exits with 0.
bool run(const std::string& command);

}  // namespace tonelink::testing
