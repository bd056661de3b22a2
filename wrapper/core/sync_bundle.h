// CSyncBundle: up to four synchronisation objects of the wrapper, chosen at
// construction: a critical section (the lock of a queue), a semaphore
// (initially 0, at most 1: one sound-card segment at a time), a mutex (the
// lock of a voice, of the facade's teardown, of transcriptions) and an
// auto-reset event. The objects are unnamed: they serve only the process
// that made them. Destruction closes what was made.
#pragma once

#include "platform/win32/sync.h"
#include "platform/win32/types.h"

class CSyncBundle {
 public:
  enum Objects : unsigned {
    kCriticalSection = 1,
    kSemaphore = 2,
    kMutex = 4,
    kEvent = 8,
  };

  explicit CSyncBundle(unsigned objects);
  ~CSyncBundle();
  CSyncBundle(const CSyncBundle&) = delete;
  CSyncBundle& operator=(const CSyncBundle&) = delete;

  // The critical section (recursive); lock() and unlock() let std::lock_guard
  // hold it.
  void Lock();
  void Unlock();
  void lock() { Lock(); }
  void unlock() { Unlock(); }

  // Waits without limit; releases by one (a release past the maximum
  // changes nothing).
  void WaitSemaphore();
  void ReleaseSemaphore();
  // The mutex (recursive for its owner thread); waits without limit.
  void WaitMutex();
  void ReleaseMutex();
  // Waits until set (then it resets); sets it.
  void WaitEvent();
  void SetEvent();

  HANDLE Semaphore() const { return m_semaphore; }

 private:
  CRITICAL_SECTION m_section{};
  bool m_hasSection = false;
  HANDLE m_semaphore = nullptr;
  HANDLE m_mutex = nullptr;
  HANDLE m_event = nullptr;
};
