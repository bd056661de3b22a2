// Synthetic input, the cursor and the windows of other programs. Key events
// go to the display through the key injector (XTest on X11), so they reach
// whichever window has the keyboard, ours or another program's. The window
// under a point is ours when one of our widgets is there, else the other
// program's top-level window, named by a foreign handle (window.h); the
// foreground window likewise. Without an X server only our own windows are
// known.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/core/ui_messages.h"

constexpr DWORD KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr DWORD KEYEVENTF_KEYUP = 0x0002;
constexpr DWORD KEYEVENTF_UNICODE = 0x0004;
constexpr DWORD KEYEVENTF_SCANCODE = 0x0008;
constexpr DWORD INPUT_MOUSE = 0;
constexpr DWORD INPUT_KEYBOARD = 1;
constexpr UINT MAPVK_VK_TO_VSC = 0;
constexpr UINT MAPVK_VSC_TO_VK = 1;
constexpr UINT MAPVK_VK_TO_CHAR = 2;

struct KEYBDINPUT {
  WORD wVk;
  WORD wScan;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct MOUSEINPUT {
  LONG dx;
  LONG dy;
  DWORD mouseData;
  DWORD dwFlags;
  DWORD time;
  ULONG_PTR dwExtraInfo;
};
struct INPUT {
  DWORD type;
  union {
    MOUSEINPUT mi;
    KEYBDINPUT ki;
  };
};

void keybd_event(BYTE vk, BYTE scan, DWORD flags, ULONG_PTR extraInfo);
// Keyboard inputs only; returns how many were sent.
UINT SendInput(UINT count, INPUT* inputs, int size);
UINT MapVirtualKeyW(UINT code, UINT mapType);
// Bit 15 set while the key is down (the display's keyboard state).
SHORT GetAsyncKeyState(int vk);
// As of the key message being handled (Shift, Ctrl and Alt), else now.
SHORT GetKeyState(int vk);
HWND WindowFromPoint(POINT point);

namespace kv::ui {

// Sends key presses to the display.
class KeyInjector {
 public:
  virtual ~KeyInjector() = default;
  virtual bool key(WORD vk, bool down) = 0;
};
// The standard injector is XTest's; without an X server no key is sent.
std::shared_ptr<KeyInjector> setKeyInjector(std::shared_ptr<KeyInjector> injector);

// Test double: records the keys.
class ScriptedKeys : public KeyInjector {
 public:
  struct Key {
    WORD vk;
    bool down;
    bool operator==(const Key&) const = default;
  };
  bool key(WORD vk, bool down) override {
    keys.push_back({vk, down});
    return true;
  }
  std::vector<Key> keys;
};

// The X window a foreign handle stands for, and back (0 / null otherwise).
unsigned long foreignXid(HWND hwnd);
HWND foreignWindow(unsigned long xid);

// Installs the display's knowledge of other programs' windows into the
// window table (called by initialize()).
void installForeignWindows();

}  // namespace kv::ui
