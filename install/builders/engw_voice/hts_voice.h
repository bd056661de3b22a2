// Reader of an HTS voice file (".htsvoice", format version 1.0): a text
// header of sections and "KEY:value" lines, then "[DATA]" with the trees as
// text and the pdfs as little-endian binary. Used by the English voice
// converter; it reads the two-stream (mel-cepstrum and multi-space log F0)
// voices that Festival's HTS voices are.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "engine/synth/decision_tree.h"
#include "engine/synth/hsmm_model.h"

struct HtsVoice {
  int rate = 0;         // Hz
  int framePeriod = 0;  // samples
  int stateCount = 0;
  double alpha = 0;     // all-pass constant of the mel-cepstrum
  int mcepStatic = 0;   // static mel-cepstral coefficients (order + 1)
  int windowCount = 0;  // of both streams
  std::string labelFormat;
  // The trees, read with the engine's own tree reader, and the pdfs in the
  // engine's in-memory layout: mel-cepstrum records of mcepStatic x windows
  // means then variances; log-F0 records of one stream per window, each with
  // the pdf's voiced weight.
  TreeSet trees;
  ModelSet model;
  std::map<std::string, std::string> header;  // every "KEY:value" line
};

// Parses a whole voice file. Refuses, with the reason in `error`: a missing
// or malformed header key, data positions outside the file, streams other
// than MCP + MSD LF0, windows other than the static, delta (-0.5 0 0.5) and
// delta-delta (1 -2 1) ones, pdf blocks whose sizes disagree with their
// counts, and trees the engine's reader refuses.
bool ParseHtsVoice(std::string_view bytes, HtsVoice& out, std::string* error);
bool ReadHtsVoice(const std::filesystem::path& file, HtsVoice& out, std::string* error);
