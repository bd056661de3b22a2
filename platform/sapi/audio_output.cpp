/*
 * Provides the null and capture outputs and the factory that picks an output from KV_AUDIO_OUTPUT.
 * The null output simulates a sound card from byte counts: write adds to written_, and advance
 * moves played_ by elapsed time at the format's byte rate. Writes and drain therefore block on a
 * condition variable until the clock catches up, while purge and setPaused wake them. The purge
 * counter acts as a generation number, and a waiting write or drain returns once it changes. The
 * capture output appends every byte and reports all of it as played at once.
 */
#include "platform/sapi/audio_output.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace kv::sapi {
namespace {

using Clock = std::chrono::steady_clock;

// Plays nothing but keeps a sound card's timing: the "played" position moves
// with the clock while not paused, and writes block while more than a lead of
// 200 ms is queued.
class NullAudioOutput : public AudioOutput {
 public:
  bool open(const WAVEFORMATEX& format) override {
    std::lock_guard g(lock_);
    format_ = format;
    // A zero byte rate would divide by zero in write, drain and advance, so it is raised to 1.
    bytesPerSec_ = std::max<DWORD>(format.nAvgBytesPerSec, 1);
    written_ = played_ = 0;
    paused_ = false;
    mark_ = Clock::now();
    return true;
  }

  bool write(const BYTE*, size_t bytes) override {
    std::unique_lock g(lock_);
    ULONGLONG generation = purges_;
    written_ += bytes;
    // The lead is a fifth of a second: at 32000 bytes/s, writes return once at most 6400 bytes are
    // unplayed.
    const ULONGLONG lead = bytesPerSec_ / 5;
    while (purges_ == generation) {
      advance();
      if (written_ <= played_ + lead) break;
      // Sleeps until the excess should have played, plus 1 ms: 3200 bytes over the lead at 32000
      // bytes/s waits 101 ms. While paused it polls every 50 ms instead.
      auto wait = std::chrono::microseconds((written_ - played_ - lead) * 1000000 / bytesPerSec_ + 1000);
      changed_.wait_for(g, paused_ ? std::chrono::microseconds(50000) : wait);
    }
    return true;
  }

  ULONGLONG playedBytes() override {
    std::lock_guard g(lock_);
    advance();
    return played_;
  }

  ULONGLONG writtenBytes() override {
    std::lock_guard g(lock_);
    return written_;
  }

  void drain() override {
    std::unique_lock g(lock_);
    ULONGLONG generation = purges_;
    while (purges_ == generation) {
      advance();
      if (played_ >= written_) break;
      auto wait = std::chrono::microseconds((written_ - played_) * 1000000 / bytesPerSec_ + 1000);
      changed_.wait_for(g, paused_ ? std::chrono::microseconds(50000) : wait);
    }
  }

  void purge() override {
    std::lock_guard g(lock_);
    advance();
    // Setting written back to played drops the queue and keeps played from ever exceeding written.
    written_ = played_;
    ++purges_;
    changed_.notify_all();
  }

  void setPaused(bool paused) override {
    std::lock_guard g(lock_);
    advance();
    paused_ = paused;
    changed_.notify_all();
  }

  void close() override {}
  std::string kind() const override { return "null"; }

 private:
  // Moves the played position by the time passed since the last look.
  void advance() {
    auto now = Clock::now();
    if (!paused_) {
      auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - mark_).count();
      ULONGLONG gained = static_cast<ULONGLONG>(us) * bytesPerSec_ / 1000000;
      if (gained > 0) {
        ULONGLONG align = std::max<WORD>(format_.nBlockAlign, 1);
        played_ = std::min(written_, played_ + gained / align * align);
        // mark_ moves by the time the gained bytes span rather than to now, so leftover fractions
        // of elapsed time carry over to the next look.
        mark_ += std::chrono::microseconds(gained * 1000000 / bytesPerSec_);
      }
      if (played_ >= written_) mark_ = now;  // an idle card does not bank time
    } else {
      mark_ = now;
    }
  }

  std::mutex lock_;
  std::condition_variable changed_;
  WAVEFORMATEX format_;
  DWORD bytesPerSec_ = 32000;
  ULONGLONG written_ = 0, played_ = 0, purges_ = 0;
  bool paused_ = false;
  Clock::time_point mark_ = Clock::now();
};

}  // namespace

std::unique_ptr<AudioOutput> makeNullAudioOutput() { return std::make_unique<NullAudioOutput>(); }

std::unique_ptr<AudioOutput> makeAudioOutput() {
  const char* setting = std::getenv("KV_AUDIO_OUTPUT");
  // An unset or empty setting counts as "auto"; "pulse" and any unknown value go on to try
  // PulseAudio, then fall back to null.
  std::string choice = setting && *setting ? setting : "auto";
  if (choice == "null") return makeNullAudioOutput();
  if (choice == "auto") {
    const char* ci = std::getenv("CI");
    // With CI=true under auto, no PulseAudio probe is made.
    if (ci && std::strcmp(ci, "true") == 0) return makeNullAudioOutput();
  }
  if (auto pulse = makePulseAudioOutput()) return pulse;
  return makeNullAudioOutput();
}

bool CaptureAudioOutput::open(const WAVEFORMATEX& format) {
  format_ = format;
  bytes_.clear();
  return true;
}

bool CaptureAudioOutput::write(const BYTE* data, size_t bytes) {
  bytes_.insert(bytes_.end(), data, data + bytes);
  return true;
}

}  // namespace kv::sapi
