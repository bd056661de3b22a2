/*
 * Carries mel-cepstra from one axis to another by least squares over log amplitude spectra. The
 * constructor samples both axes' cosine bases on an evenly spaced frequency grid, sums the normal
 * equations of the target basis against the source basis and solves them by Cholesky. The matrix
 * and the stored bases then serve MapMeans, MapVariances and DistanceDb without being recomputed.
 * Warp first puts each frequency on its axis's warped scale, so row m of both bases stands for the
 * same frequency in Hz.
 */
#include "install/builders/engw_voice/spectral_refit.h"

#include <cmath>
#include <numbers>

namespace {

// The all-pass warped frequency of `omega` (radians per sample).
double Warp(double omega, double alpha) {
  // Maps 0 to 0 and pi to pi, where sin vanishes; for alpha > 0 the slope at 0 is 1 + 2 alpha / (1
  // - alpha), which stretches low frequencies.
  return omega + 2.0 * std::atan(alpha * std::sin(omega) / (1.0 - alpha * std::cos(omega)));
}

// cos(m w~) for m = 0..order at `hz`: the row of the log-spectrum basis.
void BasisRow(const CepstralAxis& axis, double hz, double* row) {
  const double w = Warp(2.0 * std::numbers::pi * hz / axis.rate, axis.alpha);
  for (int m = 0; m <= axis.order; ++m) row[m] = std::cos(m * w);
}

// Solves G X = R in place for a symmetric positive definite G (n x n) and
// R (n x k), both row-major; X overwrites R.
void CholeskySolve(std::vector<double>& g, std::vector<double>& r, int n, int k) {
  // The lower factor L overwrites g's lower triangle in place, and the upper triangle is left as
  // it was.
  for (int j = 0; j < n; ++j) {
    double d = g[j * n + j];
    for (int p = 0; p < j; ++p) d -= g[j * n + p] * g[j * n + p];
    d = std::sqrt(d);
    g[j * n + j] = d;
    for (int i = j + 1; i < n; ++i) {
      double s = g[i * n + j];
      for (int p = 0; p < j; ++p) s -= g[i * n + p] * g[j * n + p];
      g[i * n + j] = s / d;
    }
  }
  // Each right-hand column is solved independently with the same factor.
  for (int c = 0; c < k; ++c) {
    for (int i = 0; i < n; ++i) {  // L y = r
      double s = r[i * k + c];
      for (int p = 0; p < i; ++p) s -= g[i * n + p] * r[p * k + c];
      r[i * k + c] = s / g[i * n + i];
    }
    for (int i = n - 1; i >= 0; --i) {  // L^T x = y
      double s = r[i * k + c];
      for (int p = i + 1; p < n; ++p) s -= g[p * n + i] * r[p * k + c];
      r[i * k + c] = s / g[i * n + i];
    }
  }
}

}  // namespace

double MelCepstralLogAmplitude(const double* c, const CepstralAxis& axis, double hz) {
  const double w = Warp(2.0 * std::numbers::pi * hz / axis.rate, axis.alpha);
  double sum = 0;
  for (int m = 0; m <= axis.order; ++m) sum += c[m] * std::cos(m * w);
  return sum;
}

SpectralMap::SpectralMap(const CepstralAxis& from, const CepstralAxis& to, double bandTop, int points)
    : from_(from), to_(to) {
  const int n = Rows();
  const int k = Columns();
  // A single point sits at 0 Hz, so the division needs points > 1.
  for (int i = 0; i < points; ++i) grid_.push_back(points > 1 ? bandTop * i / (points - 1) : 0.0);
  std::vector<double> g(static_cast<std::size_t>(n) * n, 0.0);
  std::vector<double> r(static_cast<std::size_t>(n) * k, 0.0);
  std::vector<double> a(static_cast<std::size_t>(k));
  std::vector<double> b(static_cast<std::size_t>(n));
  for (double hz : grid_) {
    BasisRow(from_, hz, a.data());
    BasisRow(to_, hz, b.data());
    sourceBasis_.insert(sourceBasis_.end(), a.begin(), a.end());
    targetBasis_.insert(targetBasis_.end(), b.begin(), b.end());
    // G accumulates b b^T and R accumulates b a^T, so M = G^-1 R gives the target coefficients
    // whose log spectrum best matches the source's at the grid frequencies.
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) g[i * n + j] += b[i] * b[j];
      for (int j = 0; j < k; ++j) r[i * k + j] += b[i] * a[j];
    }
  }
  CholeskySolve(g, r, n, k);
  // r now holds M, Rows x Columns, row-major as At reads it.
  m_ = std::move(r);
}

void SpectralMap::MapMeans(const double* in, double* out) const {
  for (int i = 0; i < Rows(); ++i) {
    double s = 0;
    for (int j = 0; j < Columns(); ++j) s += At(i, j) * in[j];
    out[i] = s;
  }
}

void SpectralMap::MapVariances(const double* in, double* out) const {
  for (int i = 0; i < Rows(); ++i) {
    double s = 0;
    // Variances of independent inputs add with squared weights, so only squared entries of M are
    // needed.
    for (int j = 0; j < Columns(); ++j) s += At(i, j) * At(i, j) * in[j];
    out[i] = s;
  }
}

double SpectralMap::DistanceDb(const double* source, const double* target) const {
  double sum = 0;
  const std::size_t k = static_cast<std::size_t>(Columns());
  const std::size_t n = static_cast<std::size_t>(Rows());
  for (std::size_t g = 0; g < grid_.size(); ++g) {
    double d = 0;
    for (std::size_t m = 0; m < k; ++m) d += source[m] * sourceBasis_[g * k + m];
    for (std::size_t m = 0; m < n; ++m) d -= target[m] * targetBasis_[g * n + m];
    sum += d * d;
  }
  // 20 / ln 10, about 8.686, turns a natural-log amplitude into dB; a difference of 0.1 at every
  // grid point gives about 0.87 dB.
  return 20.0 / std::numbers::ln10 * std::sqrt(sum / static_cast<double>(grid_.size()));
}
