/*
 * Implements the process-wide kernel lock and the wait loop behind waitForObjectsOrWake and the
 * Wait* calls. A waiting thread owns a WaitBlock with its own condition variable; it tries to take
 * its objects under the kernel lock and, if it must block, puts the block on the waiters_ list of
 * each object and of the wake source, which wakeWaiters and WakeSource::notify signal. Every
 * wakeup re-runs the whole attempt, so a spurious or unrelated one only costs another check. When
 * any object reports polled(), the wait also wakes on a growing timer to look again.
 */
#include "platform/win32/waiting.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <optional>

#include "platform/win32/error.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace kv::win32 {
namespace detail {

// One waiting thread: every object and wake source it watches lists it.
struct WaitBlock {
  std::condition_variable cv;
};

}  // namespace detail

namespace {

std::mutex& kernelMutex() {
  static std::mutex m;  // trivially destructible: usable by thread-exit code after static destruction
  return m;
}

using Clock = std::chrono::steady_clock;
// Cross-process state is looked at again after 1 ms, backing off to 20 ms.
constexpr auto kFirstPoll = std::chrono::milliseconds(1);
constexpr auto kLongestPoll = std::chrono::milliseconds(20);

void removeBlock(std::vector<detail::WaitBlock*>& list, detail::WaitBlock* block) {
  auto it = std::find(list.begin(), list.end(), block);
  if (it != list.end()) list.erase(it);
}

}  // namespace

std::unique_lock<std::mutex> lockKernel() { return std::unique_lock(kernelMutex()); }

void Waitable::wakeWaiters() {
  // The caller holds the kernel lock, so a waiter cannot be between its failed attempt and its cv
  // wait: it either sees the new state or is already asleep and gets notified.
  for (auto* block : waiters_) block->cv.notify_one();
}

void WakeSource::notify() {
  // Setting pending_ under the kernel lock means a wait that found it false is already blocked on
  // its condition variable before this runs, so the notification is never lost.
  auto lock = lockKernel();
  pending_ = true;
  for (auto* block : waiters_) block->cv.notify_one();
}

void WakeSource::clear() {
  auto lock = lockKernel();
  pending_ = false;
}

bool WakeSource::pending() const {
  auto lock = lockKernel();
  return pending_;
}

class WaitEngine {
 public:
  using Objects = std::vector<std::shared_ptr<Waitable>>;

  // Under the kernel lock: completes the wait through the objects if it can,
  // else WAIT_TIMEOUT.
  static DWORD attempt(const Objects& objects, bool waitAll, DWORD tid) {
    const DWORD count = static_cast<DWORD>(objects.size());
    // Without waitAll the lowest-index object that can be taken wins, and only that one is taken.
    if (!waitAll) {
      for (DWORD i = 0; i < count; ++i) {
        switch (objects[i]->tryTake(tid)) {
          case Waitable::Take::Signalled:
            return WAIT_OBJECT_0 + i;
          case Waitable::Take::Abandoned:
            return WAIT_ABANDONED_0 + i;
          case Waitable::Take::None:
            break;
        }
      }
      return WAIT_TIMEOUT;
    }
    if (count == 0) return WAIT_TIMEOUT;  // only a wake source can end it
    std::vector<Waitable::Take> taken;
    taken.reserve(count);
    std::optional<DWORD> abandoned;
    // An abandoned mutex still counts as taken; the result names the first abandoned index, e.g.
    // index 1 of three gives WAIT_ABANDONED_0 + 1 = 0x81.
    for (DWORD i = 0; i < count; ++i) {
      auto how = objects[i]->tryTake(tid);
      if (how == Waitable::Take::None) {
        // Nobody saw the partial take: every in-process state is under our lock.
        for (DWORD j = i; j-- > 0;) objects[j]->undoTake(tid, taken[j]);
        return WAIT_TIMEOUT;
      }
      if (how == Waitable::Take::Abandoned && !abandoned) abandoned = i;
      taken.push_back(how);
    }
    return abandoned ? WAIT_ABANDONED_0 + *abandoned : WAIT_OBJECT_0;
  }

