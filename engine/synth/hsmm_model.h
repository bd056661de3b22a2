// The Gaussian pdfs of a voice's hidden-semi-Markov model set: state
// durations, mel-cepstrum and multi-space log F0, read from the big-endian
// files dp.bin, sp.bin and pp.bin. Owned by the voice's engine, read-only
// once loaded; values are kept as doubles in flat arrays.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

// One log-F0 stream record of a pdf (static, delta or delta-delta).
struct LogF0Stream {
  double mean = 0;
  double variance = 0;
  double voicedWeight = 0;
  double unvoicedWeight = 0;
};

struct ModelSet {
  int stateCount = 0;          // S, emitting states per model
  int logF0StreamCount = 0;    // L
  int mcepVectorSize = 0;      // V, static and delta coefficients together
  int durationPdfCount = 0;    // D

  // D records of S means then S variances.
  std::vector<double> durationPdfs;
  // Per state: its pdf count and the offset of its first pdf in mcepPdfs
  // (records of V means then V variances) and in logF0Pdfs (records of L
  // streams).
  std::vector<int> mcepPdfCount;
  std::vector<std::size_t> mcepOffset;
  std::vector<double> mcepPdfs;
  std::vector<int> logF0PdfCount;
  std::vector<std::size_t> logF0Offset;
  std::vector<LogF0Stream> logF0Pdfs;

  // Pdf numbers count from 1; `state` from 0 (the model's state 2 is 0).
  // Callers pass numbers that the loader checked against the counts.
  const double* DurationMeans(int pdf) const {
    return durationPdfs.data() + static_cast<std::size_t>(pdf - 1) * 2 * stateCount;
  }
  const double* DurationVariances(int pdf) const { return DurationMeans(pdf) + stateCount; }
  const double* McepMeans(int state, int pdf) const {
    return mcepPdfs.data() + mcepOffset[state] + static_cast<std::size_t>(pdf - 1) * 2 * mcepVectorSize;
  }
  const double* McepVariances(int state, int pdf) const { return McepMeans(state, pdf) + mcepVectorSize; }
  const LogF0Stream* LogF0Streams(int state, int pdf) const {
    return logF0Pdfs.data() + logF0Offset[state] + static_cast<std::size_t>(pdf - 1) * logF0StreamCount;
  }
};

// Reads the three pdf files (their whole bytes) into `out`. Every count must
// be above 0, every file must hold all the values its counts announce, and
// each log-F0 stream's voiced and unvoiced weights must be non-negative and
// sum to 0.99..1.01; anything else is refused with a diagnostic
// and leaves `out` empty.
bool LoadModelFiles(std::string_view dp, std::string_view sp, std::string_view pp, ModelSet& out);
