// PulseAudio output through the simple API. The simple API blocks and is not
// safe for calls from two threads at once, so every call holds one lock and
// audio goes out in pieces of about 20 ms, between which a purge or a pause
// from another thread takes effect.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/base/diagnostics.h"
#include "platform/sapi/audio_output.h"

namespace kv::sapi {
namespace {

class PulseAudioOutput : public AudioOutput {
 public:
  ~PulseAudioOutput() override { close(); }

  bool open(const WAVEFORMATEX& format) override {
    // Reopening closes any earlier stream first, which drains it.
    close();
    pa_sample_spec spec{};
    // Only 8-bit stays unsigned; every other sample width is declared to the server as signed
    // 16-bit little-endian.
    spec.format = format.wBitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    spec.rate = format.nSamplesPerSec;
    spec.channels = static_cast<uint8_t>(format.nChannels);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = format.nAvgBytesPerSec / 5;  // 200 ms queued at most
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    int err = 0;
    std::lock_guard g(lock_);
    // On failure pa_ stays null, so later writes return false and playedBytes reports written_.
    pa_ = pa_simple_new(nullptr, "Korvale", PA_STREAM_PLAYBACK, nullptr, "speech", &spec, nullptr, &attr, &err);
    if (!pa_) return false;
    format_ = format;
    written_ = 0;
    return true;
  }

  bool write(const BYTE* data, size_t bytes) override {
    // A piece is the whole frames in 1/50 s: at 32000 bytes/s with 2-byte frames that is 320
    // frames, or 640 bytes.
    size_t piece = std::max<size_t>(format_.nAvgBytesPerSec / 50 / std::max<WORD>(format_.nBlockAlign, 1), 1) *
                   std::max<WORD>(format_.nBlockAlign, 1);
    ULONGLONG generation = purges_.load();
    size_t done = 0;
    while (done < bytes) {
      {
        std::unique_lock w(pauseLock_);
        // Waits on pauseLock_ rather than lock_, so purge, playedBytes and close can run during a
        // pause; a purge also ends the wait.
        pauseChanged_.wait(w, [&] { return !paused_ || purges_.load() != generation; });
      }
      // If a purge arrived after this write began, the rest is dropped and the write still counts
      // as success.
      if (purges_.load() != generation) return true;
      size_t n = std::min(piece, bytes - done);
      std::lock_guard g(lock_);
      if (!pa_) return false;
      int err = 0;
      if (pa_simple_write(pa_, data + done, n, &err) < 0) {
        kv::diagnosticf("audio", "PulseAudio write failed: %s", pa_strerror(err));
        return false;
      }
      written_ += n;
      done += n;
    }
    return true;
  }

  ULONGLONG playedBytes() override {
    std::lock_guard g(lock_);
    if (!pa_) return written_;
    int err = 0;
    pa_usec_t latency = pa_simple_get_latency(pa_, &err);
    // The server's latency, converted to bytes, is taken as still queued; played is written minus
    // that, clamped at 0.
    ULONGLONG queued = static_cast<ULONGLONG>(latency) * format_.nAvgBytesPerSec / 1000000;
    return written_ > queued ? written_ - queued : 0;
  }

  ULONGLONG writtenBytes() override {
    std::lock_guard g(lock_);
    return written_;
  }

  void drain() override {
    std::lock_guard g(lock_);
    int err = 0;
    if (pa_) pa_simple_drain(pa_, &err);
  }

  void purge() override {
    // The counter is bumped before lock_ is taken, so a write waiting on a pause sees it at once.
    // A write already inside pa_simple_write finishes that piece before the flush runs.
    ++purges_;
    pauseChanged_.notify_all();
    std::lock_guard g(lock_);
    int err = 0;
    if (pa_) pa_simple_flush(pa_, &err);
  }

  void setPaused(bool paused) override {
    std::lock_guard w(pauseLock_);
    paused_ = paused;
    pauseChanged_.notify_all();
  }

  void close() override {
    std::lock_guard g(lock_);
    if (pa_) {
      int err = 0;
      // Closing drains first, so it can block until the queued audio has played.
      pa_simple_drain(pa_, &err);
      pa_simple_free(pa_);
      pa_ = nullptr;
    }
  }

  std::string kind() const override { return "pulse"; }

 private:
  std::mutex lock_;
  pa_simple* pa_ = nullptr;
  WAVEFORMATEX format_;
  ULONGLONG written_ = 0;
  std::atomic<ULONGLONG> purges_{0};
  std::mutex pauseLock_;
  std::condition_variable pauseChanged_;
  bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioOutput> makePulseAudioOutput() {
  // Probe for a server with a short-lived stream of the engine's format.
  pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
  int err = 0;
  pa_simple* probe =
      pa_simple_new(nullptr, "Korvale", PA_STREAM_PLAYBACK, nullptr, "probe", &spec, nullptr, nullptr, &err);
  if (!probe) return nullptr;
  pa_simple_free(probe);
  return std::make_unique<PulseAudioOutput>();
}

}  // namespace kv::sapi
