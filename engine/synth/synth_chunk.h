// One chunk of synthesised audio and the timings its events are made from
// (CSynthChunk): the synthesizers fill it, the Speak loop writes it out and
// sends its events. One chunk is reused for every chunk of a sentence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/types.h"

// The timings' counts are bytes: a chunk never covers more units, labels or
// syllables than this.
constexpr int kMaxChunkUnits = 255;

// The viseme id of silence, also the "next" id after a chunk's last label.
constexpr WORD kSilenceViseme = 50;

struct LabelTiming {
  WORD eventId = 0;  // viseme id
  DWORD bytes = 0;   // output bytes of the label
};

struct UnitTiming {
  WORD scaledLength = 0;  // four times the unit's length in ms
  // Output bytes before this unit's start since the previous unit's start
  // (the first entry covers what precedes the first unit).
  DWORD bytes = 0;
};

class CSynthChunk {
 public:
  CSynthChunk() = default;
  virtual ~CSynthChunk() = default;
  CSynthChunk(const CSynthChunk&) = delete;
  CSynthChunk& operator=(const CSynthChunk&) = delete;

  // Clears the byte count, duration, silence length, timings and flags.
  void Reset();
  // Grows the sample buffer to `bytes`, keeping its contents; false (and
  // capacity 0) when memory cannot be had.
  bool Alloc(std::size_t bytes);
  std::size_t Capacity() const { return samples.size(); }
  // Releases the timings once their events are sent.
  void ReleaseTimings();

  void SetSilence(bool on) { flags = on ? (flags | kSilenceFlag) : (flags & ~kSilenceFlag); }
  void SetMore(bool on) { flags = on ? (flags | kMoreFlag) : (flags & ~kMoreFlag); }
  bool IsSilence() const { return (flags & kSilenceFlag) != 0; }
  // No further silence follows this chunk.
  bool IsLast() const { return (flags & kMoreFlag) == 0; }

  // 16-bit little-endian PCM (or one µ-law byte per sample).
  std::vector<BYTE> samples;
  std::int32_t byteCount = 0;
  WORD durationMs = 0;
  std::int16_t silenceMs = 0;  // for a chunk made from a silence unit
  std::vector<LabelTiming> labels;
  // Bytes before each syllable's start since the previous syllable's start
  // (the word events of Chinese units).
  std::vector<DWORD> syllableBytes;
  std::vector<DWORD> englishWordBytes;
  std::vector<UnitTiming> units;  // the phoneme events
  char pitchFile[256] = {};

 private:
  static constexpr BYTE kSilenceFlag = 1;
  static constexpr BYTE kMoreFlag = 2;
  BYTE flags = 0;
};

// Zeroes up to a buffer's worth of 16-bit samples: answers how many
// (the smaller of `wanted` and capacity ÷ 2) and leaves the rest in
// `*remaining`.
int FillSilence(int wanted, CSynthChunk& chunk, int* remaining);
