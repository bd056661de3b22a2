/*
 * Loads the part-of-speech start and transition scores from a raw file of little-endian doubles
 * and serves them by tag.
 */
#include "engine/text/pos_model.h"

#include <cmath>

#include "platform/base/byte_io.h"

bool PosModel::Read(std::span<const BYTE> file, std::string* problem) {
  // Clearing first means a refused file leaves all scores at 0, not the old model.
  Clear();
  // 2450 scores (49 start plus 49×49 transition) of 8 bytes each make the 19,600 bytes.
  if (file.size() < kPosModelSize) {
    if (problem) *problem = "shorter than the 19,600 bytes of a part-of-speech model";
    return false;
  }
  std::array<double, kPosTagCount> start{};
  std::array<double, kPosTagCount * kPosTagCount> transition{};
  kv::ByteReader in(file.data(), file.size());
  for (double& v : start) v = in.leDouble();
  for (double& v : transition) v = in.leDouble();
  // A NaN would defeat every comparison of the path search.
  for (double v : start) {
    if (!std::isfinite(v)) {
      if (problem) *problem = "a start score is not a finite number";
      return false;
    }
  }
  for (double v : transition) {
    if (!std::isfinite(v)) {
      if (problem) *problem = "a transition score is not a finite number";
      return false;
    }
  }
  // Scaling runs only after validation. Scores are copied into the members only once every check
  // has passed.
  for (double& v : start) v *= kPosScale;
  for (double& v : transition) v *= kPosScale;
  start_ = start;
  transition_ = transition;
  return true;
}

void PosModel::Clear() {
  start_.fill(0);
  transition_.fill(0);
}

double PosModel::Start(PosTag tag) const {
  const int t = TagNumber(tag);
  return IsTagNumber(t) ? start_[t] : 0;
}

double PosModel::Transition(PosTag previous, PosTag current) const {
  const int p = TagNumber(previous);
  const int c = TagNumber(current);
  if (!IsTagNumber(p) || !IsTagNumber(c)) return 0;
  // Rows are indexed by the previous tag. Example: previous 1 and current 2 read entry 51.
  return transition_[p * kPosTagCount + c];
}
