// Thread message queues: order and delivery of posts, sends across threads
// (also into waits and between threads that send to each other), quit,
// timers, the waits that dispatch, and the queue's eventfd.
#include <gtest/gtest.h>

#include <poll.h>
#include <atomic>
#include <map>
#include <mutex>
#include <vector>

#include "platform/win32/error.h"
#include "platform/win32/message.h"
#include "platform/win32/sync.h"
#include "platform/win32/tests/test_window.h"
#include "platform/win32/waiting.h"

namespace {

using kvtest::Handler;
using kvtest::WindowThread;

// 20 seconds.
constexpr DWORD kLong = 20000;  // generous: only a hang should ever reach it

struct Event {
  // Manual reset, initially unsignalled: once set it stays signalled, so every later wait on it
  // returns at once.
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Event() { CloseHandle(h); }
};

// Takes and dispatches messages until `done` says so (or a quit arrives).
void pumpUntil(const std::function<bool()>& done) {
  // `done` is checked before each GetMessageW, so it must become true through a dispatched message
  // or the loop blocks. A quit (0) or an error (-1) also ends it.
  MSG msg;
  while (!done() && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
}

bool fdReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  // A timeout of 0 tests the current state without waiting.
  return poll(&p, 1, timeoutMs) == 1 && (p.revents & POLLIN);
}

// The main thread's queue starts empty in every case, also when the cases
// run one after another in one process.
class Queue : public ::testing::Test {
 protected:
  // Drains messages left on the main thread by earlier tests.
  void SetUp() override {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(Queue, PostsKeepTheirOrder) {
  std::vector<WPARAM> seen;
  Handler handler = [&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_USER) return std::nullopt;
    seen.push_back(w);
    return 0;
  };
  HWND hwnd = kvtest::makeWindow(&handler);
  ASSERT_NE(hwnd, nullptr);
  for (WPARAM i = 0; i < 200; ++i) ASSERT_TRUE(PostMessageW(hwnd, WM_USER, i, 0));
  pumpUntil([&] { return seen.size() == 200; });
  // 200 posts from one thread are dispatched in the order they were posted.
  for (WPARAM i = 0; i < 200; ++i) ASSERT_EQ(seen[i], i);
  DestroyWindow(hwnd);
}

TEST_F(Queue, PostsFromFourThreadsArriveExactlyOnce) {
  constexpr int kThreads = 4, kEach = 1000;
  std::map<WPARAM, int> count;
  std::vector<int> lastOfThread(kThreads, -1);
  bool ordered = true;
  Handler handler = [&](HWND, UINT msg, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
    if (msg != WM_APP) return std::nullopt;
    ++count[w];
    // w = t * 1000 + i and l = t; e.g. thread 2's sixth post has w = 2005 and i = 5. Only each
    // thread's own order is checked; the threads may interleave.
    int i = static_cast<int>(w % kEach);
    ordered &= i > lastOfThread[l];
    lastOfThread[l] = i;
    return 0;
  };
  HWND hwnd = kvtest::makeWindow(&handler);
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([=] {
      for (int i = 0; i < kEach; ++i) EXPECT_TRUE(PostMessageW(hwnd, WM_APP, t * kEach + i, t));
    });
  }
  size_t received = 0;
  MSG msg;
  // Only WM_APP messages are counted, so other messages cannot end the loop early.
  while (received < kThreads * kEach && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    DispatchMessageW(&msg);
    received += msg.message == WM_APP;
  }
  for (auto& p : posters) p.join();
  // 4000 distinct values each seen once means none was lost or duplicated, and the empty queue
  // below means no extras were left.
  EXPECT_EQ(count.size(), size_t{kThreads * kEach});
  for (auto& [w, n] : count) ASSERT_EQ(n, 1) << "message " << w;
  EXPECT_TRUE(ordered);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(hwnd);
}

TEST_F(Queue, CrossThreadSendIntoDispatchingWaitCompletes) {
  Event release;
  std::atomic<DWORD> handledOn{0};
  std::atomic<DWORD> waitResult{0};
  WindowThread owner(
      [&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (msg != WM_USER + 5) return std::nullopt;
        handledOn = GetCurrentThreadId();
        return static_cast<LRESULT>(w * 2);
      },
      [&](HWND) { waitResult = kv::win32::waitDispatchingSent(release.h, kLong); });
  // The send is handled on the owner thread while it waits: 21 × 2 = 42.
  EXPECT_EQ(SendMessageW(owner.hwnd(), WM_USER + 5, 21, 0), 42);
  EXPECT_EQ(handledOn.load(), owner.threadId());
  SetEvent(release.h);
  owner.join();
  // The wait still ends normally once release is set.
  EXPECT_EQ(waitResult.load(), WAIT_OBJECT_0);
}

TEST_F(Queue, ThreadsThatSendToEachOtherBothFinish) {
  // Both threads send to each other at once, and the second one's window
  // procedure sends back to the first while the first is blocked sending.
  std::atomic<HWND> windowOf[2] = {nullptr, nullptr};
  std::atomic<int> created{0}, finished{0};
  std::atomic<LRESULT> answers[2] = {0, 0};
  Event bothDone;
  auto handlerFor = [&](int self) {
    return [&, self](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
      if (msg == WM_USER + 2) return 5;
      if (msg != WM_USER + 1) return std::nullopt;
      // Window 1's handler sends back to window 0 while thread 0 is itself blocked sending to
      // window 1, so that blocked send must handle the incoming one.
      LRESULT back = self == 1 ? SendMessageW(windowOf[0], WM_USER + 2, 0, 0) : 0;
      return 100 + self + back;
    };
  };
  auto body = [&](int self) {
    return [&, self](HWND hwnd) {
      windowOf[self] = hwnd;
      ++created;
      while (created < 2) std::this_thread::yield();
      answers[self] = SendMessageW(windowOf[1 - self], WM_USER + 1, 0, 0);
      // Keep answering until the other thread has its answer too.
      if (++finished == 2) SetEvent(bothDone.h);
      // A thread that gets its answer first must keep handling sends until the other's send has
      // been answered too.
      EXPECT_EQ(kv::win32::waitDispatchingSent(bothDone.h, kLong), WAIT_OBJECT_0);
    };
  };
  {
    WindowThread a(handlerFor(0), body(0));
    WindowThread b(handlerFor(1), body(1));
  }
  // Thread 0 gets 100 + 1 + 5, the 5 being window 0's reply to WM_USER + 2; thread 1 gets 100 + 0
  // + 0.
  EXPECT_EQ(answers[0].load(), 106);
  EXPECT_EQ(answers[1].load(), 100);
}

TEST_F(Queue, MessagesToDestroyedWindowFail) {
  Handler handler = [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; };
  HWND hwnd = kvtest::makeWindow(&handler);
  ASSERT_TRUE(PostMessageW(hwnd, WM_USER, 0, 0));
  // Destroyed with a post still queued for it.
  ASSERT_TRUE(DestroyWindow(hwnd));

  struct Case {
    const char* what;
    std::function<bool()> call;
  } cases[] = {
      {"PostMessageW", [&] { return PostMessageW(hwnd, WM_USER, 0, 0) != 0; }},
      {"SendMessageTimeoutW", [&] { return SendMessageTimeoutW(hwnd, WM_USER, 0, 0, 0, 100, nullptr) != 0; }},
      {"SendNotifyMessageW", [&] { return SendNotifyMessageW(hwnd, WM_USER, 0, 0) != 0; }},
      {"DestroyWindow", [&] { return DestroyWindow(hwnd) != 0; }},
      {"SetTimer", [&] { return SetTimer(hwnd, 1, 10, nullptr) != 0; }},
  };
  for (auto& c : cases) {
    // Cleared before each call so a stale error code cannot pass the check.
    SetLastError(0);
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE) << c.what;
  }
  SetLastError(0);
  // SendMessageW's result of 0 could be a real answer, so the last error is what shows the
  // failure.
  EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  // What was posted before the window went is gone with it.
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, SendToWindowOfEndedThreadFails) {
  HWND orphan = nullptr;
  Handler handler = [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; };
  // The window is made on a thread that then ends, and it goes away with that thread.
  std::thread([&] { orphan = kvtest::makeWindow(&handler); }).join();
  ASSERT_NE(orphan, nullptr);
  EXPECT_FALSE(IsWindow(orphan));
  EXPECT_EQ(SendMessageW(orphan, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(Queue, SentMessagesAreHandledBeforePosted) {
  Event go;
  std::vector<UINT> order;
  WindowThread owner(
      [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (msg == WM_USER + 1 || msg == WM_USER + 2) order.push_back(msg);
        return std::nullopt;
      },
      [&](HWND) {
        // The owner waits for go before pumping, so both messages are queued before any is taken.
        WaitForSingleObject(go.h, kLong);
        pumpUntil([&] { return order.size() == 2; });
      });
  ASSERT_TRUE(PostMessageW(owner.hwnd(), WM_USER + 1, 0, 0));
  ASSERT_TRUE(SendNotifyMessageW(owner.hwnd(), WM_USER + 2, 0, 0));
  SetEvent(go.h);
  owner.join();
  // The notify message was sent after the post, yet it is handled first.
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER + 2, WM_USER + 1}));
}

