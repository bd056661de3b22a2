// Log-F0 pdfs by rule. The renderer's own tones are weak, so every voiced
// state takes its value from the tone's contour at the state's place in the
// syllable's voiced part: a voiced initial holds its start, a medial the next
// share, the rhyme the rest. Unvoiced initials and pauses are unvoiced.
#include <cmath>
#include <algorithm>

#include "install/builders/chn_voice/voice_model.h"
#include "install/builders/chn_voice/zhuyin_phones.h"

namespace chnvoice {

namespace {

constexpr int kStreams = 3;
constexpr double kStaticVariance = 0.003;
constexpr double kDeltaVariance = 0.0003;
constexpr double kAccelerationVariance = 0.01;

// One voiced leaf: a contour over a span of the syllable's voiced part.
struct ContourLeaf {
  int tone = 0;
  int variant = 0;
  double from = 0;
  double to = 1;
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

}  // namespace

double LevelToLogF0(double level) {
  return std::log(kLowHz) + (level - 1.0) / 4.0 * std::log(kHighHz / kLowHz);
}

double ToneLevel(int tone, int variant, double x) {
  x = std::clamp(x, 0.0, 1.0);
  switch (tone) {
    case 1: return 5.0 - 0.2 * x;                                      // 55
    case 2: return x < 0.3 ? 2.6 - x : 2.3 + (x - 0.3) / 0.7 * 2.9;  // 35, a slight dip first
    case 3:
      if (variant == 0) return x < 0.5 ? 2.0 - 2.0 * x : 1.0 + (x - 0.5) * 6.0;  // 214
      return x < 0.6 ? 2.0 - x / 0.6 : 1.0;                                    // 21 before a syllable
    case 4: return 5.2 - 4.2 * x;                                               // 51
    case 5: {
      // Short and level, placed by the syllable before it.
      static constexpr double kAfter[6] = {3.0, 2.3, 3.0, 4.0, 1.6, 2.5};
      const double start = variant >= 0 && variant <= 5 ? kAfter[variant] : 3.0;
      return start - 0.5 * x;
    }
    default: return 3.0;
  }
}

void BuildPitchModel(double syllableFrames, TreeFile& trees, ModelSet& model) {
  QuestionSet questions;
  std::vector<ContourLeaf> leaves;
  // Pdf 1 is the unvoiced one; contour leaves follow.
  auto contour = [&](int tone, int variant, double from, double to) {
    leaves.push_back({tone, variant, from, to});
    return Leaf(static_cast<int>(leaves.size()) + 1);
  };
  auto toneTree = [&](double from, double to) {
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> tones;
    tones.emplace_back(questions.Tone(1), contour(1, 0, from, to));
    tones.emplace_back(questions.Tone(2), contour(2, 0, from, to));
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> third;
    third.emplace_back(questions.NextTone(0), contour(3, 0, from, to));
    tones.emplace_back(questions.Tone(3), DecisionList(std::move(third), contour(3, 1, from, to)));
    tones.emplace_back(questions.Tone(4), contour(4, 0, from, to));
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> neutral;
    for (int previous = 1; previous <= 5; ++previous) {
      neutral.emplace_back(questions.PreviousTone(previous), contour(5, previous, from, to));
    }
    tones.emplace_back(questions.Tone(5), DecisionList(std::move(neutral), contour(5, 0, from, to)));
    return DecisionList(std::move(tones), contour(0, 0, from, to));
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

  // The voiced part's shares: a voiced initial 0.15, a medial 0.25.
  std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> medialCases;
  medialCases.emplace_back(afterVoicedInitial, toneTree(0.15, 0.4));
  std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> rhymeCases;
  rhymeCases.emplace_back(questions.Place(0), toneTree(0.0, 1.0));
  rhymeCases.emplace_back(afterMedial, toneTree(0.25, 1.0));
  rhymeCases.emplace_back(afterVoicedInitial, toneTree(0.15, 1.0));
  std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> top;
  top.emplace_back(questions.Pause(), Leaf(1));
  top.emplace_back(unvoiced, Leaf(1));
  top.emplace_back(voicedInitial, toneTree(0.0, 0.15));
  top.emplace_back(medial, DecisionList(std::move(medialCases), toneTree(0.0, 0.25)));
  const std::unique_ptr<ShapeNode> shape = DecisionList(std::move(top), DecisionList(std::move(rhymeCases), toneTree(0.0, 1.0)));

  const double frames = std::max(syllableFrames, 4.0);
  model.logF0StreamCount = kStreams;
  model.logF0PdfCount.assign(kStates, 0);
  model.logF0Offset.assign(kStates, 0);
  model.logF0Pdfs.clear();
  trees.trees.clear();
  for (int state = 0; state < kStates; ++state) {
    model.logF0Offset[state] = model.logF0Pdfs.size();
    for (int k = 0; k < kStreams; ++k) model.logF0Pdfs.push_back(LogF0Stream{0.0, 1.0, 0.0, 1.0});
    for (const ContourLeaf& leaf : leaves) {
      const double x = leaf.from + (state + 0.5) / kStates * (leaf.to - leaf.from);
      const double h = 0.01;
      const double level = ToneLevel(leaf.tone, leaf.variant, x);
      const double slope = (LevelToLogF0(ToneLevel(leaf.tone, leaf.variant, x + h)) -
                            LevelToLogF0(ToneLevel(leaf.tone, leaf.variant, x - h))) /
                           (2 * h);
      model.logF0Pdfs.push_back(LogF0Stream{LevelToLogF0(level), kStaticVariance, 1.0, 0.0});
      model.logF0Pdfs.push_back(LogF0Stream{slope / frames, kDeltaVariance, 1.0, 0.0});
      model.logF0Pdfs.push_back(LogF0Stream{0.0, kAccelerationVariance, 1.0, 0.0});
    }
    model.logF0PdfCount[state] = static_cast<int>(leaves.size()) + 1;
    trees.trees.push_back(MakeTree(*shape, state + 2));
  }
  trees.questions = questions.Questions();
}

}  // namespace chnvoice
