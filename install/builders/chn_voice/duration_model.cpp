// Duration pdfs: per phone the mean and variance of its states' lengths in
// frames over the recordings (a phone's states share its length equally),
// scaled by tone, and lengthened by rule before a pause. eSpeak NG gives
// every tone the same length at 200 words a minute (about a sixth of a
// second of voice a syllable), a fair length inside a phrase but far short
// of a syllable said alone.
#include <algorithm>
#include <array>
#include <map>

#include "install/builders/chn_voice/voice_model.h"
#include "install/builders/chn_voice/zhuyin_phones.h"

namespace chnvoice {

namespace {

constexpr double kMinVariance = 1.0;  // frames squared
// A short pause between phrases and the silence at a sentence's end, in
// frames per state (the pause classes scale the short pause).
constexpr double kShortPauseState = 4.0;
constexpr double kSilenceState = 6.0;

// Tones 1..5 against the recorded length: the third tone is the longest,
// the fourth short, the neutral tone shortest.
constexpr std::array<double, 6> kToneShare = {1.0, 1.0, 1.0, 1.05, 0.95, 0.6};

// Before a pause (and for a syllable said alone) a rhyme's voiced states
// take twice their length, and together at least 72 frames (360 ms), the
// third tone more and the fourth less; a medial and a voiced initial
// lengthen less. The rhyme's last state, which the engine unvoices before a
// pause, is only the voice's fade.
constexpr double kFinalRhymeStretch = 2.0;
constexpr double kFinalRhymeFrames = 72.0;
constexpr std::array<double, 6> kFinalToneShare = {1.0, 1.0, 1.05, 1.15, 0.95, 0.5};
constexpr double kFinalMedialStretch = 1.3;
constexpr double kFinalInitialStretch = 1.2;
constexpr double kFinalFadeState = 2.0;

struct Lengths {
  double count = 0;
  double sum = 0;
  double square = 0;
  void Add(double frames) {
    count += 1;
    sum += frames;
    square += frames * frames;
  }
  double Mean() const { return count > 0 ? sum / count : 0.0; }
  double Variance() const {
    return count > 0 ? std::max(kMinVariance, square / count - Mean() * Mean()) : kMinVariance;
  }
};

using StateLengths = std::array<double, kStates>;

// The state lengths of `phone` in `tone` at `place`, from its recorded
// state length `state`.
StateLengths PhoneStates(int phone, int tone, SyllablePlace place, double state) {
  StateLengths out;
  const double inside = state * kToneShare[tone];
  out.fill(inside);
  if (place == SyllablePlace::Inside) return out;
  switch (KindOf(phone)) {
    case PhoneKind::Initial:
      if (IsVoiced(phone)) out.fill(inside * kFinalInitialStretch);
      break;
    case PhoneKind::Medial:
      out.fill(inside * kFinalMedialStretch);
      break;
    case PhoneKind::Rhyme: {
      const double voiced = std::max(kFinalRhymeStretch * state * (kStates - 1), kFinalRhymeFrames);
      out.fill(voiced * kFinalToneShare[tone] / (kStates - 1));
      out[kStates - 1] = kFinalFadeState;
      break;
    }
  }
  return out;
}

// The frames of a syllable the engine voices: its voiced phones, less a
// final rhyme's fade.
double VoicedFrames(const SegmentedRecording& s, const std::map<int, Lengths>& byPhone, SyllablePlace place) {
  double frames = 0;
  for (const PhoneSegment& p : s.phones) {
    if (!IsVoiced(p.phone)) continue;
    const StateLengths states = PhoneStates(p.phone, s.recording->tone, place, byPhone.at(p.phone).Mean());
    const bool fades = place == SyllablePlace::Final && KindOf(p.phone) == PhoneKind::Rhyme;
    for (int k = 0; k < kStates - (fades ? 1 : 0); ++k) frames += states[k];
  }
  return frames;
}

void AppendPdf(const StateLengths& means, double variance, ModelSet& model) {
  for (double m : means) model.durationPdfs.push_back(std::max(1.0, m));
  for (int s = 0; s < kStates; ++s) model.durationPdfs.push_back(variance);
}

}  // namespace

SyllableFrames BuildDurationModel(const std::vector<SegmentedRecording>& data, TreeFile& trees, ModelSet& model) {
  std::map<int, Lengths> byPhone;  // per-state lengths
  Lengths all;
  for (const SegmentedRecording& s : data) {
    for (const PhoneSegment& p : s.phones) {
      const double state = static_cast<double>(p.end - p.begin) / kStates;
      byPhone[p.phone].Add(state);
      all.Add(state);
    }
  }

  QuestionSet questions;
  model.durationPdfs.clear();
  int pdfs = 0;
  auto add = [&](const StateLengths& means, double variance) {
    AppendPdf(means, variance, model);
    return ++pdfs;
  };
  auto flat = [](double v) {
    StateLengths out;
    out.fill(v);
    return out;
  };
  const int silence = add(flat(kSilenceState), kMinVariance);
  const int shortPause = add(flat(kShortPauseState), kMinVariance);
  const int other = add(flat(all.count > 0 ? all.Mean() : 4.0), all.Variance());
  std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> top;
  top.emplace_back(questions.Centre("sil"), Leaf(silence));
  top.emplace_back(questions.Centre("sp"), Leaf(shortPause));
  for (const auto& [phone, lengths] : byPhone) {
    auto byTone = [&](SyllablePlace place) {
      const double stretch = place == SyllablePlace::Final ? kFinalRhymeStretch : 1.0;
      const double variance = lengths.Variance() * stretch * stretch;
      std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> tones;
      for (int tone = 2; tone <= 5; ++tone) {
        tones.emplace_back(questions.Tone(tone), Leaf(add(PhoneStates(phone, tone, place, lengths.Mean()), variance)));
      }
      return DecisionList(std::move(tones), Leaf(add(PhoneStates(phone, 1, place, lengths.Mean()), variance)));
    };
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> places;
    places.emplace_back(questions.NextTone(0), byTone(SyllablePlace::Final));
    top.emplace_back(questions.Centre(PhoneName(phone)),
                     DecisionList(std::move(places), byTone(SyllablePlace::Inside)));
  }
  model.stateCount = kStates;
  model.durationPdfCount = pdfs;
  trees.trees.clear();
  trees.trees.push_back(MakeTree(*DecisionList(std::move(top), Leaf(other)), 2));
  trees.questions = questions.Questions();

  SyllableFrames frames;
  for (const SegmentedRecording& s : data) {
    frames.inside += VoicedFrames(s, byPhone, SyllablePlace::Inside);
    frames.final += VoicedFrames(s, byPhone, SyllablePlace::Final);
  }
  if (!data.empty()) {
    frames.inside /= static_cast<double>(data.size());
    frames.final /= static_cast<double>(data.size());
  }
  return frames;
}

}  // namespace chnvoice
