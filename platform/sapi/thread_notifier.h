// Runs a handler on one client thread when another thread asks: a hidden
// message-only window of that thread receives a posted message and calls
// the handler from its procedure, so the handler runs wherever the thread
// takes its messages (a message loop, or a wait that dispatches them).
// Used for the notification callbacks and sinks of a voice and for firing
// its automation events. Thread-safe.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/win32/types.h"

namespace kv::sapi {

class ThreadNotifier {
 public:
  // The handler gets a flag that turns false when the notifier is destroyed
  // while the handler runs (the handler may cause that through a client's
  // callout); it must then return without touching its owner.
  using Handler = std::function<void(const std::atomic<bool>& alive)>;

  // Makes the window on the calling thread; null when it cannot.
  static std::unique_ptr<ThreadNotifier> create(Handler handler);
  // Waits for a handler running on another thread, then removes the window.
  ~ThreadNotifier();
  ThreadNotifier(const ThreadNotifier&) = delete;
  ThreadNotifier& operator=(const ThreadNotifier&) = delete;

  // Asks for one run of the handler on the window's thread. Runs requested
  // while one is pending are merged.
  void post();
  // The same as a function that stays safe to call after the notifier has
  // gone (it then does nothing): for threads that must never wait for it.
  std::function<void()> poster() const;
  DWORD threadId() const { return threadId_; }

  struct State;

 private:
  ThreadNotifier() = default;
  HWND hwnd_ = nullptr;
  DWORD threadId_ = 0;
  std::shared_ptr<State> state_;
};

}  // namespace kv::sapi
