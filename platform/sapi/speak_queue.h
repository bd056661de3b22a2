// The audio thread of a voice and its queue of speak requests. Requests are
// spoken one after the other, in the order they were queued, each into the
// output chosen when it was queued: a stream, or the audio device that the
// setting KV_AUDIO_OUTPUT selects (opened in the request's format). Purges,
// pauses, rate and volume come from any thread and take effect at once;
// events go to the voice's EventQueue as they are heard. Owned by the voice.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/sapi/audio_out.h"
#include "platform/sapi/audio_output.h"
#include "platform/sapi/engine_host.h"
#include "platform/sapi/event_queue.h"
#include "platform/sapi/markup.h"
#include "platform/sapi/voice_interfaces.h"

namespace kv::sapi {

// Where a request goes, fixed when it is queued.
struct KV_COM_HIDDEN OutputChoice {
  kv::com::ComPtr<ISpStreamFormat> stream;  // null: the audio device
  kv::com::ComPtr<AudioOut> audio;          // the default audio object (device only)
  WAVEFORMATEX format;                      // the device's format when changes are not allowed
  bool allowFormatChanges = true;
};

struct KV_COM_HIDDEN SpeakRequest {
  ULONG streamNumber = 0;
  std::unique_ptr<FragmentList> fragments;
  DWORD flags = 0;
  kv::com::ComPtr<ISpObjectToken> voice;
  OutputChoice output;
  // Set when the request is spoken or dropped (synchronous speaks wait on
  // it); owned by the waiter.
  HANDLE done = nullptr;
  HRESULT* result = nullptr;  // the waiter's, written before `done` is set
  std::atomic<bool> purged{false};
};

class KV_COM_HIDDEN SpeakQueue {
 public:
  explicit SpeakQueue(EventQueue& events);
  // Drops what is queued, stops the request being spoken and ends the thread.
  ~SpeakQueue();
  SpeakQueue(const SpeakQueue&) = delete;
  SpeakQueue& operator=(const SpeakQueue&) = delete;

  // Starts the thread on first use.
  HRESULT enqueue(std::unique_ptr<SpeakRequest> request);
  // Drops the queued requests (they give no events) and stops the one being
  // spoken at once: its unheard events are dropped and its EndStream comes
  // at the point where it stopped.
  void purge();
  void pause();
  void resume();
  void setRate(LONG rate);
  void setVolume(USHORT volume);
  // WAIT_OBJECT_0 when nothing is queued or speaking, WAIT_TIMEOUT; handles
  // the messages sent to the calling thread meanwhile.
  DWORD waitIdle(DWORD timeoutMs);
  SPVOICESTATUS status(std::u16string* bookmark) const;
  void noteQueued(ULONG streamNumber);

 private:
  friend class RequestRenderer;

  void run();
  void finishRequest(SpeakRequest& request, HRESULT hr, EngineEvent&& endStream);

  // For the renderer, on the audio thread.
  EngineHost* hostFor(ISpObjectToken* token, HRESULT& hr);
  AudioOutput* openDevice(const WAVEFORMATEX& format, HRESULT& hr);
  // False when the request was purged (or the voice is ending) meanwhile.
  bool waitWhilePaused(const SpeakRequest& request);
  bool paused() const;
  // The engine that a purge must abort; null between segments.
  void setSpeakingHost(EngineHost* host);
  // An event heard: updates the status and hands it to the client.
  void heard(EngineEvent&& event);

  EventQueue& events_;
  HANDLE idle_ = nullptr;

  mutable std::mutex lock_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<SpeakRequest>> queue_;
  SpeakRequest* current_ = nullptr;
  EngineHost* speakingHost_ = nullptr;
  int pauseCount_ = 0;
  bool stop_ = false;
  std::thread thread_;
  SPVOICESTATUS status_;
  std::u16string bookmark_;

  // Engines by token id, made on the audio thread; the lock also guards the
  // rate and volume that every engine is given.
  std::mutex hostsLock_;
  std::map<std::u16string, std::unique_ptr<EngineHost>> hosts_;
  LONG rate_ = 0;
  USHORT volume_ = 100;

  // The device; replaced only by the audio thread, used by purge and pause
  // from other threads under the lock.
  std::mutex deviceLock_;
  std::unique_ptr<AudioOutput> device_;
  WAVEFORMATEX deviceFormat_;
  bool deviceOpen_ = false;
};

}  // namespace kv::sapi
