/*
 * Keeps one client window and message base for the whole process in a static guarded by a mutex.
 * SendClientMessage copies both under the lock and sends with it released, so the blocking send
 * never holds the lock while the client handles the message.
 */
#include "wrapper/core/notices.h"

namespace {

struct ClientSetting {
  std::mutex lock;
  HWND window = nullptr;
  UINT base = WM_USER;
};

ClientSetting& clientSetting() {
  static ClientSetting setting;
  return setting;
}

}  // namespace

void SetClientWindow(HWND window, LONG wmUserId) {
  ClientSetting& s = clientSetting();
  std::lock_guard g(s.lock);
  s.window = window;
  // Id 5 gives a base of WM_USER + 5.
  s.base = WM_USER + static_cast<UINT>(wmUserId);
}

HWND ClientWindow() {
  ClientSetting& s = clientSetting();
  std::lock_guard g(s.lock);
  return s.window;
}

UINT ClientMessageBase() {
  ClientSetting& s = clientSetting();
  std::lock_guard g(s.lock);
  return s.base;
}

LRESULT SendClientMessage(UINT offset, WPARAM wParam, LPARAM lParam) {
  HWND window;
  UINT base;
  {
    ClientSetting& s = clientSetting();
    std::lock_guard g(s.lock);
    window = s.window;
    base = s.base;
  }
  if (!window) return 0;
  // A window that is gone simply receives nothing.
  return SendMessageW(window, base + offset, wParam, lParam);
}
