// The UI thread's queue inside Qt's loop: posted and sent messages and
// timers are dispatched while Qt runs, also in nested (modal) loops, and a
// thread that sends to a UI window is answered.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/ui/core/application.h"
#include "platform/ui/core/ui_messages.h"
#include "platform/ui/tests/ui_test_support.h"
#include "platform/win32/window.h"

namespace {

std::atomic<int> timerTicks{0};
std::atomic<int> sentSeen{0};
bool modalDone = false;

LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (++timerTicks == 3) KillTimer(hwnd, wParam);
      return 0;
    case WM_USER + 1:
      ++sentSeen;
      return 42;
    case WM_USER + 2: {
      // A modal loop inside a handler: a worker's send must still get through.
      std::atomic<LRESULT> answer{0};
      std::thread worker([&] { answer = SendMessageW(hwnd, WM_USER + 1, 0, 0); });
      kv::ui::runModalLoop([&] { return answer.load() == 42; });
      worker.join();
      modalDone = true;
      return 0;
    }
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND makeWindow() {
  static ATOM atom = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = u"LoopTestWindow";
    return RegisterClassW(&wc);
  }();
  (void)atom;
  return CreateWindowExW(0, u"LoopTestWindow", u"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { kvtest::ui::startApp(); }
};

TEST_F(MessageLoopTest, TimersFireWhileQtRuns) {
  HWND hwnd = makeWindow();
  timerTicks = 0;
  SetTimer(hwnd, 7, 10, nullptr);
  EXPECT_TRUE(kv::ui::processUntil([] { return timerTicks >= 3; }, std::chrono::seconds(5)));
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, WorkerSendsAreAnsweredInANestedLoop) {
  HWND hwnd = makeWindow();
  sentSeen = 0;
  modalDone = false;
  PostMessageW(hwnd, WM_USER + 2, 0, 0);
  EXPECT_TRUE(kv::ui::processUntil([] { return modalDone; }, std::chrono::seconds(10)));
  EXPECT_EQ(sentSeen, 1);
  DestroyWindow(hwnd);
}

TEST_F(MessageLoopTest, QuitEndsTheLoopWithItsCode) {
  PostQuitMessage(5);
  EXPECT_EQ(kv::ui::runMessageLoop(), 5);
}

TEST_F(MessageLoopTest, QuitInAModalLoopReachesTheOuterLoop) {
  HWND hwnd = makeWindow();
  PostQuitMessage(3);
  EXPECT_FALSE(kv::ui::runModalLoop([] { return false; }));
  EXPECT_EQ(kv::ui::runMessageLoop(), 3);
  DestroyWindow(hwnd);
}

}  // namespace
