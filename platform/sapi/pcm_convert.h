// Streaming conversion of PCM audio between wave formats: 8/16-bit,
// mono/stereo, any rate (resampled with libsamplerate). Used to turn the
// engine's 16 kHz 16-bit mono into the client's chosen stream format.
#pragma once

#include <memory>
#include <vector>

#include "platform/sapi/sapi_types.h"

namespace kv::sapi {

class PcmConverter {
 public:
  PcmConverter();
  ~PcmConverter();
  PcmConverter(const PcmConverter&) = delete;
  PcmConverter& operator=(const PcmConverter&) = delete;

  // False when either format is not 8/16-bit PCM with 1 or 2 channels.
  bool init(const WAVEFORMATEX& from, const WAVEFORMATEX& to);
  bool isIdentity() const;

  // Converts the next piece of input (any byte count: a partial sample is
  // kept for the next call) and appends the result to `out`.
  void process(const BYTE* in, size_t bytes, std::vector<BYTE>& out);
  // Ends the stream: flushes what the resampler still holds.
  void finish(std::vector<BYTE>& out);

  // The output byte offset that corresponds to an input byte offset
  // (for events), aligned to whole output frames.
  ULONGLONG mapOffset(ULONGLONG inputOffset) const;

 private:
  void convertFrames(const float* frames, size_t count, bool last, std::vector<BYTE>& out);
  void encode(const float* frames, size_t count, std::vector<BYTE>& out);

  struct Resampler;
  WAVEFORMATEX from_, to_;
  std::unique_ptr<Resampler> resampler_;
  std::vector<BYTE> pending_;  // a partial input frame
  std::vector<float> frames_;
};

}  // namespace kv::sapi
