// CTtsThread: the base of the wrapper's worker threads. A started worker
// belongs to its thread, which calls OnStart, Run and OnExit in this order
// (OnExit also when OnStart or Run threw; every exception is caught) and
// then destroys the object; destroying it closes its thread handle.
// Workers are never terminated.
#pragma once

#include <memory>

#include "platform/win32/types.h"

class CTtsThread {
 public:
  CTtsThread() = default;
  virtual ~CTtsThread();
  CTtsThread(const CTtsThread&) = delete;
  CTtsThread& operator=(const CTtsThread&) = delete;

  // Starts `thread` on a new thread with `param` for Run and hands it over
  // to that thread; `waitable` receives a handle of the thread of the
  // caller's own to wait on and close (null if none could be made). False
  // when no thread could be made: the object is then destroyed here, OnExit
  // not called.
  static bool Start(std::unique_ptr<CTtsThread> thread, void* param, HANDLE* waitable);

  virtual DWORD Run(void* /*param*/) { return m_exitCode; }
  virtual void OnStart() {}
  virtual void OnExit() {}

  HANDLE ThreadHandle() const { return m_hThread; }
  DWORD ThreadId() const { return m_threadId; }

 protected:
  HANDLE m_hThread = nullptr;
  DWORD m_threadId = 0;
  DWORD m_exitCode = static_cast<DWORD>(-1);
  void* m_param = nullptr;

 private:
  static DWORD Procedure(LPVOID self);
};
