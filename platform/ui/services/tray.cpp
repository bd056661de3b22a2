/*
 * Implements tray icons: Shell_NotifyIconW keeps a process-wide list of TrayIcon records under a
 * mutex and mirrors each change into a TrayBackend. The backend is a QtTray made on first use
 * unless setTrayBackend installed another. QtTray keeps one QSystemTrayIcon per window and id.
 * Clicks on those icons go to trayClicked, which looks up the record's callback message and posts
 * it to the owning window with the id as wParam and the mouse message as lParam. Backend calls run
 * with the list's lock released.
 */
#include "platform/ui/services/tray.h"

#include <QSystemTrayIcon>
#include <map>
#include <mutex>

#include "platform/ui/core/application.h"
#include "platform/ui/core/resources.h"
#include "platform/win32/error.h"

namespace kv::ui {
namespace {

struct Tray {
  std::mutex lock;
  std::vector<TrayIcon> icons;
  std::shared_ptr<TrayBackend> backend;
};

Tray& tray() {
  // Allocated once and never deleted, so it is never destroyed during exit.
  static Tray* t = new Tray;
  return *t;
}

class QtTray final : public TrayBackend {
 public:
  bool available() override { return !headless() && QSystemTrayIcon::isSystemTrayAvailable(); }

  bool show(const TrayIcon& icon) override {
    // The first show for a window and id creates the icon and connects its signal. Later shows
    // only update the icon and tip.
    auto& slot = icons_[{icon.hwnd, icon.id}];
    if (!slot) {
      slot = std::make_unique<QSystemTrayIcon>();
      const HWND hwnd = icon.hwnd;
      const UINT id = icon.id;
      // The icon is also the connection's context, so erasing it in remove() ends the connection.
      QObject::connect(slot.get(), &QSystemTrayIcon::activated, slot.get(),
                       [hwnd, id](QSystemTrayIcon::ActivationReason why) {
                         switch (why) {
                           case QSystemTrayIcon::DoubleClick:
                             trayClicked(hwnd, id, WM_LBUTTONDBLCLK);
                             break;
                           case QSystemTrayIcon::Context:
                             trayClicked(hwnd, id, WM_RBUTTONDOWN);
                             trayClicked(hwnd, id, WM_RBUTTONUP);
                             break;
                           case QSystemTrayIcon::MiddleClick:
                             trayClicked(hwnd, id, WM_MBUTTONUP);
                             break;
                           // Trigger, a single click, falls here too and is reported as a left
                           // press and release.
                           default:
                             trayClicked(hwnd, id, WM_LBUTTONDOWN);
                             trayClicked(hwnd, id, WM_LBUTTONUP);
                             break;
                         }
                       });
    }
    slot->setIcon(iconOf(icon.icon));
    slot->setToolTip(QString::fromUtf16(icon.tip.data(), static_cast<qsizetype>(icon.tip.size())));
    slot->show();
    return true;
  }

  void remove(HWND hwnd, UINT id) override { icons_.erase({hwnd, id}); }

 private:
  std::map<std::pair<HWND, UINT>, std::unique_ptr<QSystemTrayIcon>> icons_;
};

std::shared_ptr<TrayBackend> backend() {
  auto& t = tray();
  std::lock_guard g(t.lock);
  if (!t.backend) t.backend = std::make_shared<QtTray>();
  return t.backend;
}

}  // namespace

std::shared_ptr<TrayBackend> setTrayBackend(std::shared_ptr<TrayBackend> next) {
  auto& t = tray();
  std::lock_guard g(t.lock);
  auto previous = t.backend;
  t.backend = std::move(next);
  return previous;
}

std::vector<TrayIcon> trayIcons() {
  auto& t = tray();
  std::lock_guard g(t.lock);
  return t.icons;
}

bool trayClicked(HWND hwnd, UINT id, UINT mouseMessage) {
  UINT callback = 0;
  {
    auto& t = tray();
    std::lock_guard g(t.lock);
    auto it =
        std::find_if(t.icons.begin(), t.icons.end(), [&](const TrayIcon& i) { return i.hwnd == hwnd && i.id == id; });
    // An icon not in the list gets nothing posted and returns false.
    if (it == t.icons.end()) return false;
    callback = it->callback;
  }
  // The message is posted after the lock is released. An icon without NIF_MESSAGE has callback 0,
  // posts nothing and still returns true.
  if (callback) PostMessageW(hwnd, callback, id, static_cast<LPARAM>(mouseMessage));
  return true;
}

}  // namespace kv::ui

using namespace kv::ui;

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data) {
  if (!data || !IsWindow(data->hWnd)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The backend is fetched before t.lock is taken, because backend() takes that same non-recursive
  // lock.
  auto b = backend();
  auto& t = tray();
  std::unique_lock g(t.lock);
  auto it = std::find_if(t.icons.begin(), t.icons.end(),
                         [&](const TrayIcon& i) { return i.hwnd == data->hWnd && i.id == data->uID; });
  switch (message) {
    case NIM_ADD:
    case NIM_MODIFY: {
      // Refuses NIM_ADD for an icon already listed and NIM_MODIFY for one that is not.
      if ((message == NIM_ADD) == (it != t.icons.end())) return FALSE;  // add twice, or change a missing icon
      // NIM_MODIFY starts from the stored record, so only the fields named in uFlags change.
      TrayIcon icon = it != t.icons.end() ? *it : TrayIcon{data->hWnd, data->uID, 0, nullptr, {}};
      if (data->uFlags & NIF_MESSAGE) icon.callback = data->uCallbackMessage;
      if (data->uFlags & NIF_ICON) icon.icon = data->hIcon;
      if (data->uFlags & NIF_TIP) {
        // This writes into the caller's record and cuts the tip to at most 63 characters.
        data->szTip[63] = 0;
        icon.tip = data->szTip;
      }
      // The backend runs without the lock, and the list is searched again afterwards because it
      // may have changed meanwhile. A record is stored only when the backend showed the icon.
      g.unlock();
      if (!b->available() || !b->show(icon)) return FALSE;
      g.lock();
      auto again = std::find_if(t.icons.begin(), t.icons.end(),
                                [&](const TrayIcon& i) { return i.hwnd == icon.hwnd && i.id == icon.id; });
      if (again != t.icons.end())
        *again = icon;
      else
        t.icons.push_back(icon);
      return TRUE;
    }
    case NIM_DELETE:
      if (it == t.icons.end()) return FALSE;
      // The record is removed under the lock, and the backend's icon is removed after the lock is
      // released.
      t.icons.erase(it);
      g.unlock();
      b->remove(data->hWnd, data->uID);
      return TRUE;
  }
  // Any other message returns FALSE.
  return FALSE;
}
