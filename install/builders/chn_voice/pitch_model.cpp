// Log-F0 pdfs by rule. The renderer's own tones are weak, so every voiced
// state takes its value from the tone's contour at the state's place in the
// syllable's voiced part: a voiced initial holds its start, a medial the next
// share, the rhyme the rest. Unvoiced initials and pauses are unvoiced.
//
// The engine unvoices a rhyme's last state before a pause; there the
// contour runs over the rhyme's first four states, so that the voice
// reaches the tone's end (the top of a second tone, the bottom of a fourth)
// instead of losing it with the last state.
// Each state's delta is the contour's slope, scaled to the syllable's voiced
// length in its place: the generated contour then runs through the states
// as a line rather than as steps. Where one syllable's voice runs into the
// next (a rhyme's last state, the first state of a syllable that begins
// voiced) the deltas are loose, so that the voice moves to the next tone's
// start within a few frames instead of dragging the last tone's end into
// it (a second tone after a first would otherwise start high and hardly
// rise).
#include <algorithm>
#include <array>
#include <cmath>

#include "install/builders/chn_voice/voice_model.h"
#include "install/builders/chn_voice/zhuyin_phones.h"

namespace chnvoice {

namespace {

constexpr int kStreams = 3;
constexpr double kStaticVariance = 0.003;
constexpr double kDeltaVariance = 0.0001;
constexpr double kAccelerationVariance = 0.01;
constexpr double kJoinDeltaVariance = 0.01;
constexpr double kJoinAccelerationVariance = 1.0;

// Shares of a syllable's voiced part: a voiced initial takes the first, a
// medial the next. Before a pause the rhyme is lengthened most.
struct Shares {
  double initial;
  double medial;
};
constexpr Shares kInsideShares = {0.15, 0.25};
constexpr Shares kFinalShares = {0.1, 0.18};

// One voiced leaf: a contour over the span [from, to] of the syllable's
// voiced part, spread over the phone's first `voicedStates` states.
struct ContourLeaf {
  int tone = 0;
  SyllablePlace place = SyllablePlace::Inside;
  int previousTone = 0;
  double from = 0;
  double to = 1;
  int voicedStates = kStates;
  bool opens = false;   // its first state may follow the voice of the syllable before
  bool closes = false;  // its last state runs into the next syllable

