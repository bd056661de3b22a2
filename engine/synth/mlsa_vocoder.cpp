#include "engine/synth/mlsa_vocoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPade[kPadeOrder + 1] = {1.0, 0.4999391, 0.1107098, 0.01369984, 0.0009564853, 0.00003041721};

// dst[i] += src[i] * scale for i < n, two lanes at a time (the baseline
// x86-64 vector width, which the compiler does not use on its own here).
void AddScaled(double* __restrict dst, const double* __restrict src, double scale, int n) {
  using Pair = double __attribute__((vector_size(16)));
  const Pair factor = {scale, scale};
  int i = 0;
  for (; i + 2 <= n; i += 2) {
    Pair a, b;
    std::memcpy(&a, dst + i, sizeof a);
    std::memcpy(&b, src + i, sizeof b);
    a += b * factor;
    std::memcpy(dst + i, &a, sizeof a);
  }
  for (; i < n; ++i) dst[i] += src[i] * scale;
}

}  // namespace

void MlsaFilter::Prepare(int maxOrder) {
  maxOrder_ = std::max(maxOrder, 1);
  lines_.assign(static_cast<std::size_t>(kPadeOrder) * (maxOrder_ + 1), 0.0);
  Clear();
}

void MlsaFilter::Clear() {
  d1_.fill(0.0);
  p1_.fill(0.0);
  p2_.fill(0.0);
  std::fill(lines_.begin(), lines_.end(), 0.0);
}

double MlsaFilter::Filter(double x, double alpha, const double* b, int m) {
  const double aa = 1.0 - alpha * alpha;

  // First section: the single coefficient b[1] through the Padé cascade.
  double out = 0.0;
  for (int i = kPadeOrder; i >= 1; --i) {
    d1_[i] = aa * p1_[i - 1] + alpha * d1_[i];
    p1_[i] = d1_[i] * b[1];
    const double v = p1_[i] * kPade[i];
    x += (i & 1) ? v : -v;
    out += v;
  }
  p1_[0] = x;
  x += out;

  // Second section: b[2..m] as FIR stages through the Padé cascade. Stage
  // s reads stage s-1's output of the last sample, so the five stages of one
  // sample are independent and run side by side. The textbook stage updates
  // every tap from its neighbours and then shifts its line by one; computing
  // each new tap from the old taps k-1 and k is the same without the shift.
  double y[kPadeOrder] = {};
  m = std::min(m, maxOrder_);
  if (m >= 2) {
    double before[kPadeOrder];
    double last[kPadeOrder];
    double* row = lines_.data() + kPadeOrder;
#pragma GCC unroll 5
    for (int s = 0; s < kPadeOrder; ++s) {
      before[s] = row[s];
      last[s] = row[s] = aa * p2_[s] + alpha * row[s];
    }
    for (int k = 2; k <= m; ++k) {
      row += kPadeOrder;
      const double bk = b[k];
#pragma GCC unroll 5
      for (int s = 0; s < kPadeOrder; ++s) {
        const double old = row[s];
        last[s] = row[s] = before[s] + alpha * (old - last[s]);
        before[s] = old;
        y[s] += last[s] * bk;
      }
    }
  }
  for (int s = 0; s < kPadeOrder; ++s) p2_[s + 1] = y[s];
  out = 0.0;
  for (int i = kPadeOrder; i >= 1; --i) {
    const double v = p2_[i] * kPade[i];
    x += (i & 1) ? v : -v;
    out += v;
  }
  p2_[0] = x;
  return out + x;
}

double NoiseSource::Uniform() {
  next_ = next_ * 1103515245u + 12345u;
  return static_cast<double>((next_ >> 16) & 0x7FFF) / 32767.0;
}

