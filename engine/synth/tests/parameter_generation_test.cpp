/*
 * Checks ParameterStream::Generate, which finds per-frame static values from per-frame means and
 * inverse variances of up to three windows. The result is compared with a brute-force dense
 * solution over several sizes, including edges and zeroed dynamic weights. Further tests cover the
 * static-only case, a frame with no weight at all, and the clamping done by InverseVariance.
 */
#include "engine/synth/parameter_generation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

namespace {

// The rows are the static value, the central difference (c[t+1] - c[t-1]) / 2, and the second
// difference c[t-1] - 2c[t] + c[t+1].
const double kWindows[3][3] = {{0.0, 1.0, 0.0}, {-0.5, 0.0, 0.5}, {1.0, -2.0, 1.0}};

// The exact answer by brute force: W (one row per frame and window, one
// column per frame, window terms outside the sequence left out), then
// (W'UW) c = W'Um solved by Gaussian elimination with partial pivoting.
std::vector<double> DenseSolve(int T, int windows, const std::vector<double>& mean, const std::vector<double>& ivar) {
  // a is the T by T+1 augmented matrix: W'UW in the first T columns and W'Um in the last.
  std::vector<std::vector<double>> a(T, std::vector<double>(T + 1, 0.0));
  for (int t = 0; t < T; ++t) {
    for (int w = 0; w < windows; ++w) {
      std::vector<double> row(T, 0.0);
      for (int k = -1; k <= 1; ++k) {
        // Window taps outside 0..T-1 are dropped, so at t = 0 the delta row holds only 0.5, at
        // column 1.
        if (t + k >= 0 && t + k < T) row[t + k] = kWindows[w][k + 1];
      }
      // mean and ivar are frame-major, with entry t * windows + w.
      const double u = ivar[t * windows + w];
      const double m = mean[t * windows + w];
      for (int i = 0; i < T; ++i) {
        for (int j = 0; j < T; ++j) a[i][j] += row[i] * u * row[j];
        a[i][T] += row[i] * u * m;
      }
    }
  }
  for (int col = 0; col < T; ++col) {
    int pivot = col;
    for (int r = col + 1; r < T; ++r) {
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    }
    std::swap(a[col], a[pivot]);
    // Gauss–Jordan elimination clears the column in every other row, above and below, so the
    // matrix ends diagonal and each c[t] is a single division.
    for (int r = 0; r < T; ++r) {
      if (r == col) continue;
      const double f = a[r][col] / a[col][col];
      for (int j = col; j <= T; ++j) a[r][j] -= f * a[col][j];
    }
  }
  std::vector<double> c(T);
  for (int t = 0; t < T; ++t) c[t] = a[t][T] / a[t][t];
  return c;
}

TEST(ParameterGeneration, MatchesTheDenseSolutionIncludingTheEdges) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> meanOf(-2.0, 2.0);
  std::uniform_real_distribution<double> ivarOf(0.2, 20.0);
  struct Case {
    int frames;
    int windows;
    int order;
    bool someZeroDynamics;
  } const cases[] = {
      {1, 3, 2, false}, {2, 3, 1, false}, {3, 2, 3, false}, {4, 1, 2, false},
      {7, 3, 3, true},  {12, 2, 2, true}, {30, 3, 1, true}, {5, 3, 4, false},
  };
  for (const Case& c : cases) {
    // Each frame holds order values per window, laid out as w * order + d.
    const int V = c.windows * c.order;
    ParameterStream stream;
    stream.Reset(c.frames, V, c.windows);
    ASSERT_EQ(stream.Order(), c.order);
    // Per dimension: the frame-major mean and ivar of its windows.
    std::vector<std::vector<double>> means(c.order), ivars(c.order);
    for (int t = 0; t < c.frames; ++t) {
      for (int w = 0; w < c.windows; ++w) {
        for (int d = 0; d < c.order; ++d) {
          const double m = meanOf(random);
          double u = ivarOf(random);
          // Zeroes the dynamic weights at a third of the (t, d) pairs. Static weights stay
          // positive, so the system stays solvable.
          if (c.someZeroDynamics && w > 0 && (t + d) % 3 == 0) u = 0.0;
          stream.Mean(t)[w * c.order + d] = m;
          stream.InverseVariances(t)[w * c.order + d] = u;
          means[d].push_back(m);
          ivars[d].push_back(u);
        }
      }
    }
    stream.Generate();
    for (int d = 0; d < c.order; ++d) {
      // Each dimension d is solved on its own from its own means and weights.
      const std::vector<double> exact = DenseSolve(c.frames, c.windows, means[d], ivars[d]);
      for (int t = 0; t < c.frames; ++t) {
        EXPECT_NEAR(stream.Static(t)[d], exact[t], 1e-9 * (1.0 + std::fabs(exact[t])))
            << "T=" << c.frames << " windows=" << c.windows << " d=" << d << " t=" << t;
      }
    }
  }
}

// With only the static window W is the identity, so the solution equals the means whatever the
// positive weights are.
TEST(ParameterGeneration, AStaticOnlyStreamReturnsItsMeans) {
  ParameterStream stream;
  stream.Reset(3, 2, 1);
  for (int t = 0; t < 3; ++t) {
    stream.Mean(t)[0] = t;
    stream.Mean(t)[1] = -t;
    stream.InverseVariances(t)[0] = 2.0;
    stream.InverseVariances(t)[1] = 0.5;
  }
  stream.Generate();
  for (int t = 0; t < 3; ++t) {
    EXPECT_DOUBLE_EQ(stream.Static(t)[0], t);
    EXPECT_DOUBLE_EQ(stream.Static(t)[1], -t);
  }
}

TEST(ParameterGeneration, AFrameWithoutAnyWeightGivesAFiniteAnswer) {
  // All inverse variances 0 at frame 1: the system is singular there.
  ParameterStream stream;
  stream.Reset(3, 1, 1);
  stream.Mean(0)[0] = 1.0;
  stream.InverseVariances(0)[0] = 1.0;
  // The mean of 1e30 has zero weight and must not leak into its neighbours: frames 0 and 2 come
  // back exactly as their means.
  stream.Mean(1)[0] = 1e30;
  stream.Mean(2)[0] = 3.0;
  stream.InverseVariances(2)[0] = 1.0;
  stream.Generate();
  EXPECT_DOUBLE_EQ(stream.Static(0)[0], 1.0);
  EXPECT_TRUE(std::isfinite(stream.Static(1)[0]));
  EXPECT_DOUBLE_EQ(stream.Static(2)[0], 3.0);
}

// InverseVariance gives 0 when |variance| ≥ 1e19. It gives ±1e38 when |variance| ≤ 1e-19, keeping
// the sign and treating 0 as positive. Otherwise it gives 1 / variance.
TEST(ParameterGeneration, InverseVarianceKeepsTheFormatsBounds) {
  struct Case {
    double variance;
    double expected;
  } const cases[] = {
      {1e19, 0.0},     {5e20, 0.0},     {-1e19, 0.0}, {0.0, 1e38},  {1e-19, 1e38},
      {-1e-20, -1e38}, {-1e-19, -1e38}, {4.0, 0.25},  {-2.0, -0.5},
  };
  for (const Case& c : cases) EXPECT_EQ(InverseVariance(c.variance), c.expected) << c.variance;
}

}  // namespace
