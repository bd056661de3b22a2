// Internal to the window table (window.cpp, window_state.cpp): the records
// of classes and windows and the process-wide table that holds them.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/error.h"
#include "platform/win32/window.h"

namespace kv::win32 {

// A registered class; immutable once registered.
struct WindowClass {
  std::u16string name;
  WNDCLASSEXW info{};  // lpszClassName points at `name`
  ATOM atom = 0;
};

// One window. number, threadId, queue, cls, parent, owner and messageOnly
// are fixed at creation; the other fields are guarded by Table::lock.
struct Window {
  DWORD number = 0;
  DWORD threadId = 0;
  std::shared_ptr<MessageQueue> queue;
  std::shared_ptr<const WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;  // WS_VISIBLE, WS_MINIMIZE, WS_MAXIMIZE hold the show state
  DWORD exStyle = 0;
  DWORD parent = 0;  // of a WS_CHILD window
  DWORD owner = 0;   // of an owned top-level window
  bool messageOnly = false;
  bool destroying = false;
  HINSTANCE instance = nullptr;
  HMENU menu = nullptr;  // a child's id
  LONG_PTR userData = 0;
  std::u16string title;
  std::vector<std::pair<std::u16string, HANDLE>> props;
  std::vector<BYTE> extra;
  DWORD lastActivePopup = 0;
  std::shared_ptr<WindowHost> host;

  bool topLevel() const { return !(style & WS_CHILD) && !messageOnly; }
};

// Every class and window of the process.
struct Table {
  std::mutex lock;
  std::vector<std::shared_ptr<WindowClass>> classes;
  ATOM nextAtom = 0xC000;
  std::unordered_map<DWORD, std::shared_ptr<Window>> windows;
  std::vector<DWORD> zOrder;  // top-level windows, most recently activated first
  DWORD foreground = 0;
};

// The process's table; lives until the process ends.
Table& table();
// A live window of this process, or null. The first form under t.lock.
std::shared_ptr<Window> findLocked(Table& t, HWND hwnd);
std::shared_ptr<Window> findLocalWindow(HWND hwnd);
// A class name, or the name of the class an atom stands for (under t.lock).
std::u16string classNameOf(Table& t, LPCWSTR name);
// Whether other processes see the window.
inline bool isPublished(const Window& w) { return w.topLevel(); }
inline void failInvalid() { SetLastError(ERROR_INVALID_WINDOW_HANDLE); }
// Tells the window's host on the window's own thread.
void notifyHost(HWND hwnd, const std::shared_ptr<WindowHost>& host, std::function<void(WindowHost&)> call);

}  // namespace kv::win32
