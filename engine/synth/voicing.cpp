/*
 * Makes each label's voiced flags follow the class of its centre phone: voiced, unvoiced or
 * silence. Flags are copied into one flat buffer and rewritten label by label, left to right, then
 * copied back. A label's first state therefore sees its predecessor's already-decided last state,
 * while its last state sees the successor's first state as the model gave it.
 */
#include "engine/synth/voicing.h"

#include <array>
#include <vector>

namespace {

enum PhoneClass { kUnvoiced = 0, kVoiced = 1, kSilence = 2 };

// sil and sp are silence, the 17 listed P codes are unvoiced, and any other phone, including any
// other P code, is voiced.
PhoneClass ClassOf(std::string_view phone) {
  if (phone == "sil" || phone == "sp") return kSilence;
  static constexpr std::array<std::string_view, 17> kUnvoicedPhones = {
      "P1", "P2", "P4", "P5", "P6", "P9", "P10", "P11", "P12", "P13", "P14", "P15", "P16", "P17", "P19", "P20", "P21"};
  for (std::string_view unvoiced : kUnvoicedPhones) {
    if (phone == unvoiced) return kUnvoiced;
  }
  return kVoiced;
}

}  // namespace

void SmoothVoicing(ChunkModel& chunk) {
  const int S = chunk.stateCount;
  if (S != 3 && S != 5) return;
  const std::size_t count = chunk.labels.size();
  std::vector<PhoneClass> classes(count);
  for (std::size_t k = 0; k < count; ++k) {
    const std::string_view phone = CentrePhone(chunk.labels[k].text);
    // One label outside the Mandarin set stops the function before anything is written, so the
    // whole chunk keeps the model's flags.
    if (!phone.starts_with("P") && phone != "sil" && phone != "sp") return;
    classes[k] = ClassOf(phone);
  }

  // The flags of all labels in one sequence; decisions are written as they
  // are made, so a label sees its predecessor's last state decided and its
  // successor's first state as the model gave it.
  std::vector<char> v(count * S);
  // Assumes chunk.states holds count x S entries in label order.
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = chunk.states[i].voiced;

  for (std::size_t k = 0; k < count; ++k) {
    char* state = v.data() + k * S;
    // At the chunk start the missing predecessor counts as unvoiced; at the end the missing
    // successor counts as silence.
    const PhoneClass previous = k == 0 ? kUnvoiced : classes[k - 1];
    const PhoneClass next = k + 1 == count ? kSilence : classes[k + 1];
    const bool previousLast = k > 0 && state[-1];
    const bool nextFirst = k + 1 < count && state[S];
    // A voiced label forces its inner states on. Its first state turns on after a voiced phone or
    // a voiced predecessor's last state. The second-last state turns on unless silence follows,
    // and the last state is on before voiced, matches the next first state before unvoiced, and is
    // off before silence.
    if (classes[k] == kVoiced) {
      for (int s = 1; s <= S - 3; ++s) state[s] = 1;
      if (previous == kVoiced || previousLast) state[0] = 1;
      if (next == kVoiced) {
        state[S - 2] = 1;
        state[S - 1] = 1;
      } else if (next == kUnvoiced) {
        state[S - 2] = 1;
        if (nextFirst) state[S - 1] = 1;
      } else {
        state[S - 1] = 0;
      }
    } else {
      for (int s = 1; s <= S - 2; ++s) state[s] = 0;
      if (!(previous == kVoiced && previousLast)) state[0] = 0;
      if (!(next == kVoiced && nextFirst)) state[S - 1] = 0;
    }
  }
  for (std::size_t i = 0; i < v.size(); ++i) chunk.states[i].voiced = v[i] != 0;
}
