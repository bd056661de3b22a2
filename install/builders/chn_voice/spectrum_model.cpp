// Mel-cepstrum pdfs: per state, one Gaussian for every phone in every
// neighbouring phone of its syllable that the recordings hold (the right
// neighbour of an initial or medial, the left one of a rhyme), one for the
// phone in any context, one for the pauses and one for everything else.
//
// The voiced phones take a spectral tilt as well. eSpeak NG's formant voice
// has little below its first formant and strong formants up to 4.5 kHz: a
// thin voice, and one whose pitch is weak once the variants lower it to a
// man's (below about 130 Hz, a pulse train under that envelope no longer
// sounds, or tracks, as voiced while the tone moves). A voice's own source
// falls with frequency; the tilt gives the spectra that fall: +10 dB at
// 150 Hz and below, -15 dB from 3 kHz up, even in log frequency between.
//
// A chunk begins and ends with speech, and parameter generation drops the
// delta terms that reach past its ends, which then act as zeros: the first
// frames' deltas pull the second frame towards silence, and with the static
// variance of an onset (the level rises through it) the frames split into
// an odd and an even contour, a level that alternates frame by frame (a
// 100 Hz buzz that pitch trackers hear as the pitch). The first state of a
// chunk's first phone and the last state of its last phone therefore have
// no delta terms.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

#include "install/builders/chn_voice/voice_model.h"
#include "install/builders/chn_voice/zhuyin_phones.h"

namespace chnvoice {

namespace {

constexpr int kVector = 2 * kCoefficients;  // static and delta
constexpr double kFloorShare = 0.01;        // of the variance over all speech
constexpr double kMinVariance = 1e-6;
constexpr double kUnusedVariance = 1e20;  // a feature generation leaves out

constexpr double kTiltLowHz = 150.0;
constexpr double kTiltLowDb = 10.0;
constexpr double kTiltHighHz = 3000.0;
constexpr double kTiltHighDb = -15.0;
constexpr int kTiltOrder = 6;  // the tilt as a smooth curve: its first mel-cepstral coefficients

// Sums of the frames a pdf is made of.
struct Accumulator {
  double count = 0;
  std::vector<double> sum = std::vector<double>(kVector, 0.0);
  std::vector<double> square = std::vector<double>(kVector, 0.0);

