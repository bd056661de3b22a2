/*
 * Emulates the Win32 thread, thread-id and timing calls with POSIX threads and clock_gettime.
 * CreateThread pairs a ThreadObject, which is registered as the waitable handle, with a
 * StartRecord handed to a detached pthread. threadMain takes over that record, waits until the
 * suspend count reaches zero and runs the routine. When the routine returns or ExitThread unwinds
 * the thread, it abandons the thread's mutexes and then signals the object with the exit code.
 * ThreadObject state is read and changed only under lockKernel(), and ids come from one atomic
 * counter shared by created threads and any other thread that asks for its id.
 */
#include "platform/win32/thread.h"

#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <thread>

#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/sync.h"
#include "platform/win32/waiting.h"

namespace kv::win32 {
namespace {

// The value GetCurrentThread returns; it is never registered as a handle, so each function that
// accepts it checks for it before looking the handle up.
constexpr std::uintptr_t kPseudoThread = static_cast<std::uintptr_t>(-2);

// Starts at 1, so that 0 in currentId means no id has been assigned yet.
std::atomic<DWORD> nextThreadId{1};
// Set by threadMain for created threads and assigned on first use by GetCurrentThreadId for all
// others.
thread_local DWORD currentId = 0;
// The exit code ExitThread leaves for the unwinding thread routine.
thread_local DWORD pendingExitCode = 0;

// The waitable side of a thread made by CreateThread. The thread itself
// holds a reference, so closing every handle does not end it early.
class ThreadObject : public Waitable {
 public:
  explicit ThreadObject(DWORD id, bool suspended) : id_(id), suspendCount_(suspended ? 1 : 0) {}

  // Once finished the object stays signalled and taking it consumes nothing, so every waiter, now
  // or later, sees the thread as done.
  Take tryTake(DWORD) override { return finished_ ? Take::Signalled : Take::None; }
  void undoTake(DWORD, Take) override {}

  DWORD id() const { return id_; }

  DWORD exitCode() {
    auto lock = lockKernel();
    return finished_ ? exitCode_ : STILL_ACTIVE;
  }

  DWORD resume() {
    auto lock = lockKernel();
    DWORD previous = suspendCount_;
    // Only the step from 1 to 0 releases the thread; a count already at 0 stays at 0, and the
    // value returned is always the count before the call.
    if (suspendCount_ > 0 && --suspendCount_ == 0) started_.notify_all();
    return previous;
  }

  void waitUntilResumed() {
    auto lock = lockKernel();
    // Blocks on started_ under the kernel lock until resume brings the count to 0; a thread
    // created without CREATE_SUSPENDED passes straight through.
    started_.wait(lock, [this] { return suspendCount_ == 0; });
  }

  void finish(DWORD code) {
    auto lock = lockKernel();
    exitCode_ = code;
    finished_ = true;
    // The exit code is stored before waiters are woken, so a waiter that sees the signal reads the
    // real code.
    wakeWaiters();
  }

