// Threads: exit codes, identity, early-closed handles, suspended start, clocks.
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "platform/win32/error.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

// Upper bound in milliseconds for waits that should end quickly, so a broken thread fails the
// ASSERT instead of hanging the run.
constexpr DWORD kLong = 10000;

// State shared by a test and its thread: go is a manual-reset event the thread waits on, done one
// it sets on leaving; both start unsignalled and are closed on destruction, so a Gate must outlive
// its thread.
struct Gate {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD seenId = 0;
  std::atomic<bool> ran{false};
  bool destructorRan = false;
  ~Gate() {
    CloseHandle(go);
    CloseHandle(done);
  }
};

// Records its id and that it ran, blocks until go is set, signals done, then exits with 42.
DWORD waitForGoThenReturn(void* p) {
  auto* gate = static_cast<Gate*>(p);
  gate->seenId = GetCurrentThreadId();
  gate->ran = true;
  WaitForSingleObject(gate->go, INFINITE);
  SetEvent(gate->done);
  return 42;
}

// Marker lives on the thread's stack; its destructor having run proves ExitThread unwound the
// stack before ending with code 7.
DWORD exitFromInside(void* p) {
  auto* gate = static_cast<Gate*>(p);
  struct Marker {
    Gate* gate;
    ~Marker() { gate->destructorRan = true; }
  } marker{gate};
  ExitThread(7);
}

TEST(Thread, ExitCodeIsStillActiveUntilTheRoutineReturns) {
  Gate gate;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, waitForGoThenReturn, &gate, 0, &id);
  ASSERT_NE(thread, nullptr);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // A zero timeout only polls: the thread is still blocked on go, so its handle is not yet
  // signalled.
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
  SetEvent(gate.go);
  ASSERT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(gate.seenId, id);
  EXPECT_EQ(GetThreadId(thread), id);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);  // stays signalled
  EXPECT_TRUE(CloseHandle(thread));
}

TEST(Thread, ExitThreadSetsTheCodeAndUnwinds) {
  Gate gate;
  HANDLE thread = CreateThread(nullptr, 256 * 1024, exitFromInside, &gate, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_TRUE(gate.destructorRan);
  CloseHandle(thread);
}

TEST(Thread, ClosingTheHandleEarlyLeavesTheThreadRunning) {
  Gate gate;
  HANDLE thread = CreateThread(nullptr, 0, waitForGoThenReturn, &gate, 0, nullptr);
  // The handle is closed before the thread ends; done still being set shows the thread kept
  // running, and the closed value is then refused.
  ASSERT_TRUE(CloseHandle(thread));
  SetEvent(gate.go);
  EXPECT_EQ(WaitForSingleObject(gate.done, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Thread, SuspendedThreadStartsOnResume) {
  Gate gate;
  // go is set first so the thread would finish at once if it ran; the 50 ms timeout and ran
  // staying false show it has not started.
  SetEvent(gate.go);
  HANDLE thread = CreateThread(nullptr, 0, waitForGoThenReturn, &gate, CREATE_SUSPENDED, nullptr);
  EXPECT_EQ(WaitForSingleObject(thread, 50), WAIT_TIMEOUT);
  EXPECT_FALSE(gate.ran);
  // ResumeThread returns the previous suspend count: 1 while suspended, 0 once the thread has
  // finished.
  EXPECT_EQ(ResumeThread(thread), 1u);
  EXPECT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  EXPECT_TRUE(gate.ran);
  EXPECT_EQ(ResumeThread(thread), 0u);
  CloseHandle(thread);
}

TEST(Thread, IdsAreStableAndUniqueInTheProcess) {
  const DWORD mine = GetCurrentThreadId();
  EXPECT_NE(mine, 0u);
  EXPECT_EQ(GetCurrentThreadId(), mine);
  EXPECT_EQ(GetThreadId(GetCurrentThread()), mine);
  std::set<DWORD> ids{mine};
  std::vector<std::thread> threads;
  std::vector<DWORD> seen(8);
  // Each thread writes only its own slot; with the main id the set must hold 9 distinct values.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = GetCurrentThreadId(); });
  for (auto& t : threads) t.join();
  ids.insert(seen.begin(), seen.end());
  EXPECT_EQ(ids.size(), 9u);
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
}

TEST(Thread, BadHandlesFailWithInvalidHandle) {
  DWORD code = 0;
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Null, an event handle and an arbitrary value all fail alike, and ResumeThread signals failure
  // with (DWORD)-1.
  for (HANDLE bad : {static_cast<HANDLE>(nullptr), event, reinterpret_cast<HANDLE>(0x7777)}) {
    SetLastError(0);
    EXPECT_FALSE(GetExitCodeThread(bad, &code));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(ResumeThread(bad), static_cast<DWORD>(-1));
  }
  CloseHandle(event);
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The pseudo-handle from GetCurrentThread reports the running thread as STILL_ACTIVE.
  EXPECT_TRUE(GetExitCodeThread(GetCurrentThread(), &code));
  EXPECT_EQ(code, STILL_ACTIVE);
}

TEST(Clock, TickCountsAgreeAndSleepWaits) {
  DWORD ticks = GetTickCount();
  ULONGLONG ticks64 = GetTickCount64();
  // Unsigned subtraction wraps, so the low 32 bits of the 64-bit count stay close to the 32-bit
  // count even across a wrap.
  EXPECT_LE(static_cast<DWORD>(ticks64) - ticks, 1000u);  // the same clock, modulo 2^32
  LARGE_INTEGER frequency{}, before{}, after{};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  EXPECT_GT(frequency.QuadPart, 0);
  ASSERT_TRUE(QueryPerformanceCounter(&before));
  Sleep(20);
  ASSERT_TRUE(QueryPerformanceCounter(&after));
  EXPECT_GE(GetTickCount64() - ticks64, 19u);
  // Counter ticks to milliseconds: the difference times 1000 over ticks per second; 19 leaves a
  // millisecond for rounding.
  EXPECT_GE((after.QuadPart - before.QuadPart) * 1000 / frequency.QuadPart, 19);
  Sleep(0);
}

}  // namespace
