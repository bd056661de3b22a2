/*
 * Solves each dimension of a parameter stream independently for its static trajectory, given
 * per-frame means and inverse variances. Reset shapes and zeroes the arrays, and the caller then
 * fills in the means and inverse variances. Generate builds the band of the normal equations,
 * factors it and substitutes back into the static array. The work arrays are reassigned on each
 * Generate and keep their capacity.
 */
#include "engine/synth/parameter_generation.h"

#include <cstddef>

namespace {

// Coefficients of the windows at offsets -1, 0, +1.
constexpr double kWindow[kMaxWindows][3] = {{0.0, 1.0, 0.0}, {-0.5, 0.0, 0.5}, {1.0, -2.0, 1.0}};

}  // namespace

// For example, 2.0 gives 0.5, 1e-20 gives 1e38 and 1e20 gives 0, so a huge variance switches a
// feature off.
double InverseVariance(double variance) {
  if (variance >= 1.0e19 || variance <= -1.0e19) return 0.0;
  if (variance >= 0.0 && variance <= 1.0e-19) return 1.0e38;
  if (variance < 0.0 && variance >= -1.0e-19) return -1.0e38;
  return 1.0 / variance;
}

void ParameterStream::Reset(int frames, int vectorSize, int windows) {
  frames_ = frames;
  vectorSize_ = vectorSize;
  windows_ = windows;
  // A 75-value vector with 3 windows gives order 25.
  order_ = windows > 0 ? vectorSize / windows : 0;
  const std::size_t rows = static_cast<std::size_t>(frames);
  mean_.assign(rows * vectorSize, 0.0);
  ivar_.assign(rows * vectorSize, 0.0);
  static_.assign(rows * order_, 0.0);
}

void ParameterStream::Generate() {
  const int T = frames_;
  const int M = order_;
  // With no frames or no dimensions nothing is solved, and the static values stay as they were.
  if (T <= 0 || M <= 0) return;
  const std::size_t cells = static_cast<std::size_t>(T) * M;
  diag_.assign(cells, 0.0);
  band1_.assign(cells, 0.0);
  band2_.assign(cells, 0.0);
  rhs_.assign(cells, 0.0);
  AccumulateNormalEquations();
  FactorBands();
  SolveBands();
}

// W' U W and W' U m, observation frame by observation frame; the terms of
// a window that fall outside 0..T-1 are dropped.
void ParameterStream::AccumulateNormalEquations() {
  const int T = frames_;
  const int M = order_;
  std::vector<double>* bands[3] = {&diag_, &band1_, &band2_};
  for (int t = 0; t < T; ++t) {
    for (int w = 0; w < windows_; ++w) {
      const double* u = ivar_.data() + static_cast<std::size_t>(t) * vectorSize_ + w * M;
      const double* mu = mean_.data() + static_cast<std::size_t>(t) * vectorSize_ + w * M;
      for (int k1 = -kWindowExtent; k1 <= kWindowExtent; ++k1) {
        const double c1 = kWindow[w][k1 + 1];
        const int row = t + k1;
        // Window w at frame t puts its coefficient for offset k1 on row t + k1. Zero coefficients
        // are skipped, so the static window touches only the diagonal.
        if (c1 == 0.0 || row < 0 || row >= T) continue;
        double* r = rhs_.data() + static_cast<std::size_t>(row) * M;
        for (int d = 0; d < M; ++d) {
          // An unused feature (inverse variance 0) adds nothing, whatever its mean.
          if (u[d] != 0.0) r[d] += c1 * u[d] * mu[d];
        }
        // Only pairs with k2 >= k1 are added, since the matrix is symmetric, and the distance k2 -
        // k1 picks the diagonal, band1 or band2. The delta-delta window at frame t adds 4u to row
        // t's diagonal and u to band2 of row t - 1.
        for (int k2 = k1; k2 <= kWindowExtent; ++k2) {
          const double c2 = kWindow[w][k2 + 1];
          if (c2 == 0.0 || t + k2 >= T) continue;
          double* a = bands[k2 - k1]->data() + static_cast<std::size_t>(row) * M;
          const double c = c1 * c2;
          for (int d = 0; d < M; ++d) a[d] += c * u[d];
        }
      }
    }
  }
}

// L D L' in place: diag_ becomes D, band1_/band2_ the entries of L' one and
// two places right of the diagonal.
void ParameterStream::FactorBands() {
  const int T = frames_;
  const int M = order_;
  for (int t = 0; t < T; ++t) {
    double* D = diag_.data() + static_cast<std::size_t>(t) * M;
    double* U1 = band1_.data() + static_cast<std::size_t>(t) * M;
    double* U2 = band2_.data() + static_cast<std::size_t>(t) * M;
    for (int d = 0; d < M; ++d) {
      double dt = D[d];
      double u1 = U1[d];
      if (t >= 1) {
        const std::size_t p = static_cast<std::size_t>(t - 1) * M + d;
        dt -= band1_[p] * band1_[p] * diag_[p];
        u1 -= band1_[p] * band2_[p] * diag_[p];
      }
      if (t >= 2) {
        const std::size_t q = static_cast<std::size_t>(t - 2) * M + d;
        dt -= band2_[q] * band2_[q] * diag_[q];
      }
      // A non-positive pivot zeroes the whole row, so that frame's unknown is then set only by its
      // neighbours in the back substitution.
      if (dt > 0.0) {
        D[d] = dt;
        U1[d] = u1 / dt;
        U2[d] = U2[d] / dt;
      } else {
        D[d] = 0.0;
        U1[d] = 0.0;
        U2[d] = 0.0;
      }
    }
  }
}

// Forward substitution (L g = r) in rhs_, then backward (D L' c = g).
void ParameterStream::SolveBands() {
  const int T = frames_;
  const int M = order_;
  for (int t = 1; t < T; ++t) {
    double* g = rhs_.data() + static_cast<std::size_t>(t) * M;
    const double* g1 = g - M;
    const double* l1 = band1_.data() + static_cast<std::size_t>(t - 1) * M;
    // L's entries below the diagonal are the L' entries of earlier rows, so row t subtracts band1
    // of row t - 1 and band2 of row t - 2.
    for (int d = 0; d < M; ++d) g[d] -= l1[d] * g1[d];
    if (t >= 2) {
      const double* g2 = g - 2 * M;
      const double* l2 = band2_.data() + static_cast<std::size_t>(t - 2) * M;
      for (int d = 0; d < M; ++d) g[d] -= l2[d] * g2[d];
    }
  }
  for (int t = T - 1; t >= 0; --t) {
    const std::size_t at = static_cast<std::size_t>(t) * M;
    double* c = static_.data() + at;
    for (int d = 0; d < M; ++d) {
      // A zeroed pivot gives 0 here instead of a division.
      double v = diag_[at + d] > 0.0 ? rhs_[at + d] / diag_[at + d] : 0.0;
      if (t + 1 < T) v -= band1_[at + d] * c[M + d];
      if (t + 2 < T) v -= band2_[at + d] * c[2 * M + d];
      c[d] = v;
    }
  }
}
