// Where each phone of a recorded syllable lies: the speech is the span whose
// energy (c0) is within 30 dB of its loudest frame, up to its last voiced frame; an unvoiced initial ends
// where voicing starts, a voiced initial takes a fixed share, a medial a
// fixed share of the voiced rest. Each phone is cut into the model's states.
#pragma once

#include <vector>

#include "install/builders/chn_voice/syllable_recordings.h"

namespace chnvoice {

constexpr int kStates = 5;

struct PhoneSegment {
  int phone = 0;
  int begin = 0;  // frames [begin, end)
  int end = 0;
};

// The segments of `phones` (a syllable's phone numbers) in `r`; false when
// the recording has too little speech to hold them (2 frames a phone).
bool SegmentRecording(const Recording& r, const std::vector<int>& phones, std::vector<PhoneSegment>& out);

// The frames [begin, end) of state `state` (0..4) of a segment: equal
// shares, each at least one frame (a short phone repeats frames).
void StateFrames(const PhoneSegment& segment, int state, int& begin, int& end);

}  // namespace chnvoice
