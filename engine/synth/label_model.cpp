/*
 * Selects each label's pdfs by walking the loaded trees, then turns duration pdfs into whole-frame
 * state durations, carrying the rounding remainder from state to state.
 */
#include "engine/synth/label_model.h"

#include <algorithm>
#include <cmath>

#include "engine/synth/hsmm_error.h"

namespace {

bool BeginsWithLetterOrDigit(std::string_view text) {
  if (text.empty()) return false;
  const char c = text.front();
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A pdf of 0 or below means the walk left the tree; the message names the label.
int LeafOrReport(std::string_view label, const TreeFile& file, const DecisionTree& tree) {
  const int pdf = FindLeafPdf(label, file, tree);
  if (pdf <= 0) HsmmError(1, "hsmm_engine: label %.*s leaves a tree.\n", static_cast<int>(label.size()), label.data());
  return pdf;
}

}  // namespace

bool SelectLabelPdfs(std::span<const LabelRecord> records, const ModelSet& model, const TreeSet& trees,
                     double voicingThreshold, ChunkModel& out) {
  const int states = model.stateCount;
  out.stateCount = states;
  out.labels.clear();
  out.states.clear();
  for (const LabelRecord& record : records) {
    // A record not starting with a letter or digit ends the chunk without failing it.
    if (!BeginsWithLetterOrDigit(record.Text())) break;
    LabelModel label;
    label.text = record.Text();
    // A factor of 1 becomes 0, which leaves the means unchanged.
    label.logPitch = std::log(static_cast<double>(record.pitchFactor));
    label.logVolume = std::log(static_cast<double>(record.volumeFactor));
    label.speed = record.speedFactor;
    label.durationPdf = LeafOrReport(label.text, trees[kDurationTree], trees[kDurationTree].trees.front());
    if (label.durationPdf <= 0) return false;
    out.labels.push_back(label);

    // States are pushed in label order, S per label, which is the layout StatesOf relies on.
    for (int s = 0; s < states; ++s) {
      StateModel state;
      state.logF0Pdf = LeafOrReport(label.text, trees[kLogF0Tree], trees[kLogF0Tree].trees[s]);
      state.mcepPdf = LeafOrReport(label.text, trees[kMcepTree], trees[kMcepTree].trees[s]);
      if (state.logF0Pdf <= 0 || state.mcepPdf <= 0) return false;
      state.logF0 = model.LogF0Streams(s, state.logF0Pdf);
      // Voicing is judged by stream 0's voiced weight only.
      state.voiced = state.logF0[0].voicedWeight > voicingThreshold;
      state.mcepMeans = model.McepMeans(s, state.mcepPdf);
      state.mcepVariances = model.McepVariances(s, state.mcepPdf);
      out.states.push_back(state);
    }
  }
  return true;
}

void ChooseStateDurations(LabelModel& label, StateModel* states, const ModelSet& model, double rho, double& remainder,
                          double speed) {
  const double* means = model.DurationMeans(label.durationPdf);
  const double* variances = model.DurationVariances(label.durationPdf);
  label.totalDuration = 0;
  for (int s = 0; s < model.stateCount; ++s) {
    double d = std::sqrt(variances[s]) * rho + means[s] / speed;
    // Bounded so that a broken pdf neither overflows a count nor drags its
    // carry into every later state.
    if (std::isnan(d)) d = 0.0;
    d = std::clamp(d, -static_cast<double>(kMaxStateFrames), static_cast<double>(kMaxStateFrames));
    // Example with remainder 0: d 2.3 rounds 2.8 down to 2, leaving 0.3; a next d of 1.6 rounds
    // 2.4 down to 2, leaving -0.1.
    const double rounded = d + remainder + 0.5;
    // A rounded value below 1 still gets one frame: d 0.2 gives 1, with a remainder of -0.8 that
    // shortens later states.
    int duration = 1;
    if (rounded >= kMaxStateFrames) {
      duration = kMaxStateFrames;
    } else if (rounded >= 1) {
      duration = static_cast<int>(rounded);
    }
    remainder += d - duration;
    states[s].duration = duration;
    label.totalDuration += duration;
  }
}

void ChooseStateDurations(LabelModel& label, StateModel* states, const ModelSet& model, double rho, double& remainder) {
  // The form without speed uses speed 1, so the means stay as they are.
  ChooseStateDurations(label, states, model, rho, remainder, 1.0);
}
