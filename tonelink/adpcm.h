// 4-bit Dialogic ADPCM (the VOX coding of telephony voice boards) on 12-bit
// samples, and the conversions between 12-bit samples and the 8- and 16-bit
// PCM of WAV files. One AdpcmState carries a whole conversion.
#pragma once

#include <cstdint>

namespace tonelink {

struct AdpcmState {
  int predictor = 0;  // the last reconstructed sample, -2048..2047
  int index = 1;      // into the step table, 1..49
  int step = 16;
};

// The step size of a table index (1..49).
int AdpcmStepSize(int index);

// Reconstructs one sample from a 4-bit code and moves the state on; returns
// the new sample (which is also the state's new predictor).
int AdpcmDecode(std::uint8_t code, AdpcmState& state);

// Codes one 12-bit sample against the state and moves the state on exactly as
// the decoder will, so encoder and decoder stay in step.
std::uint8_t AdpcmEncode(int sample, AdpcmState& state);

// PCM sample widths <-> 12 bits.
inline int From8Bit(int unsignedSample) { return (unsignedSample - 128) * 16; }
inline int From16Bit(int signedSample) { return signedSample / 16; }  // truncates towards zero
std::uint8_t To8Bit(int sample12);

}  // namespace tonelink
