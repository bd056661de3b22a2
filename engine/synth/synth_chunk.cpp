/*
 * Buffer and timing housekeeping for a synthesis chunk, plus filling a chunk with silence.
 */
#include "engine/synth/synth_chunk.h"

#include <algorithm>
#include <cstring>
#include <new>

void CSynthChunk::Reset() {
  byteCount = 0;
  durationMs = 0;
  silenceMs = 0;
  ReleaseTimings();
  flags = 0;
}

bool CSynthChunk::Alloc(std::size_t bytes) {
  try {
    samples.resize(bytes);
    return true;
  } catch (const std::bad_alloc&) {
    // After a failed resize the buffer is emptied, so Capacity reads 0.
    samples.clear();
    return false;
  }
}

void CSynthChunk::ReleaseTimings() {
  labels.clear();
  syllableBytes.clear();
  englishWordBytes.clear();
  units.clear();
}

int FillSilence(int wanted, CSynthChunk& chunk, int* remaining) {
  wanted = std::max(wanted, 0);
  // For example, wanted 5000 with an 8000-byte buffer zeroes 4000 samples and leaves 1000 in
  // *remaining.
  const int n = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(wanted), chunk.Capacity() / 2));
  std::memset(chunk.samples.data(), 0, static_cast<std::size_t>(n) * 2);
  *remaining = wanted - n;
  return n;
}
