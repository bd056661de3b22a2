// Duration pdfs: per phone and tone the mean and variance of its states'
// lengths in frames (a phone's states share its length equally), the
// neutral tone shortened by rule, and fixed pauses.
#include <algorithm>
#include <map>

#include "install/builders/chn_voice/voice_model.h"
#include "install/builders/chn_voice/zhuyin_phones.h"

namespace chnvoice {

namespace {

constexpr double kNeutralShare = 0.6;
constexpr double kMinVariance = 1.0;  // frames squared
// A short pause between phrases and the silence at a sentence's end, in
// frames per state (the pause classes scale the short pause).
constexpr double kShortPauseState = 4.0;
constexpr double kSilenceState = 6.0;

struct Lengths {
  double count = 0;
  double sum = 0;
  double square = 0;
  void Add(double frames) {
    count += 1;
    sum += frames;
    square += frames * frames;
  }
  void Add(const Lengths& o) {
    count += o.count;
    sum += o.sum;
    square += o.square;
  }
  double Mean() const { return count > 0 ? sum / count : 0.0; }
  double Variance() const { return count > 0 ? std::max(kMinVariance, square / count - Mean() * Mean()) : kMinVariance; }
};

void AppendPdf(double stateMean, double variance, ModelSet& model) {
  for (int s = 0; s < kStates; ++s) model.durationPdfs.push_back(std::max(1.0, stateMean));
  for (int s = 0; s < kStates; ++s) model.durationPdfs.push_back(variance);
}

}  // namespace

void BuildDurationModel(const std::vector<SegmentedRecording>& data, TreeFile& trees, ModelSet& model) {
  std::map<std::pair<int, int>, Lengths> byTone;  // (phone, tone), per-state lengths
  std::map<int, Lengths> byPhone;
  Lengths all;
  for (const SegmentedRecording& s : data) {
    for (const PhoneSegment& p : s.phones) {
      const double state = static_cast<double>(p.end - p.begin) / kStates;
      byTone[{p.phone, s.recording->tone}].Add(state);
      byPhone[p.phone].Add(state);
      all.Add(state);
    }
  }

  QuestionSet questions;
  model.durationPdfs.clear();
  int pdfs = 0;
  auto add = [&](double mean, double variance) {
    AppendPdf(mean, variance, model);
    return ++pdfs;
  };
  const int silence = add(kSilenceState, kMinVariance);
  const int shortPause = add(kShortPauseState, kMinVariance);
  const int other = add(all.count > 0 ? all.Mean() : 4.0, all.Variance());
  std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> top;
  top.emplace_back(questions.Centre("sil"), Leaf(silence));
  top.emplace_back(questions.Centre("sp"), Leaf(shortPause));
  for (const auto& [phone, lengths] : byPhone) {
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> tones;
    for (int tone = 1; tone <= 4; ++tone) {
      const auto found = byTone.find({phone, tone});
      if (found == byTone.end()) continue;
      tones.emplace_back(questions.Tone(tone), Leaf(add(found->second.Mean(), found->second.Variance())));
    }
    tones.emplace_back(questions.Tone(5), Leaf(add(kNeutralShare * lengths.Mean(), lengths.Variance())));
    top.emplace_back(questions.Centre(PhoneName(phone)),
                     DecisionList(std::move(tones), Leaf(add(lengths.Mean(), lengths.Variance()))));
  }
  model.stateCount = kStates;
  model.durationPdfCount = pdfs;
  trees.trees.clear();
  trees.trees.push_back(MakeTree(*DecisionList(std::move(top), Leaf(other)), 2));
  trees.questions = questions.Questions();
}

}  // namespace chnvoice
