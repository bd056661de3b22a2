/*
 * Holds the events a client will take, filtered by two masks, and tells the client when events
 * arrive, by a window message or a callback. add receives events from the engine side and get
 * hands them out as SPEVENTs made by toSpEvent. notifyPending_ links the two, so one notification
 * stands until the next get. All state is under lock_, which is released before notifying so the
 * notified code can call back in.
 */
#include "platform/sapi/event_queue.h"

#include <cstdio>

#include "platform/base/diagnostics.h"
#include "platform/sapi/engine_host.h"
#include "platform/win32/message.h"

namespace kv::sapi {

HRESULT EventQueue::setInterest(ULONGLONG event, ULONGLONG queued) {
  // queued must be a subset of event, and event may hold only text-to-speech bits: event SPFEI(a)
  // with queued SPFEI(a) | SPFEI(b) is refused.
  if ((queued & ~event) || (event & ~kAllTtsEvents)) return E_INVALIDARG;
  std::lock_guard g(lock_);
  eventInterest_ = event;
  queuedInterest_ = queued;
  return S_OK;
}

ULONGLONG EventQueue::eventInterest() const {
  std::lock_guard g(lock_);
  return eventInterest_;
}

void EventQueue::notifyWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard g(lock_);
  // Choosing a window drops the callback, so only one route is active; clearing notifyPending_
  // lets the new target be told of the next event.
  post_ = nullptr;
  hwnd_ = hwnd;
  msg_ = msg;
  wParam_ = wParam;
  lParam_ = lParam;
  notifyPending_ = false;
}

void EventQueue::notifyBy(std::function<void()> post) {
  std::lock_guard g(lock_);
  hwnd_ = nullptr;
  post_ = std::move(post);
  notifyPending_ = false;
}

void EventQueue::notifyOff() {
  std::lock_guard g(lock_);
  hwnd_ = nullptr;
  post_ = nullptr;
}

void EventQueue::add(EngineEvent&& event) {
  std::unique_lock g(lock_);
  const ULONGLONG bit = SPFEI(event.id);
  // Events outside eventInterest_ are neither stored nor notified.
  if (!(eventInterest_ & bit)) return;
  // An event of interest that is not queued still notifies the client, but is not stored.
  if (queuedInterest_ & bit) {
    // The queue holds at most kMaxQueued events, dropping the oldest first; the shown code never
    // resets warnedFull_, so the warning is given once.
    if (events_.size() >= kMaxQueued) {
      if (!warnedFull_) kv::diagnostic("sapi", "events are not being taken; the oldest are dropped");
      warnedFull_ = true;
      events_.pop_front();
    }
    events_.push_back(std::move(event));
  }
  notifyLocked(g);
}

// One notification until the client next takes events: a client that empties
// the queue on each notification sees every event without a flood of posts.
void EventQueue::notifyLocked(std::unique_lock<std::mutex>& lock) {
  if (notifyPending_) return;
  if (hwnd_) {
    notifyPending_ = true;
    HWND hwnd = hwnd_;
    UINT msg = msg_;
    WPARAM wParam = wParam_;
    LPARAM lParam = lParam_;
    // The target is copied before unlocking because other threads may change it; posting without
    // the lock lets the receiver call get.
    lock.unlock();
    PostMessageW(hwnd, msg, wParam, lParam);
  } else if (post_) {
    notifyPending_ = true;
    // Calling a copy lets notifyBy or notifyOff replace post_ while it runs.
    auto post = post_;
    lock.unlock();
    post();
  }
}

HRESULT EventQueue::get(ULONG count, SPEVENT* out, ULONG* fetched) {
  if (fetched) *fetched = 0;
  if (count && !out) return E_POINTER;
  // With more than one event asked for, fetched is needed to tell how many came.
  if (count > 1 && !fetched) return E_POINTER;
  std::unique_lock g(lock_);
  // Any get, even one for zero events, lets the next event notify again.
  notifyPending_ = false;
  ULONG n = 0;
  HRESULT hr = S_OK;
  while (n < count && !events_.empty()) {
    hr = events_.front().toSpEvent(out[n]);
    if (FAILED(hr)) break;
    events_.pop_front();
    ++n;
  }
  if (fetched) *fetched = n;
  // A client that took only part of the queue is told again.
  if (!events_.empty()) notifyLocked(g);
  if (FAILED(hr)) {
    // The converted events, already removed from the queue, are freed, and the caller receives
    // none.
    for (ULONG i = 0; i < n; ++i) clearSpEvent(out[i]);
    if (fetched) *fetched = 0;
    return hr;
  }
  // Fewer events than asked gives S_FALSE: count 5 with 2 queued sets fetched to 2.
  return n == count ? S_OK : S_FALSE;
}

bool EventQueue::empty() const {
  std::lock_guard g(lock_);
  return events_.empty();
}

void EventQueue::clear() {
  std::lock_guard g(lock_);
  events_.clear();
}

}  // namespace kv::sapi
