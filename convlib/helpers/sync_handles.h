// The conversion library's synchronisation wrappers and its one-message pump.
// CMutexHandle and CEventHandle each own one unnamed kernel object (none when
// it could not be made; every operation then does nothing), so they serve
// one process only.
#pragma once

#include "platform/win32/types.h"

class CMutexHandle {
 public:
  CMutexHandle() = default;
  ~CMutexHandle() { Close(); }
  CMutexHandle(const CMutexHandle&) = delete;
  CMutexHandle& operator=(const CMutexHandle&) = delete;

  // Closes a mutex already held, then makes one that nobody owns. The name is
  // not used: the object belongs to this process.
  void Create(const char16_t* name = nullptr);
  // Waits without time limit; the holding thread may lock again, and every
  // Lock needs its Unlock.
  void Lock();
  void Unlock();
  void Close();
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

class CEventHandle {
 public:
  CEventHandle() = default;
  ~CEventHandle() { Close(); }
  CEventHandle(const CEventHandle&) = delete;
  CEventHandle& operator=(const CEventHandle&) = delete;

  // Closes an event already held, then makes an auto-reset event, not
  // signalled.
  void Create(const char16_t* name = nullptr);
  void Wait();
  void Set();
  void Close();
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Takes at most one message of the calling thread's windows from its queue,
// translates and dispatches it; never waits. TRUE when there was one.
BOOL PumpOneMessage();
