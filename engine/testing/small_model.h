// A small voice model built in code for the synthesis tests and the
// benchmark: five states, a handful of questions, trees on the centre phone,
// pdfs that give vowels voice and consonants noise. Written with the model
// writers, read back by the engine like an installed voice.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/synth/decision_tree.h"
#include "engine/synth/hsmm_model.h"
#include "engine/synth/label_record.h"
#include "engine/synth/model_writer.h"
#include "engine/synth/synthesis_parameters.h"

namespace synthtest {

struct SmallModel {
  TreeSet trees;
  ModelSet model;
  SynthesisParameters parameters;
};

// Duration pdfs: 1 vowel, 2 consonant, 3 silence. Log-F0 pdfs per state:
// 1 voiced, 2 unvoiced. Mel-cepstrum pdfs per state: 1 "a", 2 "i",
// 3 consonant after silence, 4 other.
inline SmallModel MakeSmallModel(int order = 24, int windows = 3) {
  SmallModel m;
  const int S = 5;
  const int M = order + 1;
  const int V = M * windows;

  auto questions = [] {
    return std::vector<Question>{
        Question("C-Vowel", {"*-a+*", "*-i+*"}),
        Question("C-a", {"*-a+*"}),
        Question("C-i", {"*-i+*"}),
        Question("C-sil", {"*-sil+*"}),
        Question("L-sil", {"sil-*"}),  // a leading text: the general matcher
        Question("R-k", {"*+k"}),
    };
  };
  // Node helpers: children are node indices, leaves negative pdf numbers.
  TreeFile& dur = m.trees[kDurationTree];
  dur.questions = questions();
  dur.trees.push_back(DecisionTree{1, {TreeNode{0, 1, LeafChild(1)}, TreeNode{3, LeafChild(2), LeafChild(3)}}, 0});
  TreeFile& lf0 = m.trees[kLogF0Tree];
  lf0.questions = questions();
  TreeFile& mgc = m.trees[kMcepTree];
  mgc.questions = questions();
  for (int s = 0; s < S; ++s) {
    lf0.trees.push_back(DecisionTree{s + 2, {TreeNode{0, LeafChild(2), LeafChild(1)}}, 0});
    mgc.trees.push_back(DecisionTree{s + 2,
                                     {TreeNode{1, 1, LeafChild(1)}, TreeNode{2, 2, LeafChild(2)},
                                      TreeNode{4, LeafChild(4), LeafChild(3)}},
                                     0});
  }

  ModelSet& model = m.model;
  model.stateCount = S;
  model.logF0StreamCount = 3;
  model.mcepVectorSize = V;
  model.durationPdfCount = 3;
  const double durationMeans[3] = {6.3, 3.6, 8.0};
  for (int pdf = 0; pdf < 3; ++pdf) {
    for (int s = 0; s < S; ++s) model.durationPdfs.push_back(durationMeans[pdf] + 0.25 * s);
    for (int s = 0; s < S; ++s) model.durationPdfs.push_back(1.5);
  }
  const double level[4] = {5.5, 5.0, 3.5, 3.0};
  for (int s = 0; s < S; ++s) {
    model.mcepPdfCount.push_back(4);
    for (int pdf = 0; pdf < 4; ++pdf) {
      for (int w = 0; w < windows; ++w) {
        for (int k = 0; k < M; ++k) {
          double mean = 0.0;
          if (w == 0) mean = k == 0 ? level[pdf] + 0.1 * s : 0.6 * std::pow(-0.55 - 0.05 * pdf, k) / (1 + 0.2 * s);
          model.mcepPdfs.push_back(mean);
        }
      }
      for (int w = 0; w < windows; ++w) {
        for (int k = 0; k < M; ++k) model.mcepPdfs.push_back(w == 0 ? 0.02 : 0.005);
      }
    }
    model.logF0PdfCount.push_back(2);
    const double f0 = std::log(140.0 + 12.0 * s);
    model.logF0Pdfs.push_back(LogF0Stream{f0, 0.003, 1.0, 0.0});
    model.logF0Pdfs.push_back(LogF0Stream{0.0, 0.0005, 1.0, 0.0});
    model.logF0Pdfs.push_back(LogF0Stream{0.0, 0.0005, 1.0, 0.0});
    for (int j = 0; j < 3; ++j) model.logF0Pdfs.push_back(LogF0Stream{0.0, 1.0, 0.0, 1.0});
  }

  SynthesisParameters& p = m.parameters;
  p.rate = 16000;
  p.framePeriod = 80;
  p.alpha = 0.42;
  p.f0Scale = 1.0;
  p.voicingThreshold = 0.5;
  p.postfilterBeta = 0.4;
  p.gain = 1.0;
  return m;
}

// Writes <folder>/<name>/ with the six model files and its mp.bin.
inline bool WriteSmallVoice(const std::filesystem::path& folder, const std::string& name, const SmallModel& m,
                            const SynthesisParameters* second = nullptr) {
  return WriteModelFolder(folder / name, m.trees, m.model) &&
         WriteModelParameters(folder / name / "mp.bin", m.parameters, second);
}

inline LabelRecord Label(const std::string& text, float volume = 1, float pitch = 1, float speed = 1) {
  LabelRecord record;
  record.volumeFactor = volume;
  record.pitchFactor = pitch;
  record.speedFactor = speed;
  record.SetText(text);
  return record;
}

// `count` labels "left-centre+right" cycling through a small phone set,
// framed by silence.
inline std::vector<LabelRecord> MakeLabels(int count) {
  static const char* const kPhones[] = {"k", "a", "s", "i", "t", "a", "n", "i"};
  std::vector<std::string> phones{"sil"};
  for (int k = 0; k < count - 2; ++k) phones.push_back(kPhones[k % 8]);
  phones.push_back("sil");
  std::vector<LabelRecord> labels;
  for (std::size_t k = 0; k < phones.size(); ++k) {
    const std::string left = k ? phones[k - 1] : "x";
    const std::string right = k + 1 < phones.size() ? phones[k + 1] : "x";
    labels.push_back(Label(left + "-" + phones[k] + "+" + right));
  }
  return labels;
}

}  // namespace synthtest
