// Converts an HTS voice (hts_voice.h) into the engine's English model folder
// ENGW: trees relabelled onto the engine's English labels, mel-cepstra
// refitted for the engine's rate, order and all-pass constant, pdfs written
// big-endian with the engine's writers, and mp.bin. Used by build_engw_voice.
#pragma once

#include <filesystem>
#include <string>

#include "engine/synth/synthesis_parameters.h"
#include "install/builders/engw_voice/hts_voice.h"
#include "install/builders/engw_voice/tree_rewrite.h"

struct EngwTarget {
  int rate = 16000;
  int order = 24;
  double alpha = 0.42;
  int gridPoints = 2048;
};

struct EngwFigures {
  TreeRewriteFigures trees[3];  // by TreeKind
  std::size_t mcepPdfs = 0;
  double meanDistanceDb = 0;  // source against refit, over the static means
  double maxDistanceDb = 0;
};

// The parameter set written to mp.bin for `target` and a source frame of
// `framePeriodSeconds`.
SynthesisParameters EngwParameters(const EngwTarget& target, double framePeriodSeconds);

// Builds the model in memory: trees, pdfs and figures. False with the reason
// when the source's frame period is no whole number of target samples, its
// band is narrower than the target's, or a tree cannot be rewritten.
bool ConvertHtsVoice(const HtsVoice& source, const EngwTarget& target, TreeSet& trees, ModelSet& model,
                     EngwFigures& figures, std::string* error);

// Converts and writes the six model files and mp.bin into `folder`.
bool WriteEngwFolder(const HtsVoice& source, const EngwTarget& target, const std::filesystem::path& folder,
                     EngwFigures& figures, std::string* error);