double NoiseSource::Next() {
  if (pairReady_) {
    pairReady_ = false;
    return second_;
  }
  double r1 = 0;
  double r2 = 0;
  double s = 0;
  do {
    r1 = 2.0 * Uniform() - 1.0;
    r2 = 2.0 * Uniform() - 1.0;
    s = r1 * r1 + r2 * r2;
  } while (s > 1.0 || s == 0.0);
  s = std::sqrt(-2.0 * std::log(s) / s);
  second_ = r2 * s * 0.01;
  pairReady_ = true;
  return r1 * s;
}

void MlsaVocoder::Prepare(int order, int rate, int framePeriod) {
  order_ = std::max(order, 0);
  rate_ = rate;
  framePeriod_ = std::max(framePeriod, 1);
  const std::size_t coefficients = static_cast<std::size_t>(std::max(order_, 1)) + 1;
  current_.assign(coefficients, 0.0);
  target_.assign(coefficients, 0.0);
  increment_.assign(coefficients, 0.0);
  cepstrum_.assign(coefficients, 0.0);
  excitation_.assign(static_cast<std::size_t>(framePeriod_), 0.0);
  output_.assign(static_cast<std::size_t>(framePeriod_), 0.0);
  filter_.Prepare(order_);
  noise_ = NoiseSource{};
  previousPeriod_ = -1.0;
  phase_ = 0.0;
}

void MlsaVocoder::McepToFilterCoefficients(const double* mc, int m, double alpha, double* b) {
  b[m] = mc[m];
  for (int i = m - 1; i >= 0; --i) b[i] = mc[i] - alpha * b[i + 1];
}

double MlsaVocoder::FilterEnergy(const double* b, int m, double alpha) {
  // Back to mel-cepstrum, then warped to a plain cepstrum of kEnergyLength
  // values (all-pass constant -alpha), whose impulse response is measured.
  double* c = cepstrum_.data();
  c[m] = b[m];
  for (int i = m - 1; i >= 0; --i) c[i] = b[i] + alpha * b[i + 1];

  if (alpha != warpAlpha_ || m != warpOrder_) BuildWarpMatrix(m, alpha);
  double* g = warped_.data();
  std::fill(warped_.begin(), warped_.end(), 0.0);
  for (int i = 0; i <= m; ++i) {
    AddScaled(g, warpMatrix_.data() + static_cast<std::size_t>(i) * kEnergyLength, c[i], kEnergyLength);
  }

  // h[0] = exp(g[0]); h[n] = sum over k = 1..n of k g[k] h[n-k] / n. Each
  // h[n], once known, is added into the sums of all later points: those
  // updates are independent of one another, where the textbook inner sum is
  // one long chain of additions.
  double* kg = weighted_.data();
  double* sum = partial_.data();
  for (int k = 0; k < kEnergyLength; ++k) {
    kg[k] = k * g[k];
    sum[k] = 0.0;
  }
  double energy = 0.0;
  for (int n = 0; n < kEnergyLength; ++n) {
    const double h = n == 0 ? std::exp(g[0]) : sum[n] / n;
    energy += h * h;
    // sum[n + k] += k g[k] h[n] for k = 1 .. kEnergyLength - 1 - n.
    AddScaled(sum + n + 1, kg + 1, h, kEnergyLength - 1 - n);
  }
  return energy;
}

void MlsaVocoder::BuildWarpMatrix(int m, double alpha) {
  // The frequency transformation of a cepstrum c[0..m]: for i from m down to
  // 0, with e the previous g: g[0] = c[i] + a e[0]; g[1] = (1 - a^2) e[0] +
  // a e[1]; g[j] = e[j-1] + a (e[j] - g[j-1]). Run once per unit vector.
  const double a = -alpha;
  const double aa = 1.0 - a * a;
  warpMatrix_.assign(static_cast<std::size_t>(m + 1) * kEnergyLength, 0.0);
  std::array<double, kEnergyLength> g{};
  std::array<double, kEnergyLength> e{};
  for (int unit = 0; unit <= m; ++unit) {
    g.fill(0.0);
    for (int i = m; i >= 0; --i) {
      e = g;
      g[0] = (i == unit ? 1.0 : 0.0) + a * e[0];
      g[1] = aa * e[0] + a * e[1];
      for (int j = 2; j < kEnergyLength; ++j) g[j] = e[j - 1] + a * (e[j] - g[j - 1]);
    }
    std::copy(g.begin(), g.end(), warpMatrix_.begin() + static_cast<std::ptrdiff_t>(unit) * kEnergyLength);
  }
  warpAlpha_ = alpha;
  warpOrder_ = m;
}

