// The model of one chunk's labels during generation: for every label its
// duration pdf and prosody, for every emitting state its duration, voicing
// and the pdfs its trees select. Built and dropped within one generation.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/synth/decision_tree.h"
#include "engine/synth/hsmm_model.h"
#include "engine/synth/label_record.h"

constexpr int kMaxStateFrames = 100000;

struct LabelModel {
  std::string_view text;  // points into the caller's label record
  int durationPdf = 0;
  double logPitch = 0;             // ln(pitch factor), added to the log-F0 means
  double logVolume = 0;            // ln(volume factor), added to mel-cepstrum c0
  double speed = 1;                // divides the duration means
  std::int64_t totalDuration = 0;  // frames
};

struct StateModel {
  int duration = 0;  // frames
  int logF0Pdf = 0;
  int mcepPdf = 0;
  bool voiced = false;
  const LogF0Stream* logF0 = nullptr;     // L streams of the selected pdf
  const double* mcepMeans = nullptr;      // V values
  const double* mcepVariances = nullptr;  // V values
};

// The labels of one chunk; the states of label k are states[k*S .. k*S+S-1].
struct ChunkModel {
  int stateCount = 0;
  std::vector<LabelModel> labels;
  std::vector<StateModel> states;

  StateModel* StatesOf(std::size_t label) { return states.data() + label * stateCount; }
  const StateModel* StatesOf(std::size_t label) const { return states.data() + label * stateCount; }
};

// Takes the labels up to the first whose text does not begin with an ASCII
// letter or digit, and selects for each its duration pdf and, per state, its
// log-F0 pdf (with the voiced flag: stream 1's voiced weight above
// `voicingThreshold`) and its mel-cepstrum pdf. False (with a message) when
// a tree walk leaves a tree, which a loaded tree set never lets happen.
bool SelectLabelPdfs(std::span<const LabelRecord> records, const ModelSet& model, const TreeSet& trees,
                     double voicingThreshold, ChunkModel& out);

// State durations of one label: d = sqrt(variance) * rho + mean / speed per
// state (speed 1 for the form without speed); the duration is the integer
// part of d + remainder + 0.5, at least 1, and the remainder carries
// d - duration on to the next state. Sets the label's total. A state lasts
// at most kMaxStateFrames (a broken pdf's huge or undefined value must not
// overflow the frame count).
void ChooseStateDurations(LabelModel& label, StateModel* states, const ModelSet& model, double rho, double& remainder,
                          double speed);
void ChooseStateDurations(LabelModel& label, StateModel* states, const ModelSet& model, double rho, double& remainder);
