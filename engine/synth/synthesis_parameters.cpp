/*
 * Turns the bytes of an mp.bin file into the two parameter sets of a voice. LoadModelParameterFile
 * reads at most two sets' worth of bytes and passes them to ParseModelParameters. That function
 * checks the value count, fills each set through FillSet, and checks that the two sets agree on
 * rate and frame period. It writes the caller's sets only once every check has passed, so a
 * refused file leaves them as they were.
 */
#include "engine/synth/synthesis_parameters.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/data/data_file.h"
#include "engine/synth/hsmm_error.h"
#include "platform/base/byte_io.h"

namespace {

// Twelve little-endian doubles make one set, in the order FillSet reads them.
constexpr std::size_t kSetSize = 12;
constexpr double kMaxRate = 1000000.0;

// Value `index` of the file; the caller has checked that it is there.
double LeDouble(std::string_view bytes, std::size_t index) { return kv::loadLeDouble(bytes.data() + index * 8); }

bool FillSet(std::string_view bytes, std::size_t first, SynthesisParameters& set) {
  const double rate = LeDouble(bytes, first + 0);
  const double period = LeDouble(bytes, first + 1);
  // Checked as doubles, before truncating, so that no value out of the int
  // range is ever converted.
  if (!(rate >= 1 && rate <= kMaxRate) || !(period >= 1 && std::trunc(period) <= std::trunc(rate))) {
    HsmmError(1, "LoadModelParameters: rate %g or frame period %g is out of range.\n", rate, period);
    return false;
  }
  // Both values are truncated, not rounded. A rate of 16000.7 and a period of 80.5 pass the check
  // and are stored as 16000 and 80. A NaN fails every comparison in the check and is refused.
  set.rate = static_cast<int>(rate);
  set.framePeriod = static_cast<int>(period);
  set.durationRho = LeDouble(bytes, first + 2);
  set.alpha = LeDouble(bytes, first + 3);
  set.f0Scale = LeDouble(bytes, first + 4);
  set.f0Offset = LeDouble(bytes, first + 5);
  set.voicingThreshold = LeDouble(bytes, first + 6);
  set.postfilterBeta = LeDouble(bytes, first + 7);
  set.length = LeDouble(bytes, first + 8);
  // The negated form also catches NaN, so a negative or NaN length becomes 0.
  if (!(set.length > 0)) set.length = 0;
  set.gain = LeDouble(bytes, first + 9);
  // Only an exact 1.0 sets a flag; 0.999 or 2.0 both give 0.
  set.stateAlignment = LeDouble(bytes, first + 10) == 1.0 ? 1 : 0;
  set.phoneAlignment = LeDouble(bytes, first + 11) == 1.0 ? 1 : 0;
  return true;
}

}  // namespace

bool ParseModelParameters(std::string_view bytes, SynthesisParameters& working, SynthesisParameters& second) {
  // Integer division drops a partial trailing value, so 97 bytes count as 12 values.
  const std::size_t count = bytes.size() / 8;
  if (count != kSetSize && count != 2 * kSetSize) {
    HsmmError(1, "LoadModelParameters: mp.bin holds %zu values, not 12 or 24.\n", count);
    return false;
  }
  // The sets are built in locals so that a failure in the second set cannot leave working
  // half-written.
  SynthesisParameters first;
  SynthesisParameters other;
  if (!FillSet(bytes, 0, first)) return false;
  if (count == 2 * kSetSize) {
    if (!FillSet(bytes, kSetSize, other)) return false;
    // Both sets must share one sampling geometry. A second set with rate 22050 against 16000 is
    // refused even though each set is valid alone.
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
  // Two sets are the most a file holds; a longer one is refused unread.
  std::string bytes;
  // The cap is 24 values of 8 bytes, 192 bytes.
  if (ReadDataFile(path, 2 * kSetSize * 8, bytes)) return false;
  return ParseModelParameters(bytes, working, second);
}
