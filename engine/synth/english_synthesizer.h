// The English synthesizer of a voice instance: the HSMM engine over the
// voice's model folder ENGW. The chunk driver has it build the labels of a
// word (or of each spelled letter) and synthesise them into a chunk.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/synth/hsmm_engine.h"
#include "platform/win32/types.h"

class CSynthChunk;
class CTextUnitStore;

class CEnglishSynthesizer : public virtual CHsmmEngine {
 public:
  CEnglishSynthesizer();
  ~CEnglishSynthesizer() override = default;
  CEnglishSynthesizer(const CEnglishSynthesizer&) = delete;
  CEnglishSynthesizer& operator=(const CEnglishSynthesizer&) = delete;

  // Loads <folder>/ENGW (`folder` in the ANSI code page): mp.bin, then the
  // models. False with a message when either is missing or refused.
  bool LoadEnglishModels(const std::string& folder, BYTE variant);
  BYTE Variant() const { return VoiceVariant(); }

  // The labels of `pronunciation` (the word's form for speech), each with
  // the prosody factors of unit `unitIndex` of `store`; at most 255.
  std::vector<LabelRecord> BuildWordLabels(const CTextUnitStore& store, int unitIndex, std::string_view pronunciation);

  // Synthesises the labels into the chunk's buffer with label timings;
  // `*samples` is how many. False when unloaded or generation fails.
  bool SynthesizeLabels(std::span<const LabelRecord> labels, int* samples, CSynthChunk& chunk);
};
