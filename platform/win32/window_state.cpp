// Window data and state: window longs and extra bytes, text, properties,
// finding and enumerating top-level windows, show state and activation.
#include <algorithm>
#include <cstring>

#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/message.h"
#include "platform/win32/remote_window.h"
#include "platform/win32/window_table.h"

namespace kv::win32 {
namespace {

// Property names may be atoms; those compare as "#<number>".
std::u16string propName(LPCWSTR name) {
  // Values below 0x10000 cannot be text pointers and are taken as atoms, so MAKEINTATOM(42)
  // becomes "#42"; SetPropW with that atom and GetPropW with the text "#42" reach the same
  // property.
  auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value < 0x10000) {
    std::u16string text = u"#";
    for (char c : std::to_string(value)) text += static_cast<char16_t>(c);
    return text;
  }
  return name;
}

// Whether `size` bytes at `index` lie within the window's extra bytes.
bool extraFits(const Window& w, int index, size_t size) {
  // The index is checked for being negative before the cast, so a negative index never becomes a
  // huge offset. Example: with 8 extra bytes, a LONG_PTR at index 4 needs bytes 4..11 and is
  // refused, while a LONG at index 4 fits.
  return index >= 0 && static_cast<size_t>(index) + size <= w.extra.size();
}

}  // namespace
}  // namespace kv::win32

using namespace kv::win32;

BOOL IsWindowVisible(HWND hwnd) {
  // A local window's style is read under the table lock; any other handle is answered from the
  // record its process published. An unknown handle yields FALSE.
  if (auto w = findLocalWindow(hwnd)) {
    auto& t = table();
    std::lock_guard g(t.lock);
    return (w->style & WS_VISIBLE) ? TRUE : FALSE;
  }
  PublishedWindow p;
  return remote::findWindow(windowNumber(hwnd), p) && p.visible ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index) {
  auto& t = table();
  // Lookup and read both happen under one lock, so the window cannot be destroyed between them.
  std::lock_guard g(t.lock);
  auto w = findLocked(t, hwnd);
  if (!w) {
    failInvalid();
    return 0;
  }
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
      return w->userData;
    case GWL_STYLE:
      return static_cast<LONG_PTR>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG_PTR>(w->exStyle);
    // GWLP_ID reads the menu field, which holds the child id given as the menu argument at
    // creation.
    case GWLP_ID:
      return reinterpret_cast<LONG_PTR>(w->menu);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
  }
  // Any other index is a byte offset into the window's extra bytes. An unrecognized negative index
  // fails extraFits and gets ERROR_INVALID_INDEX.
  LONG_PTR value = 0;
  if (!extraFits(*w, index, sizeof value)) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  std::memcpy(&value, w->extra.data() + index, sizeof value);
  return value;
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value) {
  auto& t = table();
  LONG_PTR previous = 0;
  bool published = false;
  {
    std::lock_guard g(t.lock);
    auto w = findLocked(t, hwnd);
    if (!w) {
      failInvalid();
      return 0;
    }
    // Only GWL_STYLE breaks out to republish, because visibility and the minimized state come from
    // the style. Every other case returns at once while still holding the lock.
    switch (index) {
      case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        return previous;
      case GWLP_USERDATA:
        previous = w->userData;
        w->userData = value;
        return previous;
      case GWL_STYLE:
        previous = static_cast<LONG_PTR>(w->style);
        w->style = static_cast<DWORD>(value);
        published = isPublished(*w);
        break;
      case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(w->exStyle);
        w->exStyle = static_cast<DWORD>(value);
        return previous;
      case GWLP_ID:
        previous = reinterpret_cast<LONG_PTR>(w->menu);
        w->menu = reinterpret_cast<HMENU>(value);
        return previous;
      case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        return previous;
      default:
        if (!extraFits(*w, index, sizeof value)) {
          SetLastError(ERROR_INVALID_INDEX);
          return 0;
        }
        // The old bytes are copied out before the new ones are written, so the caller gets the
        // previous value.
        std::memcpy(&previous, w->extra.data() + index, sizeof previous);
        std::memcpy(w->extra.data() + index, &value, sizeof value);
        return previous;
    }
  }
  // Publishing runs after the lock is released, so the table lock is not held during it.
  if (published) remote::publishWindows();
  return previous;
}

