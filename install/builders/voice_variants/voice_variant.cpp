/*
 * Derives a voice's model parameter file from a model's. WriteVoiceVariant reads and size-checks
 * the source file, and ParseModelParameters splits it into a working set and a second set.
 * ApplyVoiceVariant shifts the pitch and all-pass constant in both sets, and WriteModelParameters
 * writes one or two sets back, depending on the source length. ApplyVoiceVariant works on copies
 * and writes them back only once both pass the checks, so a failure leaves the caller's sets
 * untouched.
 */
#include "install/builders/voice_variants/voice_variant.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/synth/model_writer.h"

namespace {

// More than two sets' worth of bytes is refused by the parser anyway; this
// only stops a wrong path from being read whole.
constexpr std::uintmax_t kMaxParameterFile = 4096;
// The byte length of one parameter set; a two-set file is 192 bytes.
constexpr std::size_t kSetBytes = 12 * 8;

// Stores the reason only when the caller gave somewhere to put it, then yields false, so each
// failure is a single return.
bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// NaN fails the finiteness test, and 0 and 1 themselves are rejected.
bool StableAlpha(double alpha) { return std::isfinite(alpha) && alpha > 0 && alpha < 1; }

}  // namespace

bool ApplyVoiceVariant(const VoiceVariant& variant, SynthesisParameters& working, SynthesisParameters& second,
                       std::string* error) {
  if (!std::isfinite(variant.f0Scale) || !(variant.f0Scale > 0))
    return Fail(error, "the F0 scale must be a number above 0");
  if (!std::isfinite(variant.f0Offset)) return Fail(error, "the F0 offset must be a number");
  if (variant.alpha && !std::isfinite(*variant.alpha)) return Fail(error, "the all-pass constant must be a number");
  if (!std::isfinite(variant.alphaShift)) return Fail(error, "the all-pass shift must be a number");

  // An explicit alpha becomes the shift that brings the working set there, and the same shift goes
  // to the second set, so their difference survives: working 0.42, second 0.45 and alpha 0.5 give
  // shift 0.08, then 0.5 and 0.53.
  const double shift = variant.alpha ? *variant.alpha - working.alpha : variant.alphaShift;
  SynthesisParameters sets[2] = {working, second};
  for (SynthesisParameters& set : sets) {
    set.alpha += shift;
    set.f0Scale *= variant.f0Scale;
    set.f0Offset += variant.f0Offset;
    if (!StableAlpha(set.alpha))
      return Fail(error, "the all-pass constant would be " + std::to_string(set.alpha) + ", outside (0, 1)");
    if (!std::isfinite(set.f0Scale) || !(set.f0Scale > 0) || !std::isfinite(set.f0Offset))
      return Fail(error, "the model's F0 scale or offset is not usable");
  }
  // Reached only when both copies passed, so the two sets change together or not at all.
  working = sets[0];
  second = sets[1];
  return true;
}

bool WriteVoiceVariant(const std::filesystem::path& from, const VoiceVariant& variant, const std::filesystem::path& out,
                       std::string* error) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(from, ec);
  if (ec) return Fail(error, "cannot read " + from.string() + ": " + ec.message());
  if (size > kMaxParameterFile) return Fail(error, from.string() + " is too large for model parameters");
  std::ifstream in(from, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A stream that never opened yields no bytes, so this reports the read as failing rather than
  // leaving it to the parser.
  if (!in.is_open() || in.bad()) return Fail(error, "cannot read " + from.string());

  SynthesisParameters working, second;
  if (!ParseModelParameters(bytes, working, second))
    return Fail(error, from.string() + " holds no valid model parameters");
  if (!ApplyVoiceVariant(variant, working, second, error)) return false;
  // The length is rounded down to whole 8-byte values: 192 to 199 bytes count as two sets, while
  // 96 or 97 write only the working set.
  const bool twoSets = bytes.size() / 8 * 8 == 2 * kSetBytes;
  if (!WriteModelParameters(out, working, twoSets ? &second : nullptr))
    return Fail(error, "cannot write " + out.string());
  return true;
}
