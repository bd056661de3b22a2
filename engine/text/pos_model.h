// The part-of-speech model: a start score per tag and a transition score
// per pair of tags, copied out of mPOS_PROB.dat and scaled for this process.
// Held by the Chinese dictionary.
#pragma once

#include <array>
#include <span>
#include <string>

#include "engine/text/dictionary_format.h"

class PosModel {
 public:
  // Copies the 2450 scores of `file` scaled by kPosScale. A file shorter than
  // 19,600 bytes or holding a score that is not a finite number is refused
  // (`problem` says why); a longer file's rest is ignored.
  bool Read(std::span<const BYTE> file, std::string* problem);
  void Clear();

  // Scaled start score of `tag`; 0 for a number that is no tag.
  double Start(PosTag tag) const;
  // Scaled score of `current` following `previous`; 0 for numbers that are
  // no tags.
  double Transition(PosTag previous, PosTag current) const;

 private:
  std::array<double, kPosTagCount> start_{};
  std::array<double, kPosTagCount * kPosTagCount> transition_{};
};