// The 32-bit forms read and write 4 bytes of the extra bytes; the named
// indexes as the pointer-sized forms do (a procedure does not fit in 32 bits
// here, so GWLP_WNDPROC is refused).
LONG GetWindowLongW(HWND hwnd, int index) {
  // A non-negative index reads exactly 4 bytes. An offset too short for the pointer-sized form
  // still works here; for example, index 0 works on a window with 4 extra bytes.
  if (index >= 0) {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto w = findLocked(t, hwnd);
    if (!w) {
      failInvalid();
      return 0;
    }
    LONG value = 0;
    if (!extraFits(*w, index, sizeof value)) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    std::memcpy(&value, w->extra.data() + index, sizeof value);
    return value;
  }
  if (index == GWLP_WNDPROC) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Named fields are truncated to their low 32 bits.
  return static_cast<LONG>(GetWindowLongPtrW(hwnd, index));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  if (index >= 0) {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto w = findLocked(t, hwnd);
    if (!w) {
      failInvalid();
      return 0;
    }
    LONG previous = 0;
    if (!extraFits(*w, index, sizeof value)) {
      SetLastError(ERROR_INVALID_INDEX);
      return 0;
    }
    std::memcpy(&previous, w->extra.data() + index, sizeof previous);
    std::memcpy(w->extra.data() + index, &value, sizeof value);
    return previous;
  }
  if (index == GWLP_WNDPROC) {
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
  }
  // Style values pass as their unsigned 32-bit pattern, so WS_POPUP stays 0x80000000. Other fields
  // keep the LONG's sign, so a user-data value of -1 stays -1.
  return static_cast<LONG>(SetWindowLongPtrW(
      hwnd, index,
      index == GWL_STYLE || index == GWL_EXSTYLE ? static_cast<LONG_PTR>(static_cast<DWORD>(value)) : value));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  // Only windows of this process can be renamed. A live handle of another process gets
  // ERROR_ACCESS_DENIED, and a dead handle gets ERROR_INVALID_WINDOW_HANDLE.
  if (!findLocalWindow(hwnd)) {
    SetLastError(IsWindow(hwnd) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // A null text is sent as an empty string, so the procedure always receives a valid pointer.
  return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size) {
  // A null buffer or a size of zero returns 0 without setting an error. The buffer starts empty in
  // case the procedure writes nothing.
  if (!buffer || size <= 0) return 0;
  buffer[0] = 0;
  if (findLocalWindow(hwnd))
    return static_cast<int>(
        SendMessageW(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
  PublishedWindow p;
  if (!remote::findWindow(windowNumber(hwnd), p)) {
    failInvalid();
    return 0;
  }
  // The published title is cut to size-1 characters to leave room for the terminator. Example: a
  // 10-character title with size 4 copies 3 characters and returns 3.
  size_t n = std::min(p.title.size(), static_cast<size_t>(size - 1));
  std::copy_n(p.title.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int GetWindowTextLengthW(HWND hwnd) {
  // A local window answers by message; another process's window answers from its published title.
  if (findLocalWindow(hwnd)) return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  PublishedWindow p;
  if (!remote::findWindow(windowNumber(hwnd), p)) {
    failInvalid();
    return 0;
  }
  return static_cast<int>(p.title.size());
}

BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE value) {
  // A null name is refused. Other names are first normalized by propName, so atom names and
  // "#<number>" texts share one key.
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto key = propName(name);
  auto& t = table();
  bool published = false;
  {
    std::lock_guard g(t.lock);
    auto w = findLocked(t, hwnd);
    if (!w) {
      // Another process's properties are read-only from here.
      PublishedWindow p;
      SetLastError(remote::findWindow(windowNumber(hwnd), p) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    // An existing name, matched without case, is overwritten in place; otherwise the property is
    // appended. A name can therefore appear only once.
    auto it = std::find_if(w->props.begin(), w->props.end(), [&](auto& p) { return equalsIgnoringCase(p.first, key); });
    if (it != w->props.end())
      it->second = value;
    else
      w->props.emplace_back(std::move(key), value);
    published = isPublished(*w);
  }
  if (published) remote::publishWindows();
  return TRUE;
}

HANDLE GetPropW(HWND hwnd, LPCWSTR name) {
  // A null result means either no such property or a stored null value; the two cannot be told
  // apart.
  if (!name) return nullptr;
  auto key = propName(name);
  if (auto w = findLocalWindow(hwnd)) {
    auto& t = table();
    std::lock_guard g(t.lock);
    for (auto& [n, value] : w->props)
      if (equalsIgnoringCase(n, key)) return value;
    return nullptr;
  }
  PublishedWindow p;
  if (!remote::findWindow(windowNumber(hwnd), p)) {
    failInvalid();
    return nullptr;
  }
  for (auto& [n, value] : p.props)
    if (equalsIgnoringCase(n, key)) return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(value));
  return nullptr;
}

HANDLE RemovePropW(HWND hwnd, LPCWSTR name) {
  if (!name) return nullptr;
  auto key = propName(name);
  auto& t = table();
  HANDLE value = nullptr;
  {
    std::lock_guard g(t.lock);
    auto w = findLocked(t, hwnd);
    if (!w) {
      failInvalid();
      return nullptr;
    }
    auto it = std::find_if(w->props.begin(), w->props.end(), [&](auto& p) { return equalsIgnoringCase(p.first, key); });
    // A missing property returns null without setting an error and without republishing.
    if (it == w->props.end()) return nullptr;
    value = it->second;
    w->props.erase(it);
    // Only a published window needs republishing, and that happens after the lock is released.
    if (!isPublished(*w)) return value;
  }
  remote::publishWindows();
  return value;
}

HWND FindWindowW(LPCWSTR className, LPCWSTR windowName) {
  std::u16string cls;
  {
    auto& t = table();
    std::lock_guard g(t.lock);
    // classNameOf resolves either a text or an atom to the registered class name while the lock is
    // held.
    cls = classNameOf(t, className);
    if (className && cls.empty()) return nullptr;  // an atom no class has
  }
  auto matches = [&](const PublishedWindow& w) {
    return (!className || equalsIgnoringCase(w.className, cls)) &&
           (!windowName || equalsIgnoringCase(w.title, windowName));
  };
  // This process's windows are searched before other processes' windows, and the first match wins.
  for (auto& w : localTopLevelWindows())
    if (matches(w)) return windowFromNumber(w.number);
  for (auto& w : remote::otherProcessWindows())
    if (matches(w)) return windowFromNumber(w.number);
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
  std::u16string cls, title;
  LPCWSTR clsArg = reinterpret_cast<LPCWSTR>(className);
  // An atom passes through unconverted, since it is not text. The wide copies live in cls and
  // title until FindWindowW returns.
  if (reinterpret_cast<std::uintptr_t>(className) >= 0x10000) {
    cls = toWide(className);
    clsArg = cls.c_str();
  }
  if (windowName) title = toWide(windowName);
  return FindWindowW(clsArg, windowName ? title.c_str() : nullptr);
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The handles are snapshotted before any callback runs, so the callback may create or destroy
  // windows. A handle it receives may already be dead.
  std::vector<DWORD> numbers;
  for (auto& w : localTopLevelWindows()) numbers.push_back(w.number);
  for (auto& w : remote::otherProcessWindows()) numbers.push_back(w.number);
  for (DWORD n : numbers)
    if (!proc(windowFromNumber(n), lParam)) break;
  // TRUE is returned even when the callback stopped the walk early.
  return TRUE;
}

BOOL ShowWindow(HWND hwnd, int showCmd) {
  auto& t = table();
  std::shared_ptr<WindowHost> host;
  BOOL wasVisible = FALSE;
  bool published = false;
  // Windows of other processes are handed to the remote part. A local window is looked up again
  // under the lock, because it may vanish in between.
  if (!findLocalWindow(hwnd)) {
    BOOL remoteVisible = FALSE;
    return remote::showWindow(hwnd, showCmd, remoteVisible) ? remoteVisible : FALSE;
  }
  {
    std::lock_guard g(t.lock);
    auto w = findLocked(t, hwnd);
    if (!w) {
      failInvalid();
      return FALSE;
    }
    // The visibility before the change is what the caller gets back.
    wasVisible = (w->style & WS_VISIBLE) ? TRUE : FALSE;
    DWORD& s = w->style;
    switch (showCmd) {
      case SW_HIDE:
        s &= ~WS_VISIBLE;
        break;
      case SW_SHOWNORMAL:
      case SW_RESTORE:
      case SW_SHOWDEFAULT:
        s = (s | WS_VISIBLE) & ~(WS_MINIMIZE | WS_MAXIMIZE);
        break;
      case SW_SHOWMINIMIZED:
      case SW_MINIMIZE:
      case SW_SHOWMINNOACTIVE:
        // Minimizing clears the maximized state and maximizing clears the minimized state. For
        // example, a visible maximized window given SW_MINIMIZE ends up visible and minimized
        // only.
        s = (s | WS_VISIBLE | WS_MINIMIZE) & ~WS_MAXIMIZE;
        break;
      case SW_SHOWMAXIMIZED:
        s = (s | WS_VISIBLE | WS_MAXIMIZE) & ~WS_MINIMIZE;
        break;
      case SW_SHOW:
      case SW_SHOWNA:
      case SW_SHOWNOACTIVATE:
        s |= WS_VISIBLE;
        break;
      default:
        // An unknown command changes nothing. Its FALSE looks the same as "was hidden", and only
        // the last error tells the two apart.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    host = w->host;
    published = isPublished(*w);
  }
  // The host is told after the lock is released, using the host pointer copied while it was held.
  notifyHost(hwnd, host, [hwnd, showCmd](WindowHost& h) { h.showStateChanged(hwnd, showCmd); });
  if (published) remote::publishWindows();
  return wasVisible;
}

BOOL IsIconic(HWND hwnd) {
  if (auto w = findLocalWindow(hwnd)) {
    auto& t = table();
    std::lock_guard g(t.lock);
    return (w->style & WS_MINIMIZE) ? TRUE : FALSE;
  }
  BOOL iconic = FALSE;
  // For other processes' windows, a failed query counts as not minimized.
  return remote::isIconic(hwnd, iconic) ? iconic : FALSE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  auto& t = table();
  std::shared_ptr<WindowHost> host;
  if (isForeignWindow(hwnd)) {
    auto foreign = foreignWindows();
    // With no foreign-window provider, or a refusal from it, the handle is reported as invalid.
    if (foreign && foreign->setForeground(hwnd)) return TRUE;
    failInvalid();
    return FALSE;
  }
  if (!findLocalWindow(hwnd)) return remote::setForegroundWindow(hwnd) ? TRUE : FALSE;
  {
    std::lock_guard g(t.lock);
    auto w = findLocked(t, hwnd);
    if (!w) {
      failInvalid();
      return FALSE;
    }
    // The top-level window that holds it comes to the front.
    auto top = w;
    // The parent chain is climbed to the top, stopping early at a parent no longer in the table.
    // For example, a child C inside B inside top-level A activates A.
    while (top->parent) {
      auto it = t.windows.find(top->parent);
      if (it == t.windows.end()) break;
      top = it->second;
    }
    // Only a real top-level window moves to the front of the z-order; the foreground is set either
    // way.
    if (top->topLevel()) {
      std::erase(t.zOrder, top->number);
      t.zOrder.insert(t.zOrder.begin(), top->number);
    }
    t.foreground = top->number;
    if (top->owner)
      if (auto it = t.windows.find(top->owner); it != t.windows.end()) it->second->lastActivePopup = top->number;
    host = top->host;
    // The host of the top window is notified with the top window's handle, not with the handle the
    // caller passed.
    hwnd = windowFromNumber(top->number);
  }
  notifyHost(hwnd, host, [hwnd](WindowHost& h) { h.activated(hwnd); });
  return TRUE;
}

HWND GetForegroundWindow() {
  // The display's answer wins. The table's foreground is used only when no provider exists or the
  // provider returns null.
  if (auto foreign = foreignWindows())
    if (HWND active = foreign->foreground()) return active;
  auto& t = table();
  std::lock_guard g(t.lock);
  // A foreground window destroyed since it was set gives null.
  return t.windows.count(t.foreground) ? windowFromNumber(t.foreground) : nullptr;
}

HWND GetLastActivePopup(HWND hwnd) {
  auto& t = table();
  {
    std::lock_guard g(t.lock);
    if (auto w = findLocked(t, hwnd)) {
      auto it = t.windows.find(w->lastActivePopup);
      // The recorded popup counts only if it still exists, is still owned by this window and is
      // visible; otherwise the window itself is returned.
      if (it != t.windows.end() && it->second->owner == w->number && (it->second->style & WS_VISIBLE))
        return windowFromNumber(it->first);
      return hwnd;
    }
  }
  // A live window of another process is answered with itself.
  if (IsWindow(hwnd)) return hwnd;
  failInvalid();
  return nullptr;
}
