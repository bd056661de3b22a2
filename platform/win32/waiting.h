// Waiting on kernel objects together with a wake source. The message layer
// gives every thread queue a WakeSource and notifies it when a message
// arrives, so that a thread blocked in a wait (GetMessage, MsgWait..., a
// SendMessage waiting for its reply) also wakes for its queue.
//
// All waitable state of the process is guarded by one kernel lock, so a wait
// on several objects checks and takes them atomically; a waiting thread
// sleeps on a condition variable of its own that every state change it
// watches notifies. Objects shared with other processes are polled as well.
#pragma once

#include <mutex>
#include <vector>

#include "platform/win32/handle.h"
#include "platform/win32/types.h"

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_ABANDONED = 0x80;
constexpr DWORD WAIT_ABANDONED_0 = 0x80;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;

namespace kv::win32 {

namespace detail {
struct WaitBlock;
}
class WaitEngine;

// A latch that a wait can watch besides its handles. notify() wakes every
// wait that currently watches the source; a notification made while nobody
// waits stays pending until a wait consumes it, so none is lost between
// "check the queue" and "wait". Owned by its user (one per message queue);
// it must outlive the waits that watch it. Thread-safe.
class WakeSource {
 public:
  WakeSource() = default;
  WakeSource(const WakeSource&) = delete;
  WakeSource& operator=(const WakeSource&) = delete;

  // Marks the source pending and wakes its waiters.
  void notify();
  // Drops a pending notification (a wait that returns for the source has
  // already consumed it).
  void clear();
  // Whether a notification is pending.
  bool pending() const;

 private:
  friend class WaitEngine;
  bool pending_ = false;                     // guarded by the kernel lock
  std::vector<detail::WaitBlock*> waiters_;  // guarded by the kernel lock
};

// WaitForMultipleObjects with a wake source, like MsgWaitForMultipleObjects:
// returns WAIT_OBJECT_0 + i (WAIT_ABANDONED_0 + i) when object i completes
// the wait, WAIT_OBJECT_0 + count when `wake` was notified (consuming the
// notification), WAIT_TIMEOUT, or WAIT_FAILED with the last error set (bad
// handle, count > MAXIMUM_WAIT_OBJECTS). Objects are checked before the wake
// source. `wake` may be null; count may be 0 when `wake` is given.
// With waitAll, the wait completes through the objects only when all of them
// are signalled at once; the wake source still completes it on its own.
DWORD waitForObjectsOrWake(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, WakeSource* wake);

// ---- For implementers of waitable kernel objects (sync, threads, processes).

// Base of every object a wait can watch. Its state is guarded by the kernel
// lock; every change that may complete a wait calls wakeWaiters().
// Destructors of waitables must not take the kernel lock.
class Waitable : public KernelObject {
 public:
  enum class Take { None, Signalled, Abandoned };
  // Under the kernel lock: completes a wait by thread `threadId` if the
  // object is signalled for it, taking it (an auto-reset event resets, a
  // semaphore counts down, a mutex becomes owned).
  virtual Take tryTake(DWORD threadId) = 0;
  // Under the kernel lock: gives back what tryTake took, when a wait for all
  // objects could not take the others.
  virtual void undoTake(DWORD threadId, Take how) = 0;
  // Whether the object's state also changes in other processes, so that a
  // wait must look again now and then instead of only on notification.
  virtual bool polled() const { return false; }

 protected:
  // Under the kernel lock: wakes every wait that watches this object.
  void wakeWaiters();

 private:
  friend class WaitEngine;
  std::vector<detail::WaitBlock*> waiters_;
};

// The lock over all waitable state of the process.
std::unique_lock<std::mutex> lockKernel();

}  // namespace kv::win32