  bool Joins(int state) const { return (opens && state == 0) || (closes && state == kStates - 1); }
  double At(int state) const {
    if (state >= voicedStates) return to;
    return from + (state + 0.5) / voicedStates * (to - from);
  }
};

std::vector<int> PhonesWhere(bool (*keep)(int)) {
  std::vector<int> out;
  for (int p = 1; p <= kPhoneCount; ++p) {
    if (keep(p)) out.push_back(p);
  }
  return out;
}

std::vector<std::string> CentrePatterns(const std::vector<int>& phones) {
  std::vector<std::string> out;
  for (int p : phones) out.push_back("*-" + PhoneName(p) + "+*");
  return out;
}

std::vector<std::string> LeftPatterns(const std::vector<int>& phones) {
  std::vector<std::string> out;
  for (int p : phones) out.push_back(PhoneName(p) + "-*");
  return out;
}

double Ramp(double x, double x0, double x1, double y0, double y1) {
  return y0 + (y1 - y0) * std::clamp((x - x0) / (x1 - x0), 0.0, 1.0);
}

}  // namespace

double LevelToLogF0(double level) { return std::log(kLowHz) + (level - 1.0) / 4.0 * std::log(kHighHz / kLowHz); }

double ToneLevel(int tone, SyllablePlace place, int previousTone, double x) {
  x = std::clamp(x, 0.0, 1.0);
  const bool beforePause = place == SyllablePlace::Final;
  switch (tone) {
    case 1:  // 55
      return 5.0 - 0.15 * x;
    case 2:  // 35, a slight dip first
      return x < 0.2 ? Ramp(x, 0.0, 0.2, 3.0, 2.8) : Ramp(x, 0.2, 1.0, 2.8, 5.0);
    case 3:  // 214 before a pause, 21 (low) before another syllable
      if (beforePause) return x < 0.45 ? Ramp(x, 0.0, 0.45, 2.0, 1.0) : Ramp(x, 0.45, 1.0, 1.0, 3.5);
      return Ramp(x, 0.0, 0.6, 2.0, 1.0);
    case 4:  // 51; inside a phrase it falls less far
      return beforePause ? Ramp(x, 0.0, 1.0, 5.2, 1.0) : Ramp(x, 0.0, 1.0, 5.0, 1.7);
    case 5: {
      // Short and falling, from a level the syllable before it sets.
      static constexpr double kAfter[6] = {3.0, 2.3, 3.0, 4.0, 1.6, 2.5};
      const double start = previousTone >= 0 && previousTone <= 5 ? kAfter[previousTone] : 3.0;
      return start - 0.5 * x;
    }
    default:
      return 3.0;
  }
}

void BuildPitchModel(const SyllableFrames& frames, TreeFile& trees, ModelSet& model) {
  QuestionSet questions;
  std::vector<ContourLeaf> leaves;
  // Pdf 1 is the unvoiced one; contour leaves follow.
  auto contour = [&](ContourLeaf leaf) {
    leaves.push_back(leaf);
    return Leaf(static_cast<int>(leaves.size()) + 1);
  };
  auto toneTree = [&](SyllablePlace place, double from, double to, int voicedStates, bool opens, bool closes) {
    const ContourLeaf base{0, place, 0, from, to, voicedStates, opens, closes};
    auto with = [&](int tone, int previous) {
      ContourLeaf leaf = base;
      leaf.tone = tone;
      leaf.previousTone = previous;
      return contour(leaf);
    };
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> tones;
    for (int tone = 1; tone <= 4; ++tone) tones.emplace_back(questions.Tone(tone), with(tone, 0));
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> neutral;
    for (int previous = 1; previous <= 5; ++previous) {
      neutral.emplace_back(questions.PreviousTone(previous), with(5, previous));
    }
    tones.emplace_back(questions.Tone(5), DecisionList(std::move(neutral), with(5, 0)));
    return DecisionList(std::move(tones), with(0, 0));
  };

  const std::vector<int> unvoicedInitials =
      PhonesWhere([](int p) { return KindOf(p) == PhoneKind::Initial && !IsVoiced(p); });
  const std::vector<int> voicedInitials =
      PhonesWhere([](int p) { return KindOf(p) == PhoneKind::Initial && IsVoiced(p); });
  const std::vector<int> medials = PhonesWhere([](int p) { return KindOf(p) == PhoneKind::Medial; });
  const int unvoiced = questions.Named("C-Unvoiced_Initial", CentrePatterns(unvoicedInitials));
  const int voicedInitial = questions.Named("C-Voiced_Initial", CentrePatterns(voicedInitials));
  const int medial = questions.Named("C-Medial", CentrePatterns(medials));
  const int afterVoicedInitial = questions.Named("L-Voiced_Initial", LeftPatterns(voicedInitials));
  const int afterMedial = questions.Named("L-Medial", LeftPatterns(medials));

  // The phones of a syllable at `place`.
  auto syllable = [&](SyllablePlace place) {
    const Shares& share = place == SyllablePlace::Final ? kFinalShares : kInsideShares;
    const bool beforePause = place == SyllablePlace::Final;
    const int voicedStates = beforePause ? kStates - 1 : kStates;
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> rhymeCases;
    rhymeCases.emplace_back(questions.Place(0), toneTree(place, 0.0, 1.0, voicedStates, true, !beforePause));
    rhymeCases.emplace_back(afterMedial, toneTree(place, share.medial, 1.0, voicedStates, false, !beforePause));
    rhymeCases.emplace_back(afterVoicedInitial, toneTree(place, share.initial, 1.0, voicedStates, false, !beforePause));
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> medialCases;
    medialCases.emplace_back(afterVoicedInitial,
                             toneTree(place, share.initial, share.initial + share.medial, kStates, false, false));
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> phones;
    phones.emplace_back(voicedInitial, toneTree(place, 0.0, share.initial, kStates, true, false));
    phones.emplace_back(medial,
                        DecisionList(std::move(medialCases), toneTree(place, 0.0, share.medial, kStates, true, false)));
    return DecisionList(std::move(phones), DecisionList(std::move(rhymeCases),
                                                        toneTree(place, 0.0, 1.0, voicedStates, false, !beforePause)));
  };
  std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> top;
  top.emplace_back(questions.Pause(), Leaf(1));
  top.emplace_back(unvoiced, Leaf(1));
  top.emplace_back(questions.NextTone(0), syllable(SyllablePlace::Final));
  const std::unique_ptr<ShapeNode> shape = DecisionList(std::move(top), syllable(SyllablePlace::Inside));

  model.logF0StreamCount = kStreams;
  model.logF0PdfCount.assign(kStates, 0);
  model.logF0Offset.assign(kStates, 0);
  model.logF0Pdfs.clear();
  trees.trees.clear();
  for (int state = 0; state < kStates; ++state) {
    model.logF0Offset[state] = model.logF0Pdfs.size();
    for (int k = 0; k < kStreams; ++k) model.logF0Pdfs.push_back(LogF0Stream{0.0, 1.0, 0.0, 1.0});
    for (const ContourLeaf& leaf : leaves) {
      const double length = std::max(leaf.place == SyllablePlace::Final ? frames.final : frames.inside, 4.0);
      const double x = leaf.At(state);
      const double h = 0.01;
      auto logF0 = [&](double at) { return LevelToLogF0(ToneLevel(leaf.tone, leaf.place, leaf.previousTone, at)); };
      const double slope = (logF0(x + h) - logF0(x - h)) / (2 * h);
      model.logF0Pdfs.push_back(LogF0Stream{logF0(x), kStaticVariance, 1.0, 0.0});
      const bool joins = leaf.Joins(state);
      model.logF0Pdfs.push_back(LogF0Stream{slope / length, joins ? kJoinDeltaVariance : kDeltaVariance, 1.0, 0.0});
      model.logF0Pdfs.push_back(LogF0Stream{0.0, joins ? kJoinAccelerationVariance : kAccelerationVariance, 1.0, 0.0});
    }
    model.logF0PdfCount[state] = static_cast<int>(leaves.size()) + 1;
    trees.trees.push_back(MakeTree(*shape, state + 2));
  }
  trees.questions = questions.Questions();
}

}  // namespace chnvoice
