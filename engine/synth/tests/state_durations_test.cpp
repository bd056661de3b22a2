/*
 * Checks ChooseStateDurations by building a model with a single duration pdf, running it on one
 * label's states and comparing the frame counts each state gets. The remainder is passed by
 * reference, so a caller that reuses it sees the rounding carry pass from state to state and from
 * label to label. Every run also checks that the label's total equals the sum of its states'
 * frames. Out-of-range pdf values are checked against the kMaxStateFrames ceiling and the
 * one-frame floor.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/synth/label_model.h"

namespace {

// One duration pdf over `means.size()` states with the given variances.
ModelSet DurationModel(const std::vector<double>& means, const std::vector<double>& variances) {
  ModelSet model;
  model.stateCount = static_cast<int>(means.size());
  model.durationPdfCount = 1;
  // The pdf is stored as all means followed by all variances; with five states, entries 0..4 are
  // means and 5..9 are variances.
  model.durationPdfs = means;
  model.durationPdfs.insert(model.durationPdfs.end(), variances.begin(), variances.end());
  return model;
}

std::vector<int> Durations(const ModelSet& model, double rho, double speed, double& remainder) {
  LabelModel label;
  // Selects the model's only pdf.
  label.durationPdf = 1;
  std::vector<StateModel> states(model.stateCount);
  ChooseStateDurations(label, states.data(), model, rho, remainder, speed);
  std::vector<int> out;
  int total = 0;
  for (const StateModel& s : states) {
    out.push_back(s.duration);
    total += s.duration;
  }
  // Checked here so that every case, not only the ones that look at totals, confirms the label
  // total matches its states.
  EXPECT_EQ(label.totalDuration, total);
  return out;
}

TEST(StateDurations, CarryTheRoundingRemainderFromStateToState) {
  struct Case {
    const char* name;
    std::vector<double> means;
    double rho;
    double speed;
    std::vector<int> expected;
  } const cases[] = {
      // Each 2.4: 2 (carry .4), 3 (2.8 -> carry -.2), 2 (2.2 -> .2), 3 (2.6), 2 (2.0).
      {"means rounded with carry", {2.4, 2.4, 2.4, 2.4, 2.4}, 0.0, 1.0, {2, 3, 2, 3, 2}},
      {"speed 2 halves the means", {4.8, 4.8, 4.8, 4.8, 4.8}, 0.0, 2.0, {2, 3, 2, 3, 2}},
      {"speed 0.5 doubles the means", {1.2, 1.2, 1.2, 1.2, 1.2}, 0.0, 0.5, {2, 3, 2, 3, 2}},
      // sqrt(4) * 0.5 = 1 frame more per state.
      {"rho adds standard deviations", {3.0, 3.0, 3.0}, 0.5, 1.0, {4, 4, 4}},
      // At least one frame; the deficit is carried as a negative remainder.
      {"at least one frame", {0.2, 0.2, 0.2, 2.0}, 0.0, 1.0, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Variance 4.0 gives a standard deviation of 2, so rho 0.5 adds one frame: 3.0 + 2 x 0.5 = 4.
    const ModelSet model = DurationModel(c.means, std::vector<double>(c.means.size(), 4.0));
    double remainder = 0.0;
    EXPECT_EQ(Durations(model, c.rho, c.speed, remainder), c.expected) << c.name;
  }
}

TEST(StateDurations, TheRemainderCarriesIntoTheNextLabel) {
  // One state with mean 2.5; over four labels the carry alternates the durations so the frames add
  // up to 4 x 2.5 = 10.
  const ModelSet model = DurationModel({2.5}, {1.0});
  double remainder = 0.0;
  std::vector<int> sequence;
  for (int label = 0; label < 4; ++label) sequence.push_back(Durations(model, 0.0, 1.0, remainder)[0]);
  // 2.5 -> 3 (carry -.5), 2.5 - .5 -> 2 (carry 0), and so on: 10 frames in all.
  EXPECT_EQ(sequence, (std::vector<int>{3, 2, 3, 2}));
}

TEST(StateDurations, BrokenPdfValuesStayWithinTheFrameBound) {
  // 1e30 must stop at kMaxStateFrames, while -5 and NaN must fall to the one-frame floor instead
  // of producing a negative or undefined count.
  const ModelSet model = DurationModel({1e30, -5.0, std::nan("")}, {1.0, 1.0, 1.0});
  double remainder = 0.0;
  const std::vector<int> durations = Durations(model, 0.0, 1.0, remainder);
  EXPECT_EQ(durations[0], kMaxStateFrames);
  EXPECT_EQ(durations[1], 1);
  EXPECT_EQ(durations[2], 1);
}

}  // namespace
