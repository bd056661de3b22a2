// What the tone benchmark and the tone test measure of a Mandarin voice's
// speech: F0 by SPTK's SWIPE' tracker in 5 ms frames, each syllable found
// by the phoneme events that kvspeak prints, the start, middle and end of
// its voiced frames, and the figures a listener needs to tell the four
// tones apart.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "install/builders/chn_voice/syllable_recordings.h"

namespace chnvoice {

// F0 in Hz of 16 kHz samples, one value a 5 ms frame (0 unvoiced), by
// `pitch -a 1 -s 16 -p 80 -L 60 -H 500`; `scratch` is a file stem for the
// tracker's input and output. Empty when SPTK fails.
std::vector<float> TrackPitch(std::span<const std::int16_t> samples, const std::filesystem::path& scratch,
                              const RecordingTools& tools = DefaultRecordingTools());

// A syllable's phoneme event from kvspeak's --events lines ("Phoneme OFFSET
// code=CODE ..."): where it starts in 5 ms frames of 16 kHz 16-bit speech,
// and its code (tone × 1000 + the syllable's code; below 1000 for
// punctuation and pauses).
struct PhonemeEvent {
  std::int64_t frame = 0;
  int code = 0;
  int Tone() const { return code / 1000; }
};
// The phoneme events in order, and in `endFrame` (when given) the frame of
// EndStream (-1 without one). Lines of other events are passed over.
std::vector<PhonemeEvent> ParsePhonemeEvents(std::string_view events, std::int64_t* endFrame = nullptr);

// Frames [begin, end) of the event at `index`: up to the next event, the
// last up to `endFrame`.
struct FrameSpan {
  std::int64_t begin = 0;
  std::int64_t end = 0;
};
FrameSpan SpanOf(const std::vector<PhonemeEvent>& events, std::size_t index, std::int64_t endFrame);

// The voiced frames of a syllable: how many, the mean F0 of their first,
// middle and last fifths, and the lowest.
struct ToneContour {
  int voiced = 0;
  double start = 0;
  double middle = 0;
  double end = 0;
  double lowest = 0;
  bool Measured() const { return voiced >= 5; }
};
ToneContour ContourOf(std::span<const float> f0);

// What the four tones of one syllable must show (the tone-1 middle is the
// reference for the third tone's dip).
struct ToneBounds {
  double level = 0.08;  // tone 1: start and end within this share of its middle
  double rise = 1.25;   // tone 2: end / start at least
  double dip = 0.85;    // tone 3: lowest at most this times tone 1's middle
  double fall = 1.35;   // tone 4: start / end at least
};
// Whether the tones 1..4 (contours[0..3]) meet the bounds, one by one.
std::array<bool, 4> JudgeTones(const std::array<ToneContour, 4>& contours, const ToneBounds& bounds);

// A short description of a contour for reports: "voiced start middle end lowest".
std::string Describe(const ToneContour& c);

}  // namespace chnvoice
