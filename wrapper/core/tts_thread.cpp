#include "wrapper/core/tts_thread.h"

#include <exception>
#include <string>

#include "platform/base/diagnostics.h"
#include "platform/win32/handle.h"
#include "platform/win32/thread.h"

CTtsThread::~CTtsThread() {
  if (m_hThread) CloseHandle(m_hThread);
}

bool CTtsThread::Start(std::unique_ptr<CTtsThread> thread, void* param, HANDLE* waitable) {
  *waitable = nullptr;
  thread->m_param = param;
  // Made suspended, so that the object knows its handle before it runs.
  DWORD id = 0;
  HANDLE handle = CreateThread(nullptr, 0, &CTtsThread::Procedure, thread.get(), CREATE_SUSPENDED, &id);
  if (!handle) {
    kv::diagnostic("talkcore", "a worker thread cannot be started");
    return false;
  }
  if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), waitable, 0, FALSE, 0)) *waitable = nullptr;
  thread->m_hThread = handle;
  thread->m_threadId = id;
  thread.release();  // the thread owns it now
  ResumeThread(handle);
  return true;
}

namespace {

// Runs one step of a worker; an exception ends the step, not the process.
template <class Step>
void guarded(Step step) {
  try {
    step();
  } catch (const std::exception& e) {
    kv::diagnostic("talkcore", std::string("a worker thread failed: ") + e.what());
  } catch (...) {
    kv::diagnostic("talkcore", "a worker thread failed");
  }
}

}  // namespace

DWORD CTtsThread::Procedure(LPVOID self) {
  std::unique_ptr<CTtsThread> thread(static_cast<CTtsThread*>(self));
  guarded([&] {
    thread->OnStart();
    thread->m_exitCode = thread->Run(thread->m_param);
  });
  // A worker always leaves its queue, also after a failure.
  guarded([&] { thread->OnExit(); });
  return thread->m_exitCode;
}
