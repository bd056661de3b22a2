/*
 * Converts PCM audio piece by piece. process decodes whole input frames to float, remixing mono
 * and stereo to the output's channel count, then encodes them directly or first passes them
 * through a libsamplerate converter. finish flushes what the resampler holds back. init resets the
 * leftover bytes and the resampler, so one object can start a new stream.
 */
#include "platform/sapi/pcm_convert.h"

#include <samplerate.h>
#include <algorithm>
#include <cmath>

namespace kv::sapi {

struct PcmConverter::Resampler {
  SRC_STATE* state = nullptr;
  double ratio = 1.0;
  ~Resampler() {
    if (state) src_delete(state);
  }
};

namespace {
bool supported(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         (f.nChannels == 1 || f.nChannels == 2) && f.nSamplesPerSec >= 1000 && f.nSamplesPerSec <= 192000;
}
}  // namespace

PcmConverter::PcmConverter() = default;
PcmConverter::~PcmConverter() = default;

bool PcmConverter::init(const WAVEFORMATEX& from, const WAVEFORMATEX& to) {
  if (!supported(from) || !supported(to)) return false;
  from_ = from;
  to_ = to;
  // Block alignment is recomputed from channels and bits instead of taken from the caller, so
  // frames are stepped correctly even if the header's nBlockAlign is wrong; 16-bit stereo gives 4
  // bytes.
  from_.nBlockAlign = static_cast<WORD>(from.nChannels * from.wBitsPerSample / 8);
  to_.nBlockAlign = static_cast<WORD>(to.nChannels * to.wBitsPerSample / 8);
  pending_.clear();
  resampler_.reset();
  if (from.nSamplesPerSec != to.nSamplesPerSec) {
    resampler_ = std::make_unique<Resampler>();
    int err = 0;
    resampler_->state = src_new(SRC_SINC_FASTEST, to.nChannels, &err);
    if (!resampler_->state) return false;
    // For example, 16000 to 22050 Hz gives about 1.378 output frames per input frame.
    resampler_->ratio = static_cast<double>(to.nSamplesPerSec) / from.nSamplesPerSec;
  }
  return true;
}

bool PcmConverter::isIdentity() const {
  return from_.nSamplesPerSec == to_.nSamplesPerSec && from_.nChannels == to_.nChannels &&
         from_.wBitsPerSample == to_.wBitsPerSample;
}

void PcmConverter::process(const BYTE* in, size_t bytes, std::vector<BYTE>& out) {
  // This path copies bytes unchanged with no frame alignment, so pending_ stays unused.
  if (isIdentity()) {
    out.insert(out.end(), in, in + bytes);
    return;
  }
  pending_.insert(pending_.end(), in, in + bytes);
  size_t block = from_.nBlockAlign;
  // For example, 5 bytes of 16-bit stereo (block 4) make one frame, and the leftover byte waits in
  // pending_ for the next call.
  size_t count = pending_.size() / block;
  if (count == 0) return;
  // Decode to float frames in the output's channel layout.
  frames_.assign(count * to_.nChannels, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    float ch[2];
    for (int c = 0; c < from_.nChannels; ++c) {
      const BYTE* p = &pending_[i * block + c * (from_.wBitsPerSample / 8)];
      // 16-bit samples are little-endian signed and scaled by 32768; 8-bit samples are unsigned,
      // with 128 as silence.
      ch[c] = from_.wBitsPerSample == 16 ? static_cast<int16_t>(p[0] | (p[1] << 8)) / 32768.0f
                                         : (static_cast<int>(p[0]) - 128) / 128.0f;
    }
    if (to_.nChannels == from_.nChannels) {
      for (int c = 0; c < to_.nChannels; ++c) frames_[i * to_.nChannels + c] = ch[c];
    } else if (to_.nChannels == 2) {
      frames_[i * 2] = frames_[i * 2 + 1] = ch[0];
    } else {
      frames_[i] = 0.5f * (ch[0] + ch[1]);
    }
  }
  // Only consumed frames are erased, which keeps a partial frame for the next call.
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(count * block));
  convertFrames(frames_.data(), count, false, out);
}

void PcmConverter::finish(std::vector<BYTE>& out) {
  pending_.clear();
  if (resampler_) convertFrames(nullptr, 0, true, out);
}

void PcmConverter::convertFrames(const float* frames, size_t count, bool last, std::vector<BYTE>& out) {
  if (!resampler_) {
    encode(frames, count, out);
    return;
  }
  // The buffer holds the expected frame count plus 64 frames of slack; if the output does not fit,
  // the loop below calls src_process again.
  std::vector<float> buffer(static_cast<size_t>(count * resampler_->ratio + 64) * to_.nChannels);
  SRC_DATA d{};
  d.data_in = frames;
  d.input_frames = static_cast<long>(count);
  d.src_ratio = resampler_->ratio;
  d.end_of_input = last ? 1 : 0;
  for (;;) {
    d.data_out = buffer.data();
    d.output_frames = static_cast<long>(buffer.size() / to_.nChannels);
    if (src_process(resampler_->state, &d) != 0) return;
    encode(buffer.data(), static_cast<size_t>(d.output_frames_gen), out);
    d.data_in += d.input_frames_used * to_.nChannels;
    d.input_frames -= d.input_frames_used;
    // Mid-stream, the loop stops once all input is used; at the end of input it keeps going until
    // no frames come out, which flushes the resampler's tail.
    if (d.input_frames == 0 && (!last || d.output_frames_gen == 0)) break;
  }
}

void PcmConverter::encode(const float* frames, size_t count, std::vector<BYTE>& out) {
  size_t n = count * to_.nChannels;
  for (size_t i = 0; i < n; ++i) {
    // Clamping first keeps resampler overshoot from wrapping; 8-bit output is offset by 128.
    float v = std::clamp(frames[i], -1.0f, 1.0f);
    if (to_.wBitsPerSample == 16) {
      auto s = static_cast<int16_t>(std::lrint(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
      out.push_back(static_cast<BYTE>(s & 0xFF));
      out.push_back(static_cast<BYTE>((s >> 8) & 0xFF));
    } else {
      out.push_back(static_cast<BYTE>(std::clamp(std::lrint(v * 128.0f) + 128, 0L, 255L)));
    }
  }
}

ULONGLONG PcmConverter::mapOffset(ULONGLONG inputOffset) const {
  if (from_.nBlockAlign == 0) return inputOffset;
  ULONGLONG frames = inputOffset / from_.nBlockAlign;
  // Rounds to the nearest output frame: input byte 3200 at 16 kHz 16-bit mono is frame 1600, which
  // at 22050 Hz becomes (1600*22050+8000)/16000 = 2205 frames.
  ULONGLONG outFrames = (frames * to_.nSamplesPerSec + from_.nSamplesPerSec / 2) / from_.nSamplesPerSec;
  return outFrames * to_.nBlockAlign;
}

}  // namespace kv::sapi
