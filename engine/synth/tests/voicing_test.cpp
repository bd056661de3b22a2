/*
 * Checks SmoothVoicing on chunks built from label texts and per-state voicing strings, and checks
 * where CentrePhone finds the centre phone. Each label's states are appended to chunk.states in
 * label order, so each modelFlags string must be exactly `states` long.
 */
#include "engine/synth/voicing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  const char* name;
  int states;
  std::vector<std::string> labels;
  std::vector<std::string> modelFlags;  // per label, '1' voiced
  std::vector<std::string> expected;
};

// Builds the chunk, smooths it, then reads each label's states back through StatesOf as '1'/'0'
// strings for direct comparison.
std::vector<std::string> Smooth(const Case& c) {
  ChunkModel chunk;
  chunk.stateCount = c.states;
  for (std::size_t k = 0; k < c.labels.size(); ++k) {
    LabelModel label;
    label.text = c.labels[k];
    chunk.labels.push_back(label);
    for (char flag : c.modelFlags[k]) {
      StateModel state;
      state.voiced = flag == '1';
      chunk.states.push_back(state);
    }
  }
  SmoothVoicing(chunk);
  std::vector<std::string> flags;
  for (std::size_t k = 0; k < c.labels.size(); ++k) {
    std::string f;
    for (int s = 0; s < c.states; ++s) f += chunk.StatesOf(k)[s].voiced ? '1' : '0';
    flags.push_back(f);
  }
  return flags;
}

TEST(SmoothVoicing, FollowsThePhoneClassesOfMandarinLabels) {
  const Case cases[] = {
      {"voiced, unvoiced and silence neighbours",
       5,
       {"x-sil+P3", "sil-P3+P1", "P3-P1+P7", "P1-P7+sil", "P7-sil+x"},
       {"00000", "01010", "11001", "00111", "10000"},
       {"00000", "01111", "10000", "01110", "00000"}},
      {"three states, voiced pair", 3, {"x-P3+P8", "P3-P8+x"}, {"000", "000"}, {"011", "100"}},
      {"short pause is silence", 3, {"x-sp+P4", "sp-P4+x"}, {"111", "111"}, {"000", "000"}},
      // Left alone: a label that is not Mandarin, or another state count.
      {"not Mandarin", 5, {"x-P3+a", "P3-a+x"}, {"00000", "10101"}, {"00000", "10101"}},
      {"four states", 4, {"x-P3+P8", "P3-P8+x"}, {"0000", "0101"}, {"0000", "0101"}},
  };
  // In the first case P1 keeps its voiced first state because the P3 before it is voiced and ends
  // voiced, and it loses its last state because the P7 after it begins unvoiced.
  for (const Case& c : cases) EXPECT_EQ(Smooth(c), c.expected) << c.name;
}

TEST(SmoothVoicing, CentrePhoneLiesBetweenTheFirstMinusAndTheNextPlus) {
  // The centre runs from the first '-' to the next '+'; "a+b-c" has no '+' after its '-', so the
  // result is empty.
  EXPECT_EQ(CentrePhone("a^b-c+d=e-f+g"), "c");
  EXPECT_EQ(CentrePhone("b-sil+d"), "sil");
  EXPECT_EQ(CentrePhone("no phone"), "");
  EXPECT_EQ(CentrePhone("a+b-c"), "");
}

}  // namespace
