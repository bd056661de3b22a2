// The notification-area icon (Shell_NotifyIconW). Mouse actions on the icon
// reach its window as the icon's callback message, with the icon's id in
// wParam and the mouse message in lParam (WM_LBUTTONDBLCLK, WM_RBUTTONUP...).
// Where no notification area exists (no tray host, or headless), adding an
// icon fails, so a program can keep its window instead of hiding it where
// nobody could get it back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/core/ui_messages.h"

constexpr DWORD NIM_ADD = 0;
constexpr DWORD NIM_MODIFY = 1;
constexpr DWORD NIM_DELETE = 2;
constexpr UINT NIF_MESSAGE = 0x1;
constexpr UINT NIF_ICON = 0x2;
constexpr UINT NIF_TIP = 0x4;

// The shell's first record layout (tips of up to 63 characters).
struct NOTIFYICONDATAW {
  DWORD cbSize;
  HWND hWnd;
  UINT uID;
  UINT uFlags;
  UINT uCallbackMessage;
  HICON hIcon;
  WCHAR szTip[64];
};

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data);

namespace kv::ui {

struct TrayIcon {
  HWND hwnd = nullptr;
  UINT id = 0;
  UINT callback = 0;
  HICON icon = nullptr;
  std::u16string tip;
};

class TrayBackend {
 public:
  virtual ~TrayBackend() = default;
  virtual bool available() = 0;
  virtual bool show(const TrayIcon& icon) = 0;  // add or change
  virtual void remove(HWND hwnd, UINT id) = 0;
};
// The standard backend is Qt's system tray icon.
std::shared_ptr<TrayBackend> setTrayBackend(std::shared_ptr<TrayBackend> backend);

// The icons shown now (for tests).
std::vector<TrayIcon> trayIcons();
// A mouse action on an icon: posts its callback message. False when there
// is no such icon.
bool trayClicked(HWND hwnd, UINT id, UINT mouseMessage);

// Test double: a notification area that always exists and shows nothing.
class ScriptedTray : public TrayBackend {
 public:
  bool available() override { return true; }
  bool show(const TrayIcon&) override { return true; }
  void remove(HWND, UINT) override {}
};

}  // namespace kv::ui