void MlsaVocoder::Postfilter(const double* mc, int m, double alpha, double beta, double* b) {
  const double before = FilterEnergy(b, m, alpha);
  b[1] -= beta * alpha * mc[2];
  for (int k = 2; k <= m; ++k) b[k] *= 1.0 + beta;
  const double after = FilterEnergy(b, m, alpha);
  b[0] += std::log(before / after) / 2.0;
}

void MlsaVocoder::NextExcitation(double period, double* x) {
  if (previousPeriod_ < 0.0) {
    previousPeriod_ = period;
    phase_ = period;
  }
  double increment = 0.0;
  if (previousPeriod_ != 0.0 && period != 0.0) {
    increment = (period - previousPeriod_) / framePeriod_;
  } else {
    phase_ = period;
    previousPeriod_ = 0.0;
  }
  for (int j = 0; j < framePeriod_; ++j) {
    if (previousPeriod_ == 0.0) {
      x[j] = noise_.Next();
    } else {
      phase_ += 1.0;
      if (phase_ >= previousPeriod_) {
        x[j] = std::sqrt(previousPeriod_);
        phase_ -= previousPeriod_;
      } else {
        x[j] = 0.0;
      }
    }
    previousPeriod_ += increment;
  }
  previousPeriod_ = period;
}

void MlsaVocoder::FilterFrame(const double* x, const double* b, int m, double alpha, double* y) {
  const int top = std::max(m, 1);
  double* current = current_.data();
  double* increment = increment_.data();
  for (int k = 0; k <= top; ++k) increment[k] = (b[k] - current[k]) / framePeriod_;
  // exp(current[0]) moves by the factor exp(increment[0]) per sample.
  double gain = std::exp(current[0]);
  const double step = std::exp(increment[0]);
  bool finite = true;
  for (int j = 0; j < framePeriod_; ++j) {
    y[j] = filter_.Filter(x[j] != 0.0 ? x[j] * gain : 0.0, alpha, current, m);
    finite = finite && std::isfinite(y[j]);
    for (int k = 0; k <= top; ++k) current[k] += increment[k];
    gain *= step;
  }
  std::copy(b, b + top + 1, current);
  // An unstable frame (a broken parameter) would otherwise leave undefined
  // values in the memory for the rest of the engine's life.
  if (!finite) filter_.Clear();
}

void MlsaVocoder::SynthesizeFrame(double f0, const double* mc, int m, double alpha, double beta, double gain,
                                  SHORT* out) {
  m = std::clamp(m, 0, order_);
  const double period = f0 > 0.0 && std::isfinite(f0) ? rate_ / f0 : 0.0;

  std::fill(target_.begin(), target_.end(), 0.0);
  McepToFilterCoefficients(mc, m, alpha, target_.data());
  if (beta > 0.0 && m >= 2) Postfilter(mc, m, alpha, beta, target_.data());

  NextExcitation(std::isfinite(period) ? period : 0.0, excitation_.data());
  FilterFrame(excitation_.data(), target_.data(), m, alpha, output_.data());
  for (int j = 0; j < framePeriod_; ++j) out[j] = ToSample(output_[j] * gain);
}

SHORT MlsaVocoder::ToSample(double value) {
  if (value > 32767.0) return 32767;
  if (value < -32768.0) return -32768;
  if (value != value) return 0;
  return static_cast<SHORT>(value);
}
