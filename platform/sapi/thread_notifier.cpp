#include "platform/sapi/thread_notifier.h"

#include <cstdio>
#include <map>
#include <mutex>

#include "platform/base/diagnostics.h"
#include "platform/win32/message.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"

namespace kv::sapi {

struct ThreadNotifier::State {
  // Held while the handler runs; recursive, so that a handler whose callout
  // destroys the notifier on the same thread does not wait for itself.
  std::recursive_mutex running;
  std::atomic<bool> alive{true};
  std::atomic<bool> pending{false};
  Handler handler;
};

namespace {

constexpr UINT kRunMessage = WM_APP + 0x3A1;
constexpr char16_t kClassName[] = u"KvSapiNotifier";

// Windows of live notifiers. The procedure looks its state up here, so a
// message that arrives after the notifier ended finds nothing to run.
std::mutex& tableLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::map<HWND, std::shared_ptr<ThreadNotifier::State>>& table() {
  static auto* t = new std::map<HWND, std::shared_ptr<ThreadNotifier::State>>;
  return *t;
}

LRESULT notifierProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kRunMessage) return DefWindowProcW(hwnd, msg, wParam, lParam);
  std::shared_ptr<ThreadNotifier::State> state;
  {
    std::lock_guard g(tableLock());
    auto it = table().find(hwnd);
    if (it != table().end()) state = it->second;
  }
  if (!state) return 0;
  std::lock_guard running(state->running);
  state->pending = false;
  if (state->alive) state->handler(state->alive);
  return 0;
}

bool registerClassOnce() {
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = notifierProc;
    wc.lpszClassName = kClassName;
    return RegisterClassW(&wc) != 0;
  }();
  return registered;
}

}  // namespace

std::unique_ptr<ThreadNotifier> ThreadNotifier::create(Handler handler) {
  if (!registerClassOnce()) {
    kv::diagnostic("sapi", "cannot register the notification window class");
    return nullptr;
  }
  HWND hwnd = CreateWindowExW(0, kClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!hwnd) {
    kv::diagnostic("sapi", "cannot create a notification window");
    return nullptr;
  }
  std::unique_ptr<ThreadNotifier> made(new ThreadNotifier);
  made->hwnd_ = hwnd;
  made->threadId_ = GetCurrentThreadId();
  made->state_ = std::make_shared<State>();
  made->state_->handler = std::move(handler);
  std::lock_guard g(tableLock());
  table()[hwnd] = made->state_;
  return made;
}

ThreadNotifier::~ThreadNotifier() {
  {
    std::lock_guard running(state_->running);
    state_->alive = false;
  }
  {
    std::lock_guard g(tableLock());
    table().erase(hwnd_);
  }
  // Only the owner thread may destroy the window; from elsewhere it is asked
  // to. A thread that has ended took its windows with it.
  HWND hwnd = hwnd_;
  if (GetCurrentThreadId() == threadId_)
    DestroyWindow(hwnd);
  else
    kv::win32::runOnWindowThread(hwnd, [hwnd] { DestroyWindow(hwnd); });
}

namespace {

void postTo(ThreadNotifier::State& state, HWND hwnd) {
  if (!state.alive || state.pending.exchange(true)) return;
  if (!PostMessageW(hwnd, kRunMessage, 0, 0)) state.pending = false;
}

}  // namespace

void ThreadNotifier::post() { postTo(*state_, hwnd_); }

std::function<void()> ThreadNotifier::poster() const {
  return [state = state_, hwnd = hwnd_] { postTo(*state, hwnd); };
}

}  // namespace kv::sapi
