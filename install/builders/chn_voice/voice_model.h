// The three parts of the synthetic Mandarin model, each a tree file and its
// pdfs: mel-cepstrum Gaussians per phone, state and neighbouring phone in
// the syllable; state durations per phone and tone; log F0 set by rule
// from the tone contours. Built from the segmented recordings.
#pragma once

#include <vector>

#include "engine/synth/decision_tree.h"
#include "engine/synth/hsmm_model.h"
#include "install/builders/chn_voice/label_questions.h"
#include "install/builders/chn_voice/phone_segmentation.h"

namespace chnvoice {

// One recording with its phones in order and where they lie.
struct SegmentedRecording {
  const Recording* recording = nullptr;
  std::vector<PhoneSegment> phones;
};

// The voice's pitch range: tone levels 1 (low) to 5 (high) of Chao's scale
// are spaced evenly in log F0 between these.
constexpr double kLowHz = 180.0;
constexpr double kHighHz = 300.0;

// Fills the mel-cepstrum tree file and pdfs of `model` (stateCount and
// mcepVectorSize set here: static and delta coefficients).
void BuildSpectrumModel(const std::vector<SegmentedRecording>& data, TreeFile& trees, ModelSet& model);

// Fills the duration tree file and pdfs. The neutral tone (never recorded)
// takes 0.6 of the phone's mean durations over the other tones.
void BuildDurationModel(const std::vector<SegmentedRecording>& data, TreeFile& trees, ModelSet& model);

// Fills the log-F0 tree file and pdfs (3 streams: static, delta, delta-delta)
// from the tone contours; `syllableFrames` is the voiced length of a
// syllable the slopes are scaled to.
void BuildPitchModel(double syllableFrames, TreeFile& trees, ModelSet& model);

// The Chao level of a tone's contour at `x` (0..1 over the syllable's voiced
// part). `variant`: for tone 3, 1 when a syllable follows (low 21) and 0
// before a pause (dipping 214); for tone 5, the previous syllable's tone.
double ToneLevel(int tone, int variant, double x);
double LevelToLogF0(double level);

}  // namespace chnvoice
