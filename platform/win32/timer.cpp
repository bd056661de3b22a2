// SetTimer / KillTimer. A timer lives in its thread's queue; one service
// thread of the process marks timers ready when they are due and wakes the
// queue, so WM_TIMER reaches GetMessage, the dispatching waits and the
// queue's eventfd alike.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <thread>

#include "platform/win32/error.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/thread.h"

namespace kv::win32 {
namespace {

using Clock = std::chrono::steady_clock;

// Shortest and longest intervals, as on Windows.
constexpr std::chrono::milliseconds kMinInterval{10};
constexpr std::chrono::milliseconds kMaxInterval{0x7FFFFFFF};

class TimerService {
 public:
  // A queue got a timer or changed one: look at it again.
  void watch(const std::shared_ptr<MessageQueue>& queue) {
    std::lock_guard g(lock_);
    if (std::none_of(queues_.begin(), queues_.end(), [&](auto& w) { return w.lock() == queue; }))
      queues_.push_back(queue);
    changed_ = true;
    if (!started_) {
      started_ = true;
      std::thread([this] { run(); }).detach();
    }
    cv_.notify_one();
  }

 private:
  void run() {
    std::unique_lock g(lock_);
    for (;;) {
      changed_ = false;
      auto queues = queues_;
      g.unlock();
      auto next = Clock::time_point::max();
      for (auto& weak : queues) {
        auto queue = weak.lock();
        if (queue) next = std::min(next, fireDue(*queue));
      }
      g.lock();
      std::erase_if(queues_, [](auto& w) { return w.expired(); });
      if (changed_) continue;
      if (next == Clock::time_point::max())
        cv_.wait(g, [this] { return changed_; });
      else
        cv_.wait_until(g, next, [this] { return changed_; });
    }
  }

  // Marks the due timers of a queue ready; returns when its next one is due.
  static Clock::time_point fireDue(MessageQueue& queue) {
    std::lock_guard g(queue.lock);
    auto now = Clock::now();
    auto next = Clock::time_point::max();
    bool fired = false;
    for (auto& t : queue.timers) {
      if (t.due <= now) {
        t.ready = true;
        fired = true;
        t.due = now + t.interval;
      }
      next = std::min(next, t.due);
    }
    if (fired) queue.signalLocked(QS_TIMER);
    return next;
  }

  std::mutex lock_;
  std::condition_variable cv_;
  std::vector<std::weak_ptr<MessageQueue>> queues_;
  bool changed_ = false;
  bool started_ = false;
};

TimerService& service() {
  static TimerService* s = new TimerService;  // its thread runs until the process ends
  return *s;
}

}  // namespace
}  // namespace kv::win32

using namespace kv::win32;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  std::shared_ptr<MessageQueue> queue;
  if (hwnd) {
    WindowTarget target;
    if (!localWindowTarget(hwnd, target)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    if (target.threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
    queue = target.queue;
  } else {
    queue = currentThreadQueue();
  }
  auto interval = std::clamp(std::chrono::milliseconds(elapseMs), kMinInterval, kMaxInterval);
  UINT_PTR result = 0;
  {
    std::lock_guard g(queue->lock);
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (!hwnd && it == queue->timers.end()) {
      // A new thread timer gets an id of its own, unused in this queue.
      static std::atomic<UINT_PTR> nextThreadTimer{0};
      do id = 0x7000 + nextThreadTimer++ % 0x1000;
      while (std::any_of(queue->timers.begin(), queue->timers.end(),
                         [&](const Timer& t) { return !t.hwnd && t.id == id; }));
    }
    if (it == queue->timers.end()) it = queue->timers.insert(queue->timers.end(), Timer{});
    it->hwnd = hwnd;
    it->id = id;
    it->interval = interval;
    it->proc = proc;
    it->due = std::chrono::steady_clock::now() + interval;
    it->ready = false;
    result = hwnd ? (id ? id : 1) : id;
  }
  service().watch(queue);
  return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::shared_ptr<MessageQueue> queue;
  if (hwnd) {
    WindowTarget target;
    if (!localWindowTarget(hwnd, target)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    queue = target.queue;
  } else {
    queue = currentThreadQueue();
  }
  std::lock_guard g(queue->lock);
  auto removed = std::erase_if(queue->timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (!removed) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  queue->drainFdIfEmptyLocked();
  return TRUE;
}
