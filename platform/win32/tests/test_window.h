// Test helpers for windows and queues: a window class whose procedure calls a
// handler given at creation, and a thread that owns such a window and runs
// its message loop.
#pragma once

#include <functional>
#include <future>
#include <optional>
#include <thread>

#include "platform/win32/message.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"

namespace kvtest {

// Answers a message, or nullopt to leave it to DefWindowProcW.
using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline LRESULT handlerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (handler && *handler) {
    if (auto r = (*handler)(hwnd, msg, wParam, lParam)) return *r;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline const char16_t* testClass() {
  static const char16_t* name = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = handlerProc;
    wc.lpszClassName = u"KvTestWindow";
    RegisterClassW(&wc);
    return u"KvTestWindow";
  }();
  return name;
}

// A window of the test class; `handler` must outlive it.
inline HWND makeWindow(Handler* handler, HWND parent = HWND_MESSAGE, const char16_t* title = u"",
                       const char16_t* className = nullptr) {
  return CreateWindowExW(0, className ? className : testClass(), title, 0, 0, 0, 0, 0, parent, nullptr, nullptr,
                         handler);
}

// A thread that makes a window with `handler` and then runs `body` (by
// default a GetMessage loop that ends at WM_QUIT). Joined on destruction.
class WindowThread {
 public:
  using Body = std::function<void(HWND)>;

  explicit WindowThread(Handler handler, Body body = {}, HWND parent = HWND_MESSAGE) : handler_(std::move(handler)) {
    auto created = promise_.get_future();
    thread_ = std::thread([this, body = std::move(body), parent] {
      HWND hwnd = makeWindow(&handler_, parent);
      threadId_ = GetCurrentThreadId();
      promise_.set_value(hwnd);
      if (body) {
        body(hwnd);
      } else {
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
      }
      if (IsWindow(hwnd)) DestroyWindow(hwnd);
    });
    hwnd_ = created.get();
  }
  ~WindowThread() { join(); }

  // Ends the default loop.
  void quit() { PostThreadMessageW(threadId_, WM_QUIT, 0, 0); }
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  DWORD threadId() const { return threadId_; }

 private:
  Handler handler_;
  std::promise<HWND> promise_;
  std::thread thread_;
  HWND hwnd_ = nullptr;
  DWORD threadId_ = 0;
};

}  // namespace kvtest
