#include "engine/synth/synthesis_parameters.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include "engine/synth/hsmm_error.h"

namespace {

constexpr std::size_t kSetSize = 12;
constexpr double kMaxRate = 1000000.0;

double LeDouble(std::string_view bytes, std::size_t index) {
  std::uint64_t v = 0;
  for (int k = 7; k >= 0; --k) v = (v << 8) | static_cast<BYTE>(bytes[index * 8 + k]);
  return std::bit_cast<double>(v);
}

bool FillSet(std::string_view bytes, std::size_t first, SynthesisParameters& set) {
  const double rate = LeDouble(bytes, first + 0);
  const double period = LeDouble(bytes, first + 1);
  // Checked as doubles, before truncating, so that no value out of the int
  // range is ever converted.
  if (!(rate >= 1 && rate <= kMaxRate) || !(period >= 1 && std::trunc(period) <= std::trunc(rate))) {
    HsmmError(1, "LoadModelParameters: rate %g or frame period %g is out of range.\n", rate, period);
    return false;
  }
  set.rate = static_cast<int>(rate);
  set.framePeriod = static_cast<int>(period);
  set.durationRho = LeDouble(bytes, first + 2);
  set.alpha = LeDouble(bytes, first + 3);
  set.f0Scale = LeDouble(bytes, first + 4);
  set.f0Offset = LeDouble(bytes, first + 5);
  set.voicingThreshold = LeDouble(bytes, first + 6);
  set.postfilterBeta = LeDouble(bytes, first + 7);
  set.length = LeDouble(bytes, first + 8);
  if (!(set.length > 0)) set.length = 0;
  set.gain = LeDouble(bytes, first + 9);
  set.stateAlignment = LeDouble(bytes, first + 10) == 1.0 ? 1 : 0;
  set.phoneAlignment = LeDouble(bytes, first + 11) == 1.0 ? 1 : 0;
  return true;
}

}  // namespace

bool ParseModelParameters(std::string_view bytes, SynthesisParameters& working, SynthesisParameters& second) {
  const std::size_t count = bytes.size() / 8;
  if (count != kSetSize && count != 2 * kSetSize) {
    HsmmError(1, "LoadModelParameters: mp.bin holds %zu values, not 12 or 24.\n", count);
    return false;
  }
  SynthesisParameters first;
  SynthesisParameters other;
  if (!FillSet(bytes, 0, first)) return false;
  if (count == 2 * kSetSize) {
    if (!FillSet(bytes, kSetSize, other)) return false;
    if (other.rate != first.rate || other.framePeriod != first.framePeriod) {
      HsmmError(1, "LoadModelParameters: the second parameter set has another rate or frame period.\n");
      return false;
    }
  } else {
    other = first;
  }
  working = first;
  second = other;
  return true;
}

bool LoadModelParameterFile(const std::filesystem::path& path, SynthesisParameters& working,
                            SynthesisParameters& second) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    std::fflush(stdout);
    std::fprintf(stderr, "File: %s can not opened!\n", path.string().c_str());
    return false;
  }
  // One value more than two sets is enough to tell a file too long.
  std::string bytes(2 * kSetSize * 8 + 8, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(file.gcount()));
  if (file.bad()) {
    std::fprintf(stderr, "File: %s can not be read!\n", path.string().c_str());
    return false;
  }
  return ParseModelParameters(bytes, working, second);
}
