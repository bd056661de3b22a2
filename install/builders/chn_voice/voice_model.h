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
// are spaced evenly in log F0 between these, an octave apart, as a speaker's
// tones span about an octave when a syllable is said alone. The variants
// move the range through their mp.bin F0 scale and offset.
constexpr double kLowHz = 150.0;
constexpr double kHighHz = 300.0;

// The voiced length in frames of an average syllable: inside a phrase and
// before a pause, where the duration model lengthens it. The pitch model
// scales its slopes to these.
struct SyllableFrames {
  double inside = 0;
  double final = 0;
};

// Fills the mel-cepstrum tree file and pdfs of `model` (stateCount and
// mcepVectorSize set here: static and delta coefficients).
void BuildSpectrumModel(const std::vector<SegmentedRecording>& data, TreeFile& trees, ModelSet& model);

// Fills the duration tree file and pdfs and returns the syllables' voiced
// lengths. The recordings give each phone's length; tones and the neutral
// tone scale it by rule, and a syllable before a pause is lengthened (its
// rhyme's last state, which the engine unvoices there, kept short).
SyllableFrames BuildDurationModel(const std::vector<SegmentedRecording>& data, TreeFile& trees, ModelSet& model);

// Fills the log-F0 tree file and pdfs (3 streams: static, delta, delta-delta)
// from the tone contours, the slopes scaled to `frames`.
void BuildPitchModel(const SyllableFrames& frames, TreeFile& trees, ModelSet& model);

// Where a syllable stands, for its contour: before a pause (or at the end of
// what is spoken) or before another syllable.
enum class SyllablePlace { Final, Inside };

// The Chao level of a tone's contour at `x` (0..1 over the syllable's voiced
// part). The neutral tone (5) takes its start from `previousTone` (0: none).
double ToneLevel(int tone, SyllablePlace place, int previousTone, double x);
double LevelToLogF0(double level);

}  // namespace chnvoice
