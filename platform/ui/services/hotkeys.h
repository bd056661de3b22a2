// System-wide hotkeys. RegisterHotKey takes the key combination for the
// whole display through the hotkey backend: on X11 a grab of the key on the
// root window, once for every state of Caps Lock and Num Lock, so the key
// works whatever their state. A combination that this program or another
// client already holds is refused with ERROR_HOTKEY_ALREADY_REGISTERED. A
// press posts WM_HOTKEY (wParam the id, lParam the modifiers and the key)
// to the window, or to the registering thread when the window is null.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/core/ui_messages.h"

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
constexpr UINT MOD_NOREPEAT = 0x4000;

BOOL RegisterHotKey(HWND hwnd, int id, UINT modifiers, UINT vk);
BOOL UnregisterHotKey(HWND hwnd, int id);

// Global atoms: one number per name (ignoring case) from 0xC000, counted, so
// a name lives until it was deleted as often as it was added. These serve
// the process; the programs use them only as hotkey ids.
ATOM GlobalAddAtomW(LPCWSTR name);
ATOM GlobalAddAtomA(LPCSTR name);
ATOM GlobalFindAtomW(LPCWSTR name);
ATOM GlobalDeleteAtom(ATOM atom);
UINT GlobalGetAtomNameW(ATOM atom, LPWSTR buffer, int size);

namespace kv::ui {

// Takes and gives back key combinations for the whole display.
class HotkeyBackend {
 public:
  virtual ~HotkeyBackend() = default;
  // False when another client holds the combination (or it cannot be had).
  virtual bool grab(UINT modifiers, UINT vk) = 0;
  virtual void release(UINT modifiers, UINT vk) = 0;
};
// The standard backend is X11's; without an X server every grab fails.
std::shared_ptr<HotkeyBackend> setHotkeyBackend(std::shared_ptr<HotkeyBackend> backend);

// A press of a combination, as the backend reports it: posts WM_HOTKEY
// for the registration that holds it. False when none does.
bool hotkeyPressed(UINT modifiers, UINT vk);

// Test double: grants every grab except the combinations marked taken, and
// records what is held.
class ScriptedHotkeys : public HotkeyBackend {
 public:
  void markTaken(UINT modifiers, UINT vk) { taken_.push_back({modifiers, vk}); }
  bool grab(UINT modifiers, UINT vk) override;
  void release(UINT modifiers, UINT vk) override;
  struct Key {
    UINT modifiers;
    UINT vk;
    bool operator==(const Key&) const = default;
  };
  const std::vector<Key>& held() const { return held_; }

 private:
  std::vector<Key> taken_, held_;
};

}  // namespace kv::ui
