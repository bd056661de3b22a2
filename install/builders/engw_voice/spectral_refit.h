// A linear map between mel-cepstra of different order, all-pass constant
// and sampling rate. The log amplitude spectrum is linear in the
// mel-cepstrum, so one least-squares fit over a dense frequency grid of the
// band both share gives a matrix that carries means (and, through it,
// diagonal variances) of every delta window alike. Used by the voice
// converter.
#pragma once

#include <vector>

struct CepstralAxis {
  int order = 0;     // highest coefficient index
  double alpha = 0;  // all-pass constant
  double rate = 0;   // sampling rate in Hz
};

class SpectralMap {
 public:
  // Fits the map from `from` to `to` over `points` frequencies spread evenly
  // from 0 Hz to `bandTop` Hz (at most half of either rate).
  SpectralMap(const CepstralAxis& from, const CepstralAxis& to, double bandTop, int points);

  int Rows() const { return to_.order + 1; }
  int Columns() const { return from_.order + 1; }
  double At(int row, int column) const { return m_[static_cast<std::size_t>(row) * Columns() + column]; }

  // out[0..Rows) = M in[0..Columns).
  void MapMeans(const double* in, double* out) const;
  // out = diag(M diag(in) M^T): the variances of the mapped vector when the
  // inputs are independent.
  void MapVariances(const double* in, double* out) const;

  // Root-mean-square difference in dB between the log amplitude spectra of
  // `source` (on the `from` axis) and `target` (on the `to` axis) over the
  // fitted grid.
  double DistanceDb(const double* source, const double* target) const;

 private:
  CepstralAxis from_;
  CepstralAxis to_;
  std::vector<double> grid_;         // Hz
  std::vector<double> sourceBasis_;  // grid x Columns: cos(m w~) per frequency
  std::vector<double> targetBasis_;  // grid x Rows
  std::vector<double> m_;            // Rows x Columns, row-major
};

// ln|H| at `hz` of a mel-cepstrum c[0..order] on `axis`.
double MelCepstralLogAmplitude(const double* c, const CepstralAxis& axis, double hz);