TEST_F(Queue, SendTimesOutWhenOwnerDoesNotTakeMessages) {
  Event release;
  WindowThread owner([](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; },
                     [&](HWND) { WaitForSingleObject(release.h, kLong); });
  DWORD_PTR result = 7;
  // The owner never pumps, so after 50 ms the call fails with ERROR_TIMEOUT and leaves result at
  // 7.
  EXPECT_EQ(SendMessageTimeoutW(owner.hwnd(), WM_USER, 0, 0, SMTO_NORMAL, 50, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(result, 7u);
  // Lets the owner's body return.
  SetEvent(release.h);
}

TEST_F(Queue, QuitEndsGetMessageAfterEarlierPosts) {
  // The new thread has made no message call, so posting to its own id fails.
  std::thread([] { EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 1, 0)) << "no queue yet"; }).join();
  MSG msg;
  ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 1, 0));
  PostQuitMessage(3);
  // The post queued before the quit comes out first.
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_USER);
  // Quit makes GetMessageW return FALSE and carries the exit code in wParam.
  EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Queue, PeekFiltersByRangeAndWindowAndCanLeaveTheMessage) {
  Handler handler = [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; };
  HWND a = kvtest::makeWindow(&handler);
  HWND b = kvtest::makeWindow(&handler);
  PostMessageW(a, WM_USER + 1, 0, 0);
  PostMessageW(b, WM_USER + 2, 0, 0);
  PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0);
  MSG msg;
  // The filter on window b with PM_NOREMOVE returns b's message and leaves it queued.
  ASSERT_TRUE(PeekMessageW(&msg, b, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);
  // The range filter skips both window posts and takes the thread message, whose hwnd is null.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_APP, WM_APP, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, nullptr);
  // The rest come in post order: a's, then b's, which the first peek left in place.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 1u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER + 2u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST_F(Queue, TimerFiresOnOwnerThread) {
  // Static because TIMERPROC is a captureless lambda converted to a function pointer and cannot
  // capture.
  static std::atomic<DWORD> procThread{0};
  struct Case {
    const char* what;
    bool useProc;
  } cases[] = {{"WM_TIMER to the window", false}, {"TIMERPROC", true}};
  for (auto& c : cases) {
    procThread = 0;
    std::atomic<DWORD> windowThread{0};
    std::atomic<int> ticks{0};
    WindowThread owner(
        [&](HWND hwnd, UINT msg, WPARAM id, LPARAM) -> std::optional<LRESULT> {
          if (msg != WM_TIMER || id != 9) return std::nullopt;
          windowThread = GetCurrentThreadId();
          ++ticks;
          // Killing the timer on the first tick stops it repeating.
          KillTimer(hwnd, 9);
          return 0;
        },
        [&](HWND hwnd) {
          TIMERPROC proc = [](HWND h, UINT, UINT_PTR id, DWORD) {
            procThread = GetCurrentThreadId();
            KillTimer(h, id);
          };
          // With a window, SetTimer returns the id it was given.
          ASSERT_EQ(SetTimer(hwnd, 9, 10, c.useProc ? proc : nullptr), 9u);
          pumpUntil([&] { return ticks > 0 || procThread != 0; });
        });
    owner.join();
    // With a TIMERPROC the proc runs instead of WM_TIMER reaching the window procedure, and
    // without one only the window procedure sees it.
    EXPECT_EQ((c.useProc ? procThread : windowThread).load(), owner.threadId()) << c.what;
    EXPECT_EQ((c.useProc ? windowThread : procThread).load(), 0u) << c.what;
  }
}

