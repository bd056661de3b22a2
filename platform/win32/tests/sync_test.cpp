// Events, mutexes, semaphores, waits, critical sections and the wake source
// within one process.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/win32/error.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/waiting.h"

namespace {

constexpr DWORD kLong = 10000;  // generous: only reached when something is broken

// Closes a handle at the end of a scope.
struct Handle {
  // A null handle is never closed.
  HANDLE h;
  explicit Handle(HANDLE handle) : h(handle) {}
  ~Handle() {
    if (h) CloseHandle(h);
  }
  // Not copyable, so each handle is closed exactly once.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  // The implicit conversion lets a Handle go straight into Win32 calls.
  operator HANDLE() const { return h; }
};

TEST(Event, ResetModesDecideHowManyWaitsOneSetSatisfies) {
  // Each case gives the reset mode, the initial state, whether SetEvent comes before two
  // zero-timeout waits, and the result each wait should have.
  struct Case {
    const char* what;
    BOOL manual;
    BOOL initial;
    bool setBeforeWaits;
    DWORD first, second;
  };
  const Case cases[] = {
      {"auto, set", FALSE, FALSE, true, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"auto, initially set", FALSE, TRUE, false, WAIT_OBJECT_0, WAIT_TIMEOUT},
      {"manual, set", TRUE, FALSE, true, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"manual, initially set", TRUE, TRUE, false, WAIT_OBJECT_0, WAIT_OBJECT_0},
      {"auto, never set", FALSE, FALSE, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
      {"manual, never set", TRUE, FALSE, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Handle event(CreateEventW(nullptr, c.manual, c.initial, nullptr));
    ASSERT_NE(event.h, nullptr);
    // An unnamed create must leave ERROR_SUCCESS as the last error.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    if (c.setBeforeWaits) {
      ASSERT_TRUE(SetEvent(event));
    }
    EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
    // The first successful wait takes an auto-reset event, so the second one times out; a manual
    // event stays signalled.
    EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
    // After ResetEvent every mode reads as unsignalled.
    ASSERT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  }
}

TEST(Wait, TimeoutsZeroFiniteAndInfinite) {
  Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
  ULONGLONG before = GetTickCount64();
  EXPECT_EQ(WaitForSingleObject(event, 30), WAIT_TIMEOUT);
  // The lower bound is 25 rather than 30, which leaves room for the tick counter's granularity.
  EXPECT_GE(GetTickCount64() - before, 25u);  // a finite wait does wait

  // The event is set after 20 ms, so the infinite wait really blocks before it returns.
  std::thread setter([&] {
    Sleep(20);
    SetEvent(event);
  });
  EXPECT_EQ(WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  setter.join();
}

TEST(Wait, AnyReturnsTheFirstSignalledIndex) {
  Handle a(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  Handle b(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  Handle c(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  HANDLE all[] = {a, b, c};
  // b and c are both signalled, and the lowest of their indexes, 1, is the one reported.
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0 + 1);
  SetEvent(a);
  EXPECT_EQ(WaitForMultipleObjects(3, all, FALSE, 0), WAIT_OBJECT_0);
}

TEST(Wait, AllTakesNothingUntilEveryObjectIsSignalled) {
  Handle semaphore(CreateSemaphoreW(nullptr, 1, 5, nullptr));
  Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  HANDLE both[] = {semaphore, event};
  // The event is unsignalled, so the wait-all fails and must not keep the semaphore's count.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  LONG previous = -1;
  // A previous count of 1 shows the count was left alone; it is now 2, out of a maximum of 5.
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 1);  // the failed wait-all gave the count back

  std::thread setter([&] {
    Sleep(20);
    SetEvent(event);
  });
  // Succeeds once the event is set, taking one from the semaphore and the event's auto-reset
  // signal.
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, kLong), WAIT_OBJECT_0);
  setter.join();
  ASSERT_TRUE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(previous, 1);                                  // took one of two
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);  // auto-reset taken
}

TEST(Wait, FailsOnBadHandlesAndBadArguments) {
  Handle event(CreateEventW(nullptr, TRUE, TRUE, nullptr));
  // The handle value is kept after CloseHandle to test its use once closed.
  HANDLE closed = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  CloseHandle(closed);
  struct Case {
    const char* what;
    std::vector<HANDLE> handles;
    BOOL all;
    DWORD error;
  };
  const Case cases[] = {
      {"null handle", {nullptr}, FALSE, ERROR_INVALID_HANDLE},
      {"closed handle", {closed}, FALSE, ERROR_INVALID_HANDLE},
      {"made-up handle", {reinterpret_cast<HANDLE>(0x12345)}, FALSE, ERROR_INVALID_HANDLE},
      {"good then bad", {event, closed}, FALSE, ERROR_INVALID_HANDLE},
      {"same object twice, all", {event, event}, TRUE, ERROR_INVALID_PARAMETER},
      {"no handles", {}, FALSE, ERROR_INVALID_PARAMETER},
      {"too many", std::vector<HANDLE>(MAXIMUM_WAIT_OBJECTS + 1, event), FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared so that each case reads only its own error.
    SetLastError(0);
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.all, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), c.error);
  }
  // An infinite wait on a closed handle must fail at once instead of blocking.
  EXPECT_EQ(WaitForSingleObject(closed, INFINITE), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(closed));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  EXPECT_FALSE(SetEvent(mutex));  // a handle of another type
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_FALSE(ReleaseSemaphore(mutex, 1, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(Mutex, CountsRecursiveOwnershipOfItsThread) {
  // Created owned, so the count starts at 1; the two waits raise it to 3.
  Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  std::atomic<DWORD> other{0};
  // Tries a zero-timeout wait from a new thread; on success that thread releases the mutex again,
  // so the main thread's state is unchanged.
  auto tryOther = [&] {
    std::thread t([&] {
      other = WaitForSingleObject(mutex, 0);
      if (other == WAIT_OBJECT_0) ReleaseMutex(mutex);
    });
    t.join();
    return other.load();
  };
  // Two releases bring the count from 3 down to 1, and the other thread is refused each time.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(tryOther(), WAIT_TIMEOUT);
    EXPECT_TRUE(ReleaseMutex(mutex));
  }
  EXPECT_EQ(tryOther(), WAIT_TIMEOUT);  // still held once
  EXPECT_TRUE(ReleaseMutex(mutex));
  EXPECT_EQ(tryOther(), WAIT_OBJECT_0);
  // The other thread took and released the mutex, so the main thread no longer owns it.
  EXPECT_FALSE(ReleaseMutex(mutex));
  EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
}

TEST(Mutex, ReleaseByAnotherThreadFailsWithNotOwner) {
  Handle mutex(CreateMutexW(nullptr, TRUE, nullptr));
  std::thread t([&] {
    EXPECT_FALSE(ReleaseMutex(mutex));
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);
  });
  t.join();
  EXPECT_TRUE(ReleaseMutex(mutex));
}

// Thread body that takes the mutex with no wait and ends without releasing it; the wait result
// becomes the exit code.
DWORD takeAndEnd(void* mutex) { return WaitForSingleObject(static_cast<HANDLE>(mutex), 0); }

TEST(Mutex, OwnerThreadEndingAbandonsIt) {
  Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  // A thread of CreateThread: abandoned before its handle is signalled.
  Handle thread(CreateThread(nullptr, 0, takeAndEnd, mutex.h, 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread, &code);
  EXPECT_EQ(code, WAIT_OBJECT_0);
  // WAIT_ABANDONED still grants ownership to the thread that waited.
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(mutex));  // the new owner owns it normally
  EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(mutex));

