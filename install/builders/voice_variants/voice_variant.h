// A voice's own model parameters (mp.bin) made from a model's: the same
// rate, frame period and generation settings, with the voice's pitch and
// all-pass constant, so that several voices share one model's files and
// still sound apart. Used by build_voice_variant at installation.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/synth/synthesis_parameters.h"

struct VoiceVariant {
  double f0Scale = 1;           // multiplies the model's F0 scale
  double f0Offset = 0;          // Hz added to the model's F0 offset
  std::optional<double> alpha;  // the working set's all-pass constant
  double alphaShift = 0;        // added to the model's constant (without `alpha`)
};

// Applies `variant` to both parameter sets. The second set keeps its
// distance from the working set, so a model whose spelled-letter set differs
// keeps that difference. False (with the reason in `error`) when a value is
// not finite, the F0 scale is not above 0, or an all-pass constant leaves
// the open interval (0, 1) where the vocoder's filter is stable.
bool ApplyVoiceVariant(const VoiceVariant& variant, SynthesisParameters& working, SynthesisParameters& second,
                       std::string* error);

// Reads the model's mp.bin, applies the variant and writes `out` (replaced
// atomically), with as many sets as the model's file holds.
bool WriteVoiceVariant(const std::filesystem::path& from, const VoiceVariant& variant, const std::filesystem::path& out,
                       std::string* error);
