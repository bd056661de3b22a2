// From the chosen states of one chunk to samples: the parameter streams are
// filled frame by frame (log F0 on voiced frames only, with the multi-space
// boundary rule), generated, and run through the vocoder; the frame-by-frame
// F0 may be appended to a dump file.
#pragma once

#include <filesystem>
#include <vector>

#include "engine/synth/hsmm_model.h"
#include "engine/synth/label_model.h"
#include "engine/synth/mlsa_vocoder.h"
#include "engine/synth/parameter_generation.h"
#include "engine/synth/synthesis_parameters.h"
#include "platform/win32/types.h"

struct WaveformStreams {
  ParameterStream mcep;
  ParameterStream logF0;
  int mcepWindows = 0;
  int logF0Windows = 0;
  std::vector<char> frameVoiced;  // per frame of the chunk
  std::vector<float> f0;          // per frame, kept only when dumping
};

// Writes frames x frame period samples into `samples`. A voiced frame's F0
// is exp(log F0) x F0 scale + F0 offset; an unvoiced one's 0. When
// `f0DumpPath` is not empty, each frame's F0 is appended to it as a 32-bit
// little-endian float; a dump file that cannot be opened is skipped.
void GenerateWaveform(const ChunkModel& chunk, const ModelSet& model, WaveformStreams& streams,
                      const SynthesisParameters& parameters, MlsaVocoder& vocoder,
                      const std::filesystem::path& f0DumpPath, std::vector<SHORT>& samples);
