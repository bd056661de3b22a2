// The notice protocol of the hidden notification window: posted kinds arrive
// before their values, sent notices from other threads, the kind command
// never reaching OnNotify, and senders after the window is gone.
#include "convlib/notify/notify_wnd.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

struct Notice {
  LONG kind;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Notice&) const = default;
};

class RecordingWnd : public CNotifyWnd {
 public:
  LONG OnNotify(WPARAM wParam, LPARAM lParam) override {
    notices.push_back({PendingKind(), wParam, lParam});
    return 0;
  }
  LONG OnWindowMessage(UINT message, WPARAM wParam, LPARAM) override {
    // The hook sees every message first and may keep it from the command
    // routing.
    return message == WM_COMMAND && wParam == kSwallowed ? 1 : 0;
  }
  static constexpr WPARAM kSwallowed = 77;
  std::vector<Notice> notices;
};

// Handles everything queued for the calling thread.
void pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

TEST(NotifyWnd, CreateMakesOneWindow) {
  RecordingWnd wnd;
  HWND first = wnd.Create();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(wnd.Create(), first);
  EXPECT_TRUE(IsWindow(first));
  EXPECT_FALSE(IsWindowVisible(first));
}

TEST(NotifyWnd, PostedKindArrivesBeforeItsValues) {
  RecordingWnd wnd;
  ASSERT_NE(wnd.Create(), nullptr);
  ASSERT_TRUE(wnd.PostCommand(CNotifyWnd::kSetKind, 5));
  ASSERT_TRUE(wnd.PostCommand(7, 9));
  ASSERT_TRUE(wnd.PostNotice(3, 11, 12));
  pump();
  EXPECT_EQ(wnd.notices, (std::vector<Notice>{{5, 7, 9}, {3, 11, 12}}));
}

TEST(NotifyWnd, KindCommandNeverReachesOnNotify) {
  RecordingWnd wnd;
  ASSERT_NE(wnd.Create(), nullptr);
  wnd.SendCommand(CNotifyWnd::kSetKind, 42);
  EXPECT_TRUE(wnd.notices.empty());
  EXPECT_EQ(wnd.PendingKind(), 42);
  // A message the hook finishes never reaches the routing either.
  wnd.SendCommand(RecordingWnd::kSwallowed, 1);
  EXPECT_TRUE(wnd.notices.empty());
}

TEST(NotifyWnd, NoticesFromWorkersArriveOnTheOwnerThreadInOrder) {
  const auto owner = std::this_thread::get_id();
  std::vector<std::thread::id> handledOn;
  struct ThreadCheck : RecordingWnd {
    std::vector<std::thread::id>* seen = nullptr;
    LONG OnNotify(WPARAM w, LPARAM l) override {
      seen->push_back(std::this_thread::get_id());
      return RecordingWnd::OnNotify(w, l);
    }
  } checked;
  checked.seen = &handledOn;
  ASSERT_NE(checked.Create(), nullptr);

  constexpr int kWorkers = 4;
  constexpr int kEach = 25;
  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&checked, &finished, w] {
      for (int i = 0; i < kEach; ++i) {
        // Sent notices: each kind must stay with its own values although
        // several threads send at once.
        if (i % 2 == 0)
          checked.SendNotice(100 + w, static_cast<WPARAM>(w), i);
        else
          checked.PostNotice(100 + w, static_cast<WPARAM>(w), i);
      }
      finished.fetch_add(1);
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((finished.load() < kWorkers || checked.notices.size() < kWorkers * kEach) &&
         std::chrono::steady_clock::now() < deadline) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (auto& t : workers) t.join();
  pump();

  ASSERT_EQ(checked.notices.size(), static_cast<size_t>(kWorkers * kEach));
  std::vector<int> lastPosted(kWorkers, -1);
  for (const Notice& n : checked.notices) {
    EXPECT_EQ(n.kind, 100 + static_cast<LONG>(n.wParam)) << "value " << n.lParam;
    if (n.lParam % 2 == 1) {
      // Posted notices of one worker keep their order.
      EXPECT_GT(n.lParam, lastPosted[n.wParam]);
      lastPosted[n.wParam] = static_cast<int>(n.lParam);
    }
  }
  for (auto id : handledOn) EXPECT_EQ(id, owner);
}

// Posting threads never mix their kinds: each notice is one message that
// carries its kind with its values, so a kind posted by one thread cannot
// land between another thread's kind and values.
TEST(NotifyWnd, TwoPostingThreadsKeepEachKindWithItsValues) {
  RecordingWnd wnd;
  ASSERT_NE(wnd.Create(), nullptr);
  constexpr int kEach = 5000;
  std::atomic<bool> go{false};
  auto poster = [&](WPARAM who) {
    while (!go.load()) std::this_thread::yield();
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(wnd.PostNotice(static_cast<LONG>(100 + who), who, i));
  };
  std::thread first(poster, 1), second(poster, 2);
  go = true;
  first.join();
  second.join();
  pump();

  ASSERT_EQ(wnd.notices.size(), static_cast<size_t>(2 * kEach));
  std::vector<LPARAM> next(3, 0);
  for (const Notice& n : wnd.notices) {
    ASSERT_EQ(n.kind, 100 + static_cast<LONG>(n.wParam)) << "value " << n.lParam;
    EXPECT_EQ(n.lParam, next[n.wParam]++);
  }
}

// A notice handled while another one's handler runs (the handler pumps
// messages) does not leave its kind behind for the outer handler.
TEST(NotifyWnd, NestedNoticeLeavesTheOuterKind) {
  struct Nesting : RecordingWnd {
    std::vector<LONG> kindsAfter;
    LONG OnNotify(WPARAM w, LPARAM l) override {
      RecordingWnd::OnNotify(w, l);
      if (w == 1) {
        PostNotice(9, 2, 0);
        pump();
        kindsAfter.push_back(PendingKind());
      }
      return 0;
    }
  } wnd;
  ASSERT_NE(wnd.Create(), nullptr);
  ASSERT_TRUE(wnd.PostNotice(5, 1, 0));
  pump();
  EXPECT_EQ(wnd.notices, (std::vector<Notice>{{5, 1, 0}, {9, 2, 0}}));
  EXPECT_EQ(wnd.kindsAfter, std::vector<LONG>{5});
}

TEST(NotifyWnd, SendersDoNothingOnceTheWindowIsGone) {
  auto wnd = std::make_unique<RecordingWnd>();
  HWND hwnd = wnd->Create();
  ASSERT_NE(hwnd, nullptr);
  ASSERT_TRUE(wnd->PostCommand(1, 2));  // queued, then dropped with the window
  wnd.reset();
  EXPECT_FALSE(IsWindow(hwnd));
  pump();

  RecordingWnd stale;
  ASSERT_NE(stale.Create(), nullptr);
  DestroyWindow(stale.GetSafeHwnd());
  EXPECT_EQ(stale.PostCommandIfWindow(7, 9), FALSE);
  EXPECT_EQ(stale.SendCommandIfWindow(7, 9), 0);
  EXPECT_FALSE(stale.PostNotice(1, 7, 9));
  EXPECT_FALSE(stale.SendNotice(1, 7, 9));
  pump();
  EXPECT_TRUE(stale.notices.empty());

  // A window that could not be made: every sender fails quietly.
  RecordingWnd never;
  EXPECT_EQ(never.PostCommandIfWindow(7, 9), FALSE);
  EXPECT_FALSE(never.PostNotice(1, 7, 9));
}

}  // namespace
