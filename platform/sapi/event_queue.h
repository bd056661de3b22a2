// A voice's events on their way to the client: the audio thread adds each
// event when it is heard (or written to a stream); the client takes them
// with GetEvents on its own thread after a notification: a message posted to
// its window, or a run of a ThreadNotifier on its thread. The audio thread
// only posts; it never calls into the client. Thread-safe.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "platform/sapi/engine_event.h"
#include "platform/sapi/voice_interfaces.h"

namespace kv::sapi {

class EventQueue {
 public:
  // At most this many events wait for a client that never takes them; the
  // oldest go first.
  static constexpr size_t kMaxQueued = 16384;

  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;

  // E_INVALIDARG when `queued` is not part of `event` or either names
  // something other than a text-to-speech event.
  HRESULT setInterest(ULONGLONG event, ULONGLONG queued);
  ULONGLONG eventInterest() const;

  // Notification targets; each replaces the previous one.
  void notifyWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // `post` is called (from the audio thread) to wake the client.
  void notifyBy(std::function<void()> post);
  void notifyOff();

  // From the audio thread.
  void add(EngineEvent&& event);

  // The client's GetEvents.
  HRESULT get(ULONG count, SPEVENT* out, ULONG* fetched);
  // Whether events wait.
  bool empty() const;
  // Drops the waiting events.
  void clear();

 private:
  void notifyLocked(std::unique_lock<std::mutex>& lock);

  mutable std::mutex lock_;
  ULONGLONG eventInterest_ = SPFEI_ALL_TTS_EVENTS;
  ULONGLONG queuedInterest_ = SPFEI_ALL_TTS_EVENTS;
  std::deque<EngineEvent> events_;
  bool notifyPending_ = false;
  bool warnedFull_ = false;

  HWND hwnd_ = nullptr;
  UINT msg_ = 0;
  WPARAM wParam_ = 0;
  LPARAM lParam_ = 0;
  std::function<void()> post_;
};

}  // namespace kv::sapi