  // Any other thread: abandoned when it ends.
  std::thread plain([&] { EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); });
  plain.join();
  HANDLE both[] = {mutex, mutex};
  // A count of 1 uses only the first entry, so the repeated handle does not trigger the
  // same-object rule.
  EXPECT_EQ(WaitForMultipleObjects(1, both, TRUE, kLong), WAIT_ABANDONED_0);
  EXPECT_TRUE(ReleaseMutex(mutex));
}

TEST(Semaphore, ReleaseReportsPreviousCountAndRefusesPastMaximum) {
  // Initial count 1, maximum 3.
  Handle semaphore(CreateSemaphoreW(nullptr, 1, 3, nullptr));
  LONG previous = -1;
  // 1 + 2 reaches the maximum of 3, and the count before the release, 1, is reported.
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
  EXPECT_EQ(previous, 1);
  // One more would make 4, which is over the maximum.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, &previous));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
  // From 0, a release of 4 is over 3 and is refused entirely; the release of 3 below, reporting 0,
  // shows the count did not change.
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 4, nullptr));  // all or nothing
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  EXPECT_FALSE(ReleaseSemaphore(semaphore, 0, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_TRUE(ReleaseSemaphore(semaphore, 3, &previous));
  EXPECT_EQ(previous, 0);
}

TEST(Semaphore, RefusesBadCounts) {
  struct Case {
    LONG initial, maximum;
  };
  // A negative initial count, an initial count above the maximum, a zero maximum and a negative
  // maximum.
  for (const auto& c : {Case{-1, 1}, Case{2, 1}, Case{0, 0}, Case{0, -5}}) {
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreW(nullptr, c.initial, c.maximum, nullptr), nullptr) << c.initial << "/" << c.maximum;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  // The owner can enter again, which makes the recursion count 2.
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  std::thread t([&] { EXPECT_FALSE(TryEnterCriticalSection(&section)); });
  t.join();
  LeaveCriticalSection(&section);
  // Two leaves match the two enters, so the section is free for the next thread.
  LeaveCriticalSection(&section);
  std::thread u([&] {
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
  });
  u.join();
  DeleteCriticalSection(&section);
  DeleteCriticalSection(&section);  // a second delete is ignored
}

TEST(Interlocked, ReturnValuesAsWin32) {
  LONG v = 5;
  // Increment and decrement return the new value, while exchange and exchange-add return the old
  // one.
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  EXPECT_EQ(InterlockedExchange(&v, 9), 5);
  EXPECT_EQ(InterlockedExchangeAdd(&v, 2), 9);
  // Compare-exchange always returns the old value and stores only when that value equals the
  // comparand.
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 0), 11);  // no match: unchanged
  EXPECT_EQ(v, 11);
  EXPECT_EQ(InterlockedCompareExchange(&v, 1, 11), 11);
  EXPECT_EQ(v, 1);
}

