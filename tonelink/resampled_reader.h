// Delivers the samples of a WAV data chunk at 8000 samples per second: every
// input sample that falls on an output instant is passed through, and an
// output instant between two input samples gets their linear interpolation.
// Positions are kept as exact fractions of the input rate, so an integer
// ratio (16000 -> 8000) keeps exactly every second sample.
#pragma once

#include <cstdint>
#include <optional>

#include "tonelink/input_file.h"

namespace tonelink {

class ReadResampledSample {
 public:
  // `file` is positioned at the first sample; the reader never reads more
  // than `dataSize` bytes. `inputRate` is at least 8000.
  ReadResampledSample(InputFile& file, std::uint16_t bytesPerSample, std::uint32_t inputRate, std::uint32_t dataSize);

  // The next output sample in the input's own width (0..255 unsigned for
  // 8-bit, signed for 16-bit), or nothing at the end of the data.
  std::optional<int> operator()();

  // True when the data ended early because a read failed (the file shrank or
  // could not be read), not because its samples were used up.
  bool failed() const { return failed_; }

 private:
  std::optional<int> readInput();

  InputFile& file_;
  std::uint16_t bytesPerSample_;
  std::uint32_t inputRate_;
  std::uint64_t samplesLeft_;
  // Output time of the current input sample, as (k * 8000) mod inputRate:
  // the fraction f of the output clock is phase_ / inputRate_.
  std::uint64_t phase_ = 0;
  std::optional<int> lookahead_;
  bool failed_ = false;
};

}  // namespace tonelink