TEST_F(Queue, ThreadTimerWithoutWindowGetsItsOwnId) {
  // Without a window, the id argument 0 is not used; a new non-zero id comes back.
  UINT_PTR id = SetTimer(nullptr, 0, 10, nullptr);
  ASSERT_NE(id, 0u);
  MSG msg;
  ASSERT_EQ(GetMessageW(&msg, nullptr, 0, 0), TRUE);
  EXPECT_EQ(msg.message, WM_TIMER);
  EXPECT_EQ(msg.hwnd, nullptr);
  EXPECT_EQ(msg.wParam, id);
  EXPECT_TRUE(KillTimer(nullptr, id));
  // The timer is already gone, so a second kill fails.
  EXPECT_FALSE(KillTimer(nullptr, id));
}

TEST_F(Queue, MessageOnlyWindowReceivesPostsFromOtherThreads) {
  std::atomic<int> got{0};
  WindowThread owner([&](HWND, UINT msg, WPARAM w, LPARAM) -> std::optional<LRESULT> {
    if (msg == WM_COMMAND && w == 77) ++got;
    return std::nullopt;
  });
  EXPECT_FALSE(IsWindowVisible(owner.hwnd()));
  // The post is complete before quit is called, so it is handled before the owner's loop ends.
  std::thread([&] { EXPECT_TRUE(PostMessageW(owner.hwnd(), WM_COMMAND, 77, 0)); }).join();
  owner.quit();
  owner.join();
  EXPECT_EQ(got.load(), 1);
}