 private:
  const DWORD id_;
  DWORD suspendCount_;  // guarded by the kernel lock, as are the fields below
  DWORD exitCode_ = STILL_ACTIVE;
  bool finished_ = false;
  std::condition_variable started_;
};

struct StartRecord {
  std::shared_ptr<ThreadObject> thread;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

void* threadMain(void* raw) {
  // Takes ownership of the record CreateThread released; its shared_ptr keeps the ThreadObject
  // alive until threadMain ends, even after every handle is closed.
  std::unique_ptr<StartRecord> record(static_cast<StartRecord*>(raw));
  // Set before waiting, so GetCurrentThreadId inside the routine returns the id CreateThread
  // reported.
  currentId = record->thread->id();
  record->thread->waitUntilResumed();
  // Runs on return and on ExitThread's unwinding alike: mutexes the thread
  // still owns become abandoned before its handle is signalled.
  struct Finisher {
    ThreadObject& thread;
    ~Finisher() {
      abandonMutexesOfCurrentThread();
      thread.finish(pendingExitCode);
    }
  } finisher{*record->thread};
  // finisher was declared after record, so its destructor runs first, while the object is still
  // alive; after ExitThread this assignment is skipped and pendingExitCode already holds the code
  // ExitThread stored.
  pendingExitCode = record->start(record->parameter);
  return nullptr;
}

std::shared_ptr<ThreadObject> threadOf(HANDLE handle) {
  auto thread = lookupHandleAs<ThreadObject>(handle);
  if (!thread) SetLastError(ERROR_INVALID_HANDLE);
  return thread;
}

LONGLONG clockMilliseconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  // Whole seconds in milliseconds plus the nanoseconds cut down to milliseconds: 2 s and 345678901
  // ns give 2345.
  return static_cast<LONGLONG>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace
}  // namespace kv::win32

using namespace kv::win32;

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The id is taken before the thread exists, so it is used up even if pthread_create fails.
  DWORD id = nextThreadId.fetch_add(1);
  auto thread = std::make_shared<ThreadObject>(id, (flags & CREATE_SUSPENDED) != 0);
  auto record = std::make_unique<StartRecord>(StartRecord{thread, start, parameter});

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Detached, so nothing joins the pthread; waiting goes through the ThreadObject instead.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stackSize > 0) {
    long page = sysconf(_SC_PAGESIZE);
    SIZE_T size = std::max<SIZE_T>(stackSize, PTHREAD_STACK_MIN);
    // Raised to at least PTHREAD_STACK_MIN and rounded up to whole pages: 10000 bytes with
    // 4096-byte pages becomes 12288.
    size = (size + page - 1) / page * page;
    pthread_attr_setstacksize(&attr, size);
  }
  pthread_t native;
  // The record is passed as a raw pointer; until the release below, the unique_ptr still frees it
  // if creation fails.
  int rc = pthread_create(&native, &attr, threadMain, record.get());
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  record.release();  // owned by the new thread now
  if (threadId) *threadId = id;
  // The handle table gets one reference to the object and the StartRecord holds another.
  return registerHandle(std::move(thread));
}

DWORD ResumeThread(HANDLE handle) {
  auto thread = threadOf(handle);
  // -1 reports a bad handle; otherwise the result is the suspend count before this call.
  return thread ? thread->resume() : static_cast<DWORD>(-1);
}

void ExitThread(DWORD exitCode) {
  pendingExitCode = exitCode;
  // pthread_exit unwinds the stack, which runs threadMain's Finisher with the code stored here.
  pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE handle, LPDWORD exitCode) {
  if (!exitCode) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The pseudo handle stands for the calling thread, which is running, so its code is always
  // STILL_ACTIVE.
  if (reinterpret_cast<std::uintptr_t>(handle) == kPseudoThread) {
    *exitCode = STILL_ACTIVE;
    return TRUE;
  }
  auto thread = threadOf(handle);
  if (!thread) return FALSE;
  *exitCode = thread->exitCode();
  return TRUE;
}

DWORD GetCurrentThreadId() {
  // Threads not started by CreateThread, such as the main thread, draw from the same counter on
  // their first call, so no id is given out twice.
  if (currentId == 0) currentId = nextThreadId.fetch_add(1);
  return currentId;
}

HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>(kPseudoThread); }

DWORD GetThreadId(HANDLE handle) {
  if (reinterpret_cast<std::uintptr_t>(handle) == kPseudoThread) return GetCurrentThreadId();
  auto thread = threadOf(handle);
  return thread ? thread->id() : 0;
}

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    // A zero delay yields the rest of the time slice instead of sleeping.
    sched_yield();
    return;
  }
  if (milliseconds == INFINITE) {
    for (;;) pause();  // as on the original platform: never returns
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// CLOCK_BOOTTIME counts from boot and keeps counting through suspend, as the
// tick count does.
DWORD GetTickCount() { return static_cast<DWORD>(clockMilliseconds(CLOCK_BOOTTIME)); }
// GetTickCount above keeps only the low 32 bits and so wraps after 2^32 ms, about 49.7 days; this
// 64-bit form does not wrap.
ULONGLONG GetTickCount64() { return static_cast<ULONGLONG>(clockMilliseconds(CLOCK_BOOTTIME)); }

// The counter counts nanoseconds of the monotonic clock.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (!count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Seconds scaled to nanoseconds plus the nanosecond part, matching the fixed frequency of
  // 1000000000 per second that QueryPerformanceFrequency reports.
  count->QuadPart = static_cast<LONGLONG>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (!frequency) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  frequency->QuadPart = 1000000000;
  return TRUE;
}
