// Maximum-likelihood parameter generation with dynamic features: smooth
// static trajectories from per-frame means and inverse variances of static,
// delta and delta-delta features. One stream for the mel-cepstrum and one
// for log F0 live in the engine; their arrays keep their capacity from chunk
// to chunk, so memory follows the longest chunk, not the text.
#pragma once

#include <vector>

// The built-in delta windows: 0 static (1.0), 1 delta (-0.5, 0, 0.5),
// 2 delta-delta (1, -2, 1), each reaching one frame either side at most.
constexpr int kMaxWindows = 3;
constexpr int kWindowExtent = 1;

// 1 / variance, with the bounds of the model format: 0 for |variance| of
// 1e19 or more, +-1e38 for a variance within 1e-19 of 0.
double InverseVariance(double variance);

// A parameter stream: T frames of vectors of V = windows x order values,
// laid out window by window (all static values, then all deltas, ...).
//
// Generation solves (W' U W) c = W' U m for the static sequence c, where W
// maps c to the static and dynamic features of every frame. At the edges of
// the sequence a delta window reaches frames that do not exist: those terms
// are dropped (the missing frames count as 0 in W), so W has exactly T
// columns and nothing outside the sequence is ever read. The band matrix
// (half width 3) is factored as L D L' without square roots; a pivot that is
// not positive (a frame without any finite variance) gives that frame's
// unknown no weight of its own instead of a division by zero.
class ParameterStream {
 public:
  // Shapes the stream for `frames` frames and zeroes every mean and inverse
  // variance. `windows` must be 1..kMaxWindows and divide `vectorSize`.
  void Reset(int frames, int vectorSize, int windows);

  int Frames() const { return frames_; }
  int VectorSize() const { return vectorSize_; }
  int Order() const { return order_; }
  int Windows() const { return windows_; }

  // Row t: vectorSize values; window w's dimension d is at w * Order() + d.
  double* Mean(int t) { return mean_.data() + static_cast<std::size_t>(t) * vectorSize_; }
  double* InverseVariances(int t) { return ivar_.data() + static_cast<std::size_t>(t) * vectorSize_; }

  // Solves for the static trajectories of every dimension.
  void Generate();
  // Order() generated static values of frame t.
  const double* Static(int t) const { return static_.data() + static_cast<std::size_t>(t) * order_; }

 private:
  // The steps of Generate: the band of W' U W and W' U m, its L D L'
  // factoring, then the substitutions that give the static values.
  void AccumulateNormalEquations();
  void FactorBands();
  void SolveBands();

  int frames_ = 0;
  int vectorSize_ = 0;
  int order_ = 0;
  int windows_ = 0;
  std::vector<double> mean_;
  std::vector<double> ivar_;
  std::vector<double> static_;
  // Band of W' U W per frame and dimension: diagonal, +1, +2; then the
  // right-hand side. After factoring, band1/band2 hold L' and diag holds D.
  std::vector<double> diag_;
  std::vector<double> band1_;
  std::vector<double> band2_;
  std::vector<double> rhs_;
};
