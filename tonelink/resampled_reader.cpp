#include "tonelink/resampled_reader.h"

namespace tonelink {
namespace {
constexpr std::uint64_t kOutputRate = 8000;
}

ReadResampledSample::ReadResampledSample(InputFile& file, std::uint16_t bytesPerSample, std::uint32_t inputRate,
                                         std::uint32_t dataSize)
    : file_(file), bytesPerSample_(bytesPerSample), inputRate_(inputRate), samplesLeft_(dataSize / bytesPerSample) {}

std::optional<int> ReadResampledSample::readInput() {
  if (lookahead_) {
    auto s = lookahead_;
    lookahead_.reset();
    return s;
  }
  if (samplesLeft_ == 0) return std::nullopt;
  --samplesLeft_;
  if (bytesPerSample_ == 1) {
    std::uint8_t v = 0;
    if (!file_.readByte(v)) {
      failed_ = true;
      return std::nullopt;
    }
    return v;
  }
  std::uint16_t v = 0;
  if (!file_.readU16(v)) {
    failed_ = true;
    return std::nullopt;
  }
  return static_cast<std::int16_t>(v);
}

std::optional<int> ReadResampledSample::operator()() {
  const std::uint64_t rate = inputRate_;
  for (;;) {
    const auto s1 = readInput();
    if (!s1) return std::nullopt;
    const std::uint64_t phase = phase_;
    phase_ = (phase_ + kOutputRate) % rate;
    if (phase == 0) return s1;
    // The next output instant lies before the next input sample: interpolate
    // between this sample and the next, at (1 - f) / r of the way. In units
    // of 1/inputRate: ((f + r - 1) * s1 + (1 - f) * s2) / r.
    if (phase + kOutputRate > rate) {
      lookahead_ = readInput();
      if (!lookahead_) return std::nullopt;
      const auto w1 = static_cast<std::int64_t>(phase + kOutputRate - rate);
      const auto w2 = static_cast<std::int64_t>(rate - phase);
      return static_cast<int>((w1 * *s1 + w2 * *lookahead_) / static_cast<std::int64_t>(kOutputRate));
    }
  }
}

}  // namespace tonelink
