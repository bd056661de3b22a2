// The parameter sets of a voice model, read from the model folder's mp.bin:
// the working set that generation and the vocoder read, and a second set that
// the chunk driver switches to for spelled letters. Owned by the engine.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/win32/types.h"

// The defaults are a plain 16 kHz voice (5 ms frames, all-pass constant
// 0.42, F0 and gain unchanged), so that a set made in code speaks; a voice's
// sets are always read whole from its mp.bin.
struct SynthesisParameters {
  int rate = 16000;               // sampling rate in Hz
  int framePeriod = 80;           // samples per frame
  double durationRho = 0;         // standard deviations added to state durations
  double alpha = 0.42;            // all-pass constant of the mel-cepstrum
  double f0Scale = 1;             // multiplies F0 in Hz
  double f0Offset = 0;            // added to F0 after scaling
  double postfilterBeta = 0;      // 0: no postfilter
  double voicingThreshold = 0.5;  // a state is voiced above this voiced weight
  double length = 0;              // requested utterance length in seconds, 0: free
  double gain = 1;                // multiplies every output sample
  BYTE stateAlignment = 0;
  BYTE phoneAlignment = 0;
};

// mp.bin: little-endian doubles, 12 for one set or 24 for two (rate, frame
// period, rho, alpha, F0 scale, F0 offset, voicing threshold, beta, length,
// gain, state- and phone-alignment flags, each flag set by exactly 1.0).
// With 12 the second set is a copy of the first. Refused: another count, a
// rate or frame period that is not a whole positive number of samples (the
// frame no longer than a second), and a second set whose rate or frame period
// differs from the first (the vocoder is built for one). A negative length
// counts as 0.
bool ParseModelParameters(std::string_view bytes, SynthesisParameters& working, SynthesisParameters& second);

// Reads the file (at most two sets' bytes); a missing, unreadable or
// refused file is reported on the diagnostics channel and leaves both sets
// unchanged.
bool LoadModelParameterFile(const std::filesystem::path& path, SynthesisParameters& working,
                            SynthesisParameters& second);