TEST_F(Queue, QueueFdBecomesReadableOnPostAndQuietWhenEmptied) {
  int fd = kv::win32::queueWakeFd();
  ASSERT_GE(fd, 0);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  // Nothing queued: not readable.
  EXPECT_FALSE(fdReadable(fd, 0));
  DWORD self = GetCurrentThreadId();
  std::thread([self] { PostThreadMessageW(self, WM_APP + 3, 0, 0); }).join();
  // A post from another thread makes the fd readable.
  EXPECT_TRUE(fdReadable(fd, kLong));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_APP + 3u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // The fd goes quiet again once the queue is empty.
  EXPECT_FALSE(fdReadable(fd, 0));
}

TEST_F(Queue, MsgWaitReturnsForHandleOrForNewInput) {
  Event signalled;
  SetEvent(signalled.h);
  // An already signalled handle returns WAIT_OBJECT_0.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &signalled.h, FALSE, kLong, QS_ALLINPUT), WAIT_OBJECT_0);

  Event never;
  DWORD self = GetCurrentThreadId();
  std::thread poster([self] { EXPECT_TRUE(PostThreadMessageW(self, WM_APP, 0, 0)); });
  // New input returns WAIT_OBJECT_0 plus the handle count, here 1.
  EXPECT_EQ(MsgWaitForMultipleObjects(1, &never.h, FALSE, kLong, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
  poster.join();
  MSG msg;
  // The wait does not remove the message.
  EXPECT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Queue, WaitPumpingDispatchesPostsAndKeepsQuitForTheLoop) {
  Event done;
  std::atomic<int> handled{0};
  Handler handler = [&](HWND, UINT msg, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (msg != WM_USER) return std::nullopt;
    if (++handled == 2) SetEvent(done.h);
    return 0;
  };
  HWND hwnd = kvtest::makeWindow(&handler);
  std::thread([&] {
    PostMessageW(hwnd, WM_USER, 0, 0);
    PostQuitMessage(0);  // this thread's own queue: not seen by the waiter
    PostMessageW(hwnd, WM_USER, 0, 0);
  }).join();
  // The main thread's quit is queued before the wait starts.
  PostQuitMessage(5);
  // waitPumping dispatches both posts and does not consume the queued quit.
  EXPECT_EQ(kv::win32::waitPumping(done.h, kLong), WAIT_OBJECT_0);
  EXPECT_EQ(handled.load(), 2);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  // The quit is still there with its exit code of 5.
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 5u);
  DestroyWindow(hwnd);
}

TEST_F(Queue, PointerMessagesCannotBePosted) {
  Handler handler = [](HWND, UINT, WPARAM, LPARAM) { return std::nullopt; };
  HWND hwnd = kvtest::makeWindow(&handler);
  COPYDATASTRUCT cds{1, 0, nullptr};
  // WM_COPYDATA carries a pointer, so only a send may deliver it; the post fails with
  // ERROR_MESSAGE_SYNC_ONLY.
  EXPECT_FALSE(PostMessageW(hwnd, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
  // An id that names no thread.
  EXPECT_FALSE(PostThreadMessageW(0xFFFFFFF0u, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
  DestroyWindow(hwnd);
}

TEST_F(Queue, RegisteredMessagesAreStablePerNameIgnoringCase) {
  UINT a = RegisterWindowMessageW(u"KvTest.Message");
  UINT b = RegisterWindowMessageW(u"kvtest.message");
  UINT c = RegisterWindowMessageW(u"KvTest.Other");
  // Registered ids lie in 0xC000 to 0xFFFF, match for names that differ only in case, and differ
  // for different names.
  EXPECT_GE(a, 0xC000u);
  EXPECT_LE(a, 0xFFFFu);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

}  // namespace