  void Add(const double* v) {
    count += 1;
    for (int k = 0; k < kVector; ++k) {
      sum[k] += v[k];
      square[k] += v[k] * v[k];
    }
  }
  void Add(const Accumulator& other) {
    count += other.count;
    for (int k = 0; k < kVector; ++k) {
      sum[k] += other.sum[k];
      square[k] += other.square[k];
    }
  }
  double Mean(int k) const { return sum[k] / count; }
  double Variance(int k) const { return std::max(0.0, square[k] / count - Mean(k) * Mean(k)); }
};

// Static and delta vector of frame t (delta window -0.5, 0, 0.5; the ends
// repeat their frame).
void FrameVector(const Recording& r, int t, double* v) {
  const float* c = r.Frame(t);
  const float* before = r.Frame(std::max(0, t - 1));
  const float* after = r.Frame(std::min(r.frames - 1, t + 1));
  for (int k = 0; k < kCoefficients; ++k) {
    v[k] = c[k];
    v[kCoefficients + k] = 0.5 * (after[k] - before[k]);
  }
}

// The syllable neighbour that the phone's pdfs depend on; 0 for none.
int ContextOf(const std::vector<PhoneSegment>& phones, std::size_t i) {
  if (KindOf(phones[i].phone) == PhoneKind::Rhyme) return i > 0 ? phones[i - 1].phone : 0;
  return i + 1 < phones.size() ? phones[i + 1].phone : 0;
}

struct StateStatistics {
  std::map<std::pair<int, int>, Accumulator> byContext;  // (phone, context)
  std::map<int, Accumulator> byPhone;                    // the phone's default
  std::map<int, Accumulator> pooled;                     // phones with no plain form
  Accumulator speech;
  Accumulator silence;
};

void AppendPdf(const Accumulator& a, const std::vector<double>& floor, bool withDeltas, ModelSet& model) {
  for (int k = 0; k < kVector; ++k) model.mcepPdfs.push_back(a.Mean(k));
  for (int k = 0; k < kVector; ++k) {
    model.mcepPdfs.push_back(k >= kCoefficients && !withDeltas ? kUnusedVariance : std::max(a.Variance(k), floor[k]));
  }
}

// The tilt in dB at `hz`.
double TiltDb(double hz) {
  if (hz <= kTiltLowHz) return kTiltLowDb;
  if (hz >= kTiltHighHz) return kTiltHighDb;
  return kTiltLowDb + (kTiltHighDb - kTiltLowDb) * std::log(hz / kTiltLowHz) / std::log(kTiltHighHz / kTiltLowHz);
}

// The mel-cepstrum of the tilt: log|H| = sum c(m) cos(m w~) over the warped
// frequency w~, so c(m) is the tilt's cosine series over w~ (in nepers).
std::array<double, kTiltOrder + 1> TiltCepstrum() {
  std::array<double, kTiltOrder + 1> c{};
  constexpr int kSteps = 2048;
  auto warp = [](double w) { return w + 2.0 * std::atan(kAlpha * std::sin(w) / (1.0 - kAlpha * std::cos(w))); };
  for (int i = 0; i < kSteps; ++i) {
    const double w0 = M_PI * i / kSteps;
    const double w1 = M_PI * (i + 1) / kSteps;
    const double hz = (w0 + w1) / 2.0 / M_PI * kRate / 2.0;
    const double nepers = TiltDb(hz) / 20.0 * std::log(10.0);
    const double lo = warp(w0);
    const double hi = warp(w1);
    for (int m = 0; m <= kTiltOrder; ++m) c[m] += nepers * std::cos(m * (lo + hi) / 2.0) * (hi - lo);
  }
  for (double& v : c) v /= M_PI;
  c[0] /= 2.0;
  return c;
}

}  // namespace

void BuildSpectrumModel(const std::vector<SegmentedRecording>& data, TreeFile& trees, ModelSet& model) {
  std::vector<StateStatistics> states(kStates);
  const std::array<double, kTiltOrder + 1> tilt = TiltCepstrum();
  double v[kVector];
  for (const SegmentedRecording& s : data) {
    const Recording& r = *s.recording;
    for (std::size_t i = 0; i < s.phones.size(); ++i) {
      const int phone = s.phones[i].phone;
      const int context = ContextOf(s.phones, i);
      // A rhyme's default is made of its plain forms: after a medial it
      // sounds another way (ㄢ in ㄧㄢ).
      const bool plain = KindOf(phone) != PhoneKind::Rhyme || KindOf(context) != PhoneKind::Medial || context == 0;
      for (int state = 0; state < kStates; ++state) {
        int begin = 0, end = 0;
        StateFrames(s.phones[i], state, begin, end);
        Accumulator& cell = states[state].byContext[{phone, context}];
        for (int t = begin; t < end; ++t) {
          FrameVector(r, t, v);
          if (IsVoiced(phone)) {
            for (int m = 0; m <= kTiltOrder; ++m) v[m] += tilt[m];
          }
          cell.Add(v);
          if (plain) states[state].byPhone[phone].Add(v);
          states[state].speech.Add(v);
        }
      }
    }
    // What follows the speech is the renderer's silence.
    const int last = s.phones.empty() ? 0 : s.phones.back().end;
    for (int t = last + 2; t < r.frames; ++t) {
      FrameVector(r, t, v);
      for (StateStatistics& st : states) st.silence.Add(v);
    }
  }

  QuestionSet questions;
  model.stateCount = kStates;
  model.mcepVectorSize = kVector;
  model.mcepPdfCount.assign(kStates, 0);
  model.mcepOffset.assign(kStates, 0);
  model.mcepPdfs.clear();
  trees.trees.clear();
  for (int state = 0; state < kStates; ++state) {
    StateStatistics& st = states[state];
    if (st.speech.count == 0) st.speech.Add(std::vector<double>(kVector, 0.0).data());
    if (st.silence.count == 0) {
      std::vector<double> quiet(kVector, 0.0);
      quiet[0] = st.speech.Mean(0) - 16.0;
      st.silence.Add(quiet.data());
    }
    std::vector<double> floor(kVector);
    for (int k = 0; k < kVector; ++k) floor[k] = std::max(kMinVariance, kFloorShare * st.speech.Variance(k));

    model.mcepOffset[state] = model.mcepPdfs.size();
    int pdfs = 0;
    auto add = [&](const Accumulator& a, bool withDeltas = true) {
      AppendPdf(a, floor, withDeltas, model);
      return ++pdfs;
    };
    // The chunk's edge this state may lie on.
    int edge = -1;
    if (state == 0) edge = questions.Left("sil");
    if (state == kStates - 1) edge = questions.Right("sil");
    const int silencePdf = add(st.silence);
    const int speechPdf = add(st.speech);
    // A phone heard only after medials takes all its forms as its default.
    for (auto& [key, cell] : st.byContext) {
      if (!st.byPhone.count(key.first) || st.byPhone[key.first].count == 0) st.pooled[key.first].Add(cell);
    }
    for (auto& [phone, pool] : st.pooled) st.byPhone[phone] = pool;
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> byPhone;
    for (auto& [phone, fallback] : st.byPhone) {
      std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> byContext;
      if (edge >= 0) byContext.emplace_back(edge, Leaf(add(fallback, false)));
      for (auto& [key, cell] : st.byContext) {
        if (key.first != phone || key.second == 0) continue;
        const std::string name = PhoneName(key.second);
        const int question = KindOf(phone) == PhoneKind::Rhyme ? questions.Left(name) : questions.Right(name);
        byContext.emplace_back(question, Leaf(add(cell)));
      }
      byPhone.emplace_back(questions.Centre(PhoneName(phone)), DecisionList(std::move(byContext), Leaf(add(fallback))));
    }
    std::vector<std::pair<int, std::unique_ptr<ShapeNode>>> top;
    top.emplace_back(questions.Pause(), Leaf(silencePdf));
    for (auto& branch : byPhone) top.push_back(std::move(branch));
    model.mcepPdfCount[state] = pdfs;
    trees.trees.push_back(MakeTree(*DecisionList(std::move(top), Leaf(speechPdf)), state + 2));
  }
  trees.questions = questions.Questions();
}

}  // namespace chnvoice