  static DWORD wait(const Objects& objects, bool waitAll, DWORD timeoutMs, WakeSource* wake) {
    const DWORD tid = GetCurrentThreadId();
    const bool infinite = timeoutMs == INFINITE;
    // For INFINITE the deadline is never read, so a zero offset is added instead of the 0xFFFFFFFF
    // milliseconds the value would mean.
    const auto deadline = Clock::now() + std::chrono::milliseconds(infinite ? 0 : timeoutMs);
    const bool polled = std::any_of(objects.begin(), objects.end(), [](auto& o) { return o->polled(); });
    auto pollDelay = std::chrono::duration_cast<Clock::duration>(kFirstPoll);

    detail::WaitBlock block;
    auto lock = lockKernel();
    bool registered = false;
    // Declared after the lock: leaves every list before the lock is released.
    struct Unregister {
      const Objects& objects;
      WakeSource* wake;
      detail::WaitBlock* block;
      bool& registered;
      ~Unregister() {
        if (!registered) return;
        for (auto& o : objects) removeBlock(o->waiters_, block);
        if (wake) removeBlock(wake->waiters_, block);
      }
    } unregister{objects, wake, &block, registered};

    for (;;) {
      // Objects are tried before the wake source, so when both are ready the object wins and the
      // notification stays pending for a later wait.
      DWORD result = attempt(objects, waitAll, tid);
      if (result != WAIT_TIMEOUT) return result;
      if (wake && wake->pending_) {
        wake->pending_ = false;
        // The wake result is one past the last object: with three handles it is WAIT_OBJECT_0 + 3.
        return WAIT_OBJECT_0 + static_cast<DWORD>(objects.size());
      }
      auto now = Clock::now();
      // A zero timeout returns after one attempt without registering, so a pure check never
      // touches the waiter lists.
      if (timeoutMs == 0 || (!infinite && now >= deadline)) return WAIT_TIMEOUT;
      // Registration happens once, after the first failed attempt, and lasts until the Unregister
      // guard runs on return.
      if (!registered) {
        for (auto& o : objects) o->waiters_.push_back(&block);
        if (wake) wake->waiters_.push_back(&block);
        registered = true;
      }
      if (polled) {
        auto until = now + pollDelay;
        if (!infinite) until = std::min(until, deadline);
        // wait_until releases the kernel lock while asleep and takes it back before the next
        // attempt.
        block.cv.wait_until(lock, until);
        // The poll interval goes 1, 2, 4, 8, 16 ms and then stays at 20 ms; a notification does
        // not reset it.
        pollDelay = std::min(pollDelay * 2, std::chrono::duration_cast<Clock::duration>(kLongestPoll));
      } else if (infinite) {
        block.cv.wait(lock);
      } else {
        block.cv.wait_until(lock, deadline);
      }
    }
  }
};

DWORD waitForObjectsOrWake(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, WakeSource* wake) {
  // Zero objects are allowed only with a wake source; WaitForMultipleObjects rejects count 0
  // itself before getting here.
  if (count > MAXIMUM_WAIT_OBJECTS || (count == 0 && !wake) || (count > 0 && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  WaitEngine::Objects objects;
  objects.reserve(count);
  for (DWORD i = 0; i < count; ++i) {
    auto object = lookupHandleAs<Waitable>(handles[i]);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    if (waitAll && std::find(objects.begin(), objects.end(), object) != objects.end()) {
      SetLastError(ERROR_INVALID_PARAMETER);  // one object twice cannot be taken "all at once"
      return WAIT_FAILED;
    }
    // The vector holds shared references, so each object stays alive for the whole wait.
    objects.push_back(std::move(object));
  }
  return WaitEngine::wait(objects, waitAll != FALSE, timeoutMs, wake);
}

}  // namespace kv::win32

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
  // One handle and no wake source: count 1 with a non-null pointer passes every parameter check,
  // so only a bad handle fails here.
  return kv::win32::waitForObjectsOrWake(1, &handle, FALSE, timeoutMs, nullptr);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return kv::win32::waitForObjectsOrWake(count, handles, waitAll, timeoutMs, nullptr);
}