// ---- The wake source.

TEST(WakeSource, NotificationBeforeTheWaitIsNotLost) {
  kv::win32::WakeSource wake;
  Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  HANDLE handles[] = {event};
  wake.notify();
  EXPECT_TRUE(wake.pending());
  // The wake source is reported at the index just past the handles: with one handle, WAIT_OBJECT_0
  // + 1.
  EXPECT_EQ(kv::win32::waitForObjectsOrWake(1, handles, FALSE, kLong, &wake), WAIT_OBJECT_0 + 1);
  EXPECT_FALSE(wake.pending());  // consumed
  EXPECT_EQ(kv::win32::waitForObjectsOrWake(1, handles, FALSE, 0, &wake), WAIT_TIMEOUT);
  wake.notify();
  // clear drops a pending notification, so the zero-timeout wait below times out.
  wake.clear();
  EXPECT_EQ(kv::win32::waitForObjectsOrWake(0, nullptr, FALSE, 0, &wake), WAIT_TIMEOUT);
}

TEST(WakeSource, NotificationDuringTheWaitWakesIt) {
  kv::win32::WakeSource wake;
  Handle event(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  HANDLE handles[] = {event};
  // A notification also ends a wait-all whose event is never signalled.
  for (BOOL all : {FALSE, TRUE}) {
    std::thread notifier([&] {
      Sleep(20);
      wake.notify();
    });
    EXPECT_EQ(kv::win32::waitForObjectsOrWake(1, handles, all, INFINITE, &wake), WAIT_OBJECT_0 + 1);
    notifier.join();
  }
  std::thread notifier([&] {
    Sleep(20);
    wake.notify();
  });
  // With no handles the wake index is WAIT_OBJECT_0 + 0.
  EXPECT_EQ(kv::win32::waitForObjectsOrWake(0, nullptr, FALSE, INFINITE, &wake), WAIT_OBJECT_0);
  notifier.join();
}

TEST(WakeSource, SignalledObjectsComeFirst) {
  kv::win32::WakeSource wake;
  Handle event(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  HANDLE handles[] = {event};
  wake.notify();
  // The event and the wake are both ready, and the object is reported first; this also takes the
  // auto-reset event, so the next wait reports the wake.
  EXPECT_EQ(kv::win32::waitForObjectsOrWake(1, handles, FALSE, 0, &wake), WAIT_OBJECT_0);
  EXPECT_EQ(kv::win32::waitForObjectsOrWake(1, handles, FALSE, 0, &wake), WAIT_OBJECT_0 + 1);
}

// ---- Many threads.

TEST(Hammer, SemaphoreLosesNoWakeups) {
  constexpr int kThreads = 4, kRounds = 2000;
  // The maximum equals the total number of releases, so no release can fail even if no waiter has
  // run yet.
  Handle semaphore(CreateSemaphoreW(nullptr, 0, kThreads * kRounds, nullptr));
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // One releaser and one waiter per pass; total releases equal total waits, so every waiter
    // finishes.
    threads.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) ReleaseSemaphore(semaphore, 1, nullptr);
    });
    threads.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) {
        if (WaitForSingleObject(semaphore, INFINITE) == WAIT_OBJECT_0) ++taken;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(taken.load(), kThreads * kRounds);
  // Nothing is left over once every waiter has taken its share.
  EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
}

