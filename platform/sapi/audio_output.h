// Audio outputs of the client side: where a voice's audio goes when it is
// not rendered into a stream. PulseAudio (simple API) when a server can be
// reached; otherwise a null output that paces writes by the clock as a sound
// card would; and a capture output that keeps what it is given (tests).
//
// The output is chosen by the setting KV_AUDIO_OUTPUT: "pulse", "null" or
// "auto" (the default: PulseAudio when a server answers, else null; under
// CI=true null).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/sapi/sapi_types.h"

namespace kv::sapi {

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  virtual bool open(const WAVEFORMATEX& format) = 0;
  // Queues audio, blocking while the device holds enough; returns early when
  // purged. False when the device failed.
  virtual bool write(const BYTE* data, size_t bytes) = 0;
  // Bytes of the stream heard so far (what events are timed against).
  virtual ULONGLONG playedBytes() = 0;
  virtual ULONGLONG writtenBytes() = 0;
  // Waits until everything written has been heard (or a purge).
  virtual void drain() = 0;
  // Drops what is queued and not yet heard; a blocked write returns. Safe
  // from any thread.
  virtual void purge() = 0;
  virtual void setPaused(bool paused) = 0;
  virtual void close() = 0;
  virtual std::string kind() const = 0;
};

// The output the setting asks for.
std::unique_ptr<AudioOutput> makeAudioOutput();
std::unique_ptr<AudioOutput> makeNullAudioOutput();
// Null when no PulseAudio server answers.
std::unique_ptr<AudioOutput> makePulseAudioOutput();

// Keeps every byte written, without pacing (tests read it back).
class CaptureAudioOutput : public AudioOutput {
 public:
  bool open(const WAVEFORMATEX& format) override;
  bool write(const BYTE* data, size_t bytes) override;
  ULONGLONG playedBytes() override { return bytes_.size(); }
  ULONGLONG writtenBytes() override { return bytes_.size(); }
  void drain() override {}
  void purge() override {}
  void setPaused(bool) override {}
  void close() override {}
  std::string kind() const override { return "capture"; }

  const std::vector<BYTE>& bytes() const { return bytes_; }
  const WAVEFORMATEX& format() const { return format_; }

 private:
  WAVEFORMATEX format_;
  std::vector<BYTE> bytes_;
};

}  // namespace kv::sapi
