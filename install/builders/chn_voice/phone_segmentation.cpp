/*
 * Places a syllable's phones in a recording using each frame's first coefficient (c0) and the f0
 * track, and cuts any phone into kStates state spans. SegmentRecording first trims quiet frames
 * from both ends and cuts at the last voiced frame plus a short tail. It then gives a leading
 * initial its frames, a medial its share of the rest, and the remainder to the last phone.
 */
#include "install/builders/chn_voice/phone_segmentation.h"

#include <algorithm>
#include <cmath>

#include "install/builders/chn_voice/zhuyin_phones.h"

namespace chnvoice {

namespace {

// c0 is compared in log units against the loudest frame, not against a fixed level.
constexpr float kSpeechRange = 3.45f;        // ln(31.6): 30 dB below the loudest frame
constexpr int kTailFrames = 2;               // kept after the last voiced frame
constexpr double kVoicedInitialShare = 0.2;  // of the speech
constexpr double kMedialShare = 0.3;         // of the voiced rest
constexpr int kMinFrames = 2;

}  // namespace

bool SegmentRecording(const Recording& r, const std::vector<int>& phones, std::vector<PhoneSegment>& out) {
  out.clear();
  if (r.frames <= 0 || phones.empty()) return false;
  float loudest = r.Frame(0)[0];
  for (int t = 1; t < r.frames; ++t) loudest = std::max(loudest, r.Frame(t)[0]);
  int start = 0, end = r.frames;
  while (start < r.frames && r.Frame(start)[0] < loudest - kSpeechRange) ++start;
  while (end > start && r.Frame(end - 1)[0] < loudest - kSpeechRange) --end;
  // The renderer's fade after the voice is not part of the vowel.
  int lastVoiced = end - 1;
  while (lastVoiced > start && !(r.f0[lastVoiced] > 0)) --lastVoiced;
  // Applied only when a voiced frame lies after `start`; with no voicing the energy-trimmed end
  // stands.
  if (lastVoiced > start) end = std::min(end, lastVoiced + 1 + kTailFrames);
  // For example, three phones need at least six frames of speech.
  if (end - start < kMinFrames * static_cast<int>(phones.size())) return false;

  int cursor = start;
  std::size_t k = 0;
  if (KindOf(phones[0]) == PhoneKind::Initial) {
    int initialEnd = 0;
    if (IsVoiced(phones[0])) {
      // For example, 50 speech frames give a voiced initial 10.
      initialEnd = start + static_cast<int>(std::lround(kVoicedInitialShare * (end - start)));
    } else {
      // Voicing starts where two voiced frames in a row begin.
      int onset = start;
      while (onset + 1 < end && !(r.f0[onset] > 0 && r.f0[onset + 1] > 0)) ++onset;
      initialEnd = onset;
    }
    // Leave the finals their frames whatever the pitch tracker said.
    const int finals = static_cast<int>(phones.size()) - 1;
    // Keeps two frames for the initial and two for each later phone; the max stops the bounds
    // crossing. For example, with start 0, end 8 and two finals the range is [2, 4].
    initialEnd = std::clamp(initialEnd, start + kMinFrames, std::max(start + kMinFrames, end - kMinFrames * finals));
    // However late voicing begins, the initial never takes more than two thirds of the speech.
    initialEnd = std::min(initialEnd, start + (end - start) * 2 / 3);
    out.push_back({phones[0], start, initialEnd});
    cursor = initialEnd;
    k = 1;
  }
  const int remaining = static_cast<int>(phones.size() - k);
  // A syllable that is only an initial succeeds without a final segment.
  if (remaining == 0) return cursor <= end;
  if (end - cursor < kMinFrames * remaining) return false;
  if (remaining == 2) {
    // The medial takes 30% of what is left, keeping at least two frames on each side.
    const int medialEnd = std::clamp(cursor + static_cast<int>(std::lround(kMedialShare * (end - cursor))),
                                     cursor + kMinFrames, end - kMinFrames);
    out.push_back({phones[k], cursor, medialEnd});
    cursor = medialEnd;
    ++k;
  }
  out.push_back({phones[k], cursor, end});
  return true;
}

void StateFrames(const PhoneSegment& segment, int state, int& begin, int& end) {
  const int n = segment.end - segment.begin;
  // Boundaries are rounded from equal shares. For example, n = 12 gives [0,2), [2,5), [5,7),
  // [7,10), [10,12).
  begin = segment.begin + static_cast<int>(std::lround(static_cast<double>(state) * n / kStates));
  end = segment.begin + static_cast<int>(std::lround(static_cast<double>(state + 1) * n / kStates));
  if (begin >= segment.end) begin = segment.end - 1;
  // When n is under kStates, a state is widened to one frame and overlaps its neighbour. For
  // example, with n = 3, state 1 becomes [1,2).
  if (end <= begin) end = begin + 1;
}

}  // namespace chnvoice
