// The hidden-semi-Markov-model speech generator at the heart of each language
// synthesizer: it loads a voice model folder (parameters, trees, pdfs) and
// turns a chunk of full-context labels into 16-bit samples. One engine serves
// one chunk at a time; its vocoder state carries from chunk to chunk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "engine/synth/decision_tree.h"
#include "engine/synth/hsmm_model.h"
#include "engine/synth/label_model.h"
#include "engine/synth/label_record.h"
#include "engine/synth/mlsa_vocoder.h"
#include "engine/synth/synthesis_parameters.h"
#include "engine/synth/waveform_generation.h"
#include "platform/win32/types.h"

// What one generation hands back: the samples (frames x frame period) and
// the frames of each label that was used (labels stop at the first record
// whose text does not begin with a letter or digit); a label's byte length
// in 16-bit output is its frames x frame period x 2.
struct GeneratedSpeech {
  std::vector<SHORT> samples;
  std::vector<std::int64_t> labelFrames;
  std::int64_t frames = 0;
};

class CHsmmEngine {
 public:
  // Delta-window counts of the mel-cepstrum and log-F0 streams (1..3).
  CHsmmEngine(BYTE mcepWindows, BYTE logF0Windows);
  virtual ~CHsmmEngine() = default;

  // Reads mp.bin into the working and second parameter sets.
  bool LoadModelParameters(const std::filesystem::path& path);
  void UseSecondParameterSet() { working_ = second_; }
  int GetSamplingRate() const { return working_.rate; }
  SynthesisParameters& WorkingParameters() { return working_; }

  // Loads <folder>/<modelName>/: the tree files tdi.bin, tpi.bin, tsi.bin and
  // the pdf files dp.bin, sp.bin, pp.bin (names matched ignoring case), after
  // LoadModelParameters. Any missing or malformed file, a tree leaf whose pdf
  // number is beyond its state's pdfs, too few log-F0 or mel-cepstrum trees
  // for the states, or window counts that do not fit the model refuse the
  // load with a diagnostic naming the file; the engine stays unloaded.
  bool LoadVoiceModels(const std::filesystem::path& folder, std::string_view modelName, BYTE voiceVariant);
  bool IsLoaded() const { return loaded_ != 0; }
  BYTE VoiceVariant() const { return voiceVariant_; }

  // Generates the labels' samples. In free-length mode (parameter length 0)
  // state durations follow each label's speed factor; with a length, rho is
  // chosen (and kept in the working set) so the chunk lasts that many whole
  // seconds. `f0DumpPath`, when not empty, receives the frames' F0 appended.
  // False with a message when unloaded, when the length is too short for the
  // labels, or when memory runs out.
  bool GenerateSpeech(std::span<const LabelRecord> labels, const std::filesystem::path& f0DumpPath,
                      GeneratedSpeech& out);

  const ModelSet& Model() const { return model_; }
  const TreeSet& Trees() const { return trees_; }

 private:
  bool LoadFolder(const std::filesystem::path& folder);
  bool CheckLoadedModel() const;
  bool ChooseDurations();
  void Unload();

  BYTE loaded_ = 0;
  bool parametersRead_ = false;  // mp.bin has set both parameter sets
  BYTE voiceVariant_ = 0;
  BYTE mcepWindows_;
  BYTE logF0Windows_;
  SynthesisParameters working_;
  SynthesisParameters second_;
  ModelSet model_;
  TreeSet trees_;
  MlsaVocoder vocoder_;
  // Per-chunk work, kept so that its capacity is reused.
  ChunkModel chunk_;
  WaveformStreams streams_;
};
