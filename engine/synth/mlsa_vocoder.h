// The engine's vocoder: a pulse train (voiced) or Gaussian noise (unvoiced)
// drives a mel-log-spectrum-approximation (MLSA) filter whose coefficients
// move sample by sample from one frame's mel-cepstrum to the next, with an
// optional postfilter. One per engine, kept for the engine's life: filter
// memory, pitch phase and noise carry from chunk to chunk. Its buffers are
// sized once by Prepare; no frame allocates.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/win32/types.h"

// Padé approximation of order 5 of the exponential.
constexpr int kPadeOrder = 5;
// Impulse-response length (and warped cepstrum size) of the postfilter's
// energy measure.
constexpr int kEnergyLength = 96;

// The MLSA filter (a first-order section that uses b[1] in cascade with an
// FIR section that uses b[2..m]), with its delay memory.
class MlsaFilter {
 public:
  // Sizes the memory for orders up to `maxOrder` and clears it.
  void Prepare(int maxOrder);
  void Clear();
  // Filters one sample with order m <= maxOrder; `b` holds b[0..max(m, 1)]
  // (b[0] is not used here: the caller applies the gain exp(b[0]) to the
  // input).
  double Filter(double x, double alpha, const double* b, int m);

 private:
  int maxOrder_ = 0;
  std::array<double, kPadeOrder + 1> d1_{};
  std::array<double, kPadeOrder + 1> p1_{};
  // The five delay lines of the FIR section side by side: tap k of stage s
  // at k * kPadeOrder + s, so one pass over the taps serves all five stages.
  std::vector<double> lines_;
  std::array<double, kPadeOrder + 1> p2_{};
};

// Gaussian noise by the polar method over the classic 32-bit linear
// congruential generator (next = next * 1103515245 + 12345, from next = 1).
// The second value of every pair is scaled down by 0.01: the engine's
// unvoiced sound has always been made that way, and the voices sound so.
class NoiseSource {
 public:
  double Next();

 private:
  double Uniform();
  std::uint32_t next_ = 1;
  bool pairReady_ = false;
  double second_ = 0;
};

class MlsaVocoder {
 public:
  // Sizes the buffers for mel-cepstra of order up to `order` and fixes the
  // rate and frame period. Resets every state.
  void Prepare(int order, int rate, int framePeriod);
  int FramePeriod() const { return framePeriod_; }
  int Rate() const { return rate_; }

  // One frame of 16-bit samples from F0 (Hz; 0, negative or not finite means
  // unvoiced) and the static mel-cepstrum mc[0..m], m <= the prepared order.
  // Output is multiplied by `gain` and clipped to the 16-bit range (towards
  // zero otherwise; an undefined value gives 0).
  void SynthesizeFrame(double f0, const double* mc, int m, double alpha, double beta, double gain, SHORT* out);

  // A filter output times the gain as a 16-bit sample: clipped to the range,
  // otherwise truncated towards zero; an undefined value gives 0.
  static SHORT ToSample(double value);

  // The building blocks, public for the tests that compare them with SPTK.
  // mc[0..m] -> b[0..m]: b[m] = c[m], b[i] = c[i] - alpha * b[i+1].
  static void McepToFilterCoefficients(const double* mc, int m, double alpha, double* b);
  // Postfilter: sharpens b[2..m] by (1 + beta) (b[1] by beta * alpha * c[2])
  // and restores the frame's energy through b[0].
  void Postfilter(const double* mc, int m, double alpha, double beta, double* b);
  // Energy of the impulse response (kEnergyLength points) of filter b.
  double FilterEnergy(const double* b, int m, double alpha);
  // One frame of raw excitation for pitch period `period` (samples, 0 for
  // unvoiced), the period moving linearly from the previous frame's.
  void NextExcitation(double period, double* x);
  // Filters one frame of excitation `x` into `y`, the coefficients moving
  // linearly from the previous frame's to `b`; non-zero input is scaled by
  // exp(b[0]) of the moment.
  void FilterFrame(const double* x, const double* b, int m, double alpha, double* y);

 private:
  void BuildWarpMatrix(int m, double alpha);

  int order_ = 0;
  int rate_ = 0;
  int framePeriod_ = 0;
  double previousPeriod_ = -1.0;  // below 0: no frame made yet
  double phase_ = 0;
  std::vector<double> current_;  // coefficients of the moment
  std::vector<double> target_;
  std::vector<double> increment_;
  std::vector<double> excitation_;
  std::vector<double> output_;
  std::vector<double> cepstrum_;  // postfilter work, order + 2 values
  // The warping to a plain cepstrum is linear in the mel-cepstrum: its
  // matrix (column i: the warped unit vector i) is built once per alpha and
  // order.
  std::vector<double> warpMatrix_;
  double warpAlpha_ = 0;
  int warpOrder_ = -1;
  std::array<double, kEnergyLength> warped_{};
  std::array<double, kEnergyLength> weighted_{};
  std::array<double, kEnergyLength> partial_{};
  MlsaFilter filter_;
  NoiseSource noise_;
};