TEST(Hammer, AutoResetEventPassesATokenAround) {
  // One token: each thread takes it, counts, and hands it on. A lost wakeup
  // hangs the test; a doubled one breaks the exclusion count.
  constexpr int kThreads = 4, kRounds = 2000;
  // Initially set, so exactly one thread holds the token at the start.
  Handle token(CreateEventW(nullptr, FALSE, TRUE, nullptr));
  std::atomic<int> inside{0}, rounds{0}, overlaps{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) {
        // Returning here would leave rounds short and fail the count check below.
        if (WaitForSingleObject(token, INFINITE) != WAIT_OBJECT_0) return;
        // A count above 1 means two threads were holding the token at the same time.
        if (++inside != 1) ++overlaps;
        ++rounds;
        --inside;
        SetEvent(token);
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(rounds.load(), kThreads * kRounds);
  EXPECT_EQ(overlaps.load(), 0);
}

TEST(Hammer, MutexExcludesAcrossThreads) {
  constexpr int kThreads = 4, kRounds = 2000;
  Handle mutex(CreateMutexW(nullptr, FALSE, nullptr));
  int counter = 0;  // guarded by the mutex: TSan checks the happens-before edges
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      for (int r = 0; r < kRounds; ++r) {
        // An ASSERT inside the lambda returns only from this thread's body.
        ASSERT_EQ(WaitForSingleObject(mutex, INFINITE), WAIT_OBJECT_0);
        ++counter;
        ReleaseMutex(mutex);
      }
    });
  }
  for (auto& t : threads) t.join();
  // counter is a plain int, so the exact total holds only if every increment ran under the mutex.
  EXPECT_EQ(counter, kThreads * kRounds);
}

}  // namespace
