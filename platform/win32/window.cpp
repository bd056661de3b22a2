// Window classes, the window table, creation and destruction.
#include "platform/win32/window.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/message.h"
#include "platform/win32/remote_window.h"
#include "platform/win32/thread.h"
#include "platform/win32/window_table.h"

namespace kv::win32 {
namespace {

// The stored lpszClassName points at the class's own name string, so the info stays valid after
// the caller's buffer is gone; cbSize is set because the built-in classes come from a zeroed
// description.
std::shared_ptr<WindowClass> makeClass(std::u16string name, const WNDCLASSEXW& wc, ATOM atom) {
  auto cls = std::make_shared<WindowClass>();
  cls->name = std::move(name);
  cls->info = wc;
  cls->info.cbSize = sizeof(WNDCLASSEXW);
  cls->info.lpszClassName = cls->name.c_str();
  cls->atom = atom;
  return cls;
}

// A name pointer below 0x10000 is an atom and matches by atom; any other is a string compared with
// equalsIgnoringCase. A null name finds nothing.
std::shared_ptr<WindowClass> findClassLocked(Table& t, LPCWSTR name) {
  auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value == 0) return nullptr;
  for (auto& c : t.classes) {
    if (value < 0x10000 ? c->atom == value : equalsIgnoringCase(c->name, name)) return c;
  }
  return nullptr;
}

// Unlinks the window from the map, z-order and foreground under the table lock, and reports
// whether it was published so the caller can republish after releasing the lock.
bool removeWindow(const std::shared_ptr<Window>& w) {
  auto& t = table();
  std::lock_guard g(t.lock);
  t.windows.erase(w->number);
  std::erase(t.zOrder, w->number);
  if (t.foreground == w->number) t.foreground = 0;
  return isPublished(*w);
}

// Order: WM_DESTROY to the window, then every window parented or owned by it, then WM_NCDESTROY,
// then removal from the table. The destroying flag, set under the lock, makes a second call, such
// as DestroyWindow from a WM_DESTROY handler, return at once.
void destroyTree(const std::shared_ptr<Window>& w) {
  auto& t = table();
  HWND hwnd = windowFromNumber(w->number);
  {
    std::lock_guard g(t.lock);
    if (w->destroying) return;
    w->destroying = true;
  }
  // Sent without the table lock, since the procedure may call window functions that take it.
  callWindowProcedure(hwnd, WM_DESTROY, 0, 0);

  std::vector<std::shared_ptr<Window>> dependants;
  {
    std::lock_guard g(t.lock);
    // Dependants are collected under the lock but destroyed outside it, because destroying them
    // sends messages and re-enters destroyTree.
    for (auto& [number, other] : t.windows)
      if (other->parent == w->number || other->owner == w->number) dependants.push_back(other);
  }
  const DWORD self = GetCurrentThreadId();
  for (auto& d : dependants) {
    if (d->threadId == self) {
      destroyTree(d);
    } else {
      HWND dh = windowFromNumber(d->number);
      runOnWindowThread(dh, [dh] { DestroyWindow(dh); });
    }
  }

  callWindowProcedure(hwnd, WM_NCDESTROY, 0, 0);
  std::shared_ptr<WindowHost> host;
  {
    std::lock_guard g(t.lock);
    host = w->host;
  }
  // The host and other processes are told only after the window is gone from the table.
  bool published = removeWindow(w);
  forgetWindowMessages(w->queue, hwnd);
  if (host) host->destroyed(hwnd);
  if (published) remote::publishWindows();
}

std::atomic<WindowCreationHook> creationHook{nullptr};
std::atomic<DefaultProcedureHook> defaultHook{nullptr};

struct ForeignSlot {
  std::mutex lock;
  std::shared_ptr<ForeignWindows> windows;
};
// Function-local static, so it is constructed on first use.
ForeignSlot& foreignSlot() {
  static ForeignSlot s;
  return s;
}

}  // namespace

void setWindowCreationHook(WindowCreationHook hook) { creationHook.store(hook); }
void setDefaultProcedureHook(DefaultProcedureHook hook) { defaultHook.store(hook); }

void setForeignWindows(std::shared_ptr<ForeignWindows> windows) {
  std::lock_guard g(foreignSlot().lock);
  foreignSlot().windows = std::move(windows);
}

std::shared_ptr<ForeignWindows> foreignWindows() {
  std::lock_guard g(foreignSlot().lock);
  return foreignSlot().windows;
}

Table& table() {
  // Built once on first use; the two built-in classes take the first atoms from nextAtom, so user
  // classes get the ones after them.
  static Table* t = [] {
    auto* created = new Table;  // outlives static destructors of other libraries
    // The system classes the suite's windows are made of; the UI layer gives
    // them real behaviour through WindowHost.
    for (const char16_t* name : {u"static", u"#32770"}) {
      WNDCLASSEXW wc{};
      wc.lpfnWndProc = DefWindowProcW;
      wc.cbWndExtra = name[0] == u'#' ? 30 : 0;  // a dialog's DWLP_ slots
      created->classes.push_back(makeClass(name, wc, created->nextAtom++));
    }
    return created;
  }();
  return *t;
}

std::shared_ptr<Window> findLocked(Table& t, HWND hwnd) {
  auto it = t.windows.find(windowNumber(hwnd));
  return it == t.windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> findLocalWindow(HWND hwnd) {
  auto& t = table();
  std::lock_guard g(t.lock);
  return findLocked(t, hwnd);
}

// An atom resolves to its registered name or to an empty string when unknown; a string name is
// returned as given, whether or not a class of that name exists.
std::u16string classNameOf(Table& t, LPCWSTR name) {
  auto value = reinterpret_cast<std::uintptr_t>(name);
  if (value == 0) return {};
  if (value < 0x10000) {
    for (auto& c : t.classes)
      if (c->atom == value) return c->name;
    return {};
  }
  return name;
}

void notifyHost(HWND hwnd, const std::shared_ptr<WindowHost>& host, std::function<void(WindowHost&)> call) {
  if (!host) return;
  // host and call are captured by value, so they stay alive until the call runs on the window's
  // thread.
  runOnWindowThread(hwnd, [host, call = std::move(call)] { call(*host); });
}

bool localWindowTarget(HWND hwnd, WindowTarget& target) {
  auto w = findLocalWindow(hwnd);
  if (!w) return false;
  target.threadId = w->threadId;
  target.queue = w->queue;
  return true;
}

// The procedure is read under the lock but called without it, so a procedure may create, destroy
// or query windows; a null procedure falls back to DefWindowProcW.
LRESULT callWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc = nullptr;
  {
    auto& t = table();
    std::lock_guard g(t.lock);
    auto w = findLocked(t, hwnd);
    if (!w) {
      failInvalid();
      return 0;
    }
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Drops every window of threadId without sending WM_DESTROY or WM_NCDESTROY, then republishes once
// if any of them was published.
void dropThreadWindows(DWORD threadId) {
  bool published = false;
  {
    auto& t = table();
    std::lock_guard g(t.lock);
    for (auto it = t.windows.begin(); it != t.windows.end();) {
      if (it->second->threadId != threadId) {
        ++it;
        continue;
      }
      published |= isPublished(*it->second);
      std::erase(t.zOrder, it->first);
      if (t.foreground == it->first) t.foreground = 0;
      it = t.windows.erase(it);
    }
  }
  if (published) remote::publishWindows();
}

std::vector<PublishedWindow> localTopLevelWindows() {
  auto& t = table();
  std::lock_guard g(t.lock);
  std::vector<PublishedWindow> list;
  const DWORD pid = static_cast<DWORD>(getpid());
  // zOrder holds only top-level windows, newest created first as CreateWindowExW inserts them;
  // at() relies on every zOrder number also being in the window map.
  for (DWORD number : t.zOrder) {
    auto& w = *t.windows.at(number);
    PublishedWindow p;
    p.number = number;
    p.processId = pid;
    p.threadId = w.threadId;
    p.visible = (w.style & WS_VISIBLE) != 0;
    p.iconic = (w.style & WS_MINIMIZE) != 0;
    p.className = w.cls->name;
    p.title = w.title;
    // Property values are published as plain integers, not as pointers another process could
    // follow.
    for (auto& [name, value] : w.props) p.props.emplace_back(name, reinterpret_cast<std::uintptr_t>(value));
    list.push_back(std::move(p));
  }
  return list;
}

BOOL setWindowHost(HWND hwnd, std::shared_ptr<WindowHost> host) {
  auto& t = table();
  std::lock_guard g(t.lock);
  auto w = findLocked(t, hwnd);
  if (!w) {
    failInvalid();
    return FALSE;
  }
  w->host = std::move(host);
  return TRUE;
}

std::shared_ptr<WindowHost> windowHost(HWND hwnd) {
  auto& t = table();
  std::lock_guard g(t.lock);
  auto w = findLocked(t, hwnd);
  return w ? w->host : nullptr;
}

}  // namespace kv::win32

using namespace kv::win32;

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  // Atoms, empty names and negative or oversized extra byte counts are rejected before the table
  // is touched.
  if (!wc || !wc->lpszClassName || reinterpret_cast<std::uintptr_t>(wc->lpszClassName) < 0x10000 ||
      !*wc->lpszClassName || wc->cbWndExtra < 0 || wc->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& t = table();
  std::lock_guard g(t.lock);
  if (findClassLocked(t, wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  // Atoms are never reused after UnregisterClassW, so registration fails for good once nextAtom
  // reaches 0xFFFF.
  if (t.nextAtom == 0xFFFF) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  auto cls = makeClass(wc->lpszClassName, *wc, t.nextAtom++);
  t.classes.push_back(cls);
  return cls->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Widens to the extended form with a null hIconSm as the last field, so both entry points share
  // one set of checks.
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style,        wc->lpfnWndProc,   wc->cbClsExtra,
                 wc->cbWndExtra,      wc->hInstance,    wc->hIcon,         wc->hCursor,
                 wc->hbrBackground,   wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  auto& t = table();
  std::lock_guard g(t.lock);
  auto cls = findClassLocked(t, className);
  if (!cls) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  // A class used by any live window of any thread cannot be removed.
  for (auto& [number, w] : t.windows) {
    if (w->cls == cls) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
  }
  std::erase(t.classes, cls);
  return TRUE;
}

BOOL GetClassInfoExW(HINSTANCE, LPCWSTR className, WNDCLASSEXW* wc) {
  auto& t = table();
  std::lock_guard g(t.lock);
  auto cls = findClassLocked(t, className);
  if (!cls || !wc) {
    SetLastError(cls ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *wc = cls->info;
  // The atom is returned as the BOOL, so success is nonzero; the copied lpszClassName points into
  // the class's own storage and is valid only while the class stays registered.
  return cls->atom;
}

BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc) {
  WNDCLASSEXW ex{};
  if (!wc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  BOOL atom = GetClassInfoExW(instance, className, &ex);
  if (!atom) return FALSE;
  *wc = WNDCLASSW{ex.style, ex.lpfnWndProc, ex.cbClsExtra,    ex.cbWndExtra,   ex.hInstance,
                  ex.hIcon, ex.hCursor,     ex.hbrBackground, ex.lpszMenuName, ex.lpszClassName};
  return atom;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int size) {
  std::u16string name;
  // Windows of this process are looked up first, then those published by other processes.
  if (auto w = findLocalWindow(hwnd)) {
    name = w->cls->name;
  } else if (PublishedWindow p; remote::findWindow(windowNumber(hwnd), p)) {
    name = p.className;
  } else {
    failInvalid();
    return 0;
  }
  if (!buffer || size <= 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Copies at most size - 1 units and always terminates, e.g. "static" with size 4 copies "sta"
  // and returns 3.
  size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::copy_n(name.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  auto& t = table();
  const bool messageOnly = parent == HWND_MESSAGE;
  auto w = std::make_shared<Window>();
  {
    std::lock_guard g(t.lock);
    auto cls = findClassLocked(t, className);
    if (!cls) {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    w->cls = cls;
    w->proc = cls->info.lpfnWndProc;
    w->extra.assign(static_cast<size_t>(cls->info.cbWndExtra), 0);
    // With WS_CHILD the given window becomes the parent, otherwise the owner; a message-only
    // window gets neither.
    if (parent && !messageOnly) {
      auto p = findLocked(t, parent);
      if (!p) {
        failInvalid();
        return nullptr;
      }
      (style & WS_CHILD ? w->parent : w->owner) = p->number;
    } else if (style & WS_CHILD && !messageOnly) {
      SetLastError(ERROR_TLW_WITH_WSCHILD);
      return nullptr;
    }
  }
  w->threadId = GetCurrentThreadId();
  w->queue = currentThreadQueue();
  // Visibility and minimized or maximized state are held back until WM_CREATE succeeds, then added
  // back to the style.
  w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  w->exStyle = exStyle;
  w->messageOnly = messageOnly;
  w->instance = instance;
  w->menu = menu;
  w->title = windowName ? windowName : u"";
  for (;;) {
    DWORD number = remote::allocateWindowNumber();  // may touch the counter file: not under the lock
    std::lock_guard g(t.lock);
    // Numbers wrap only after 2^31 windows; still, never hand out one that a
    // window of this process carries.
    if (t.windows.count(number)) continue;
    w->number = number;
    t.windows.emplace(number, w);
    // Each new top-level window goes to the front of the z-order.
    if (w->topLevel()) t.zOrder.insert(t.zOrder.begin(), number);
    break;
  }
  HWND hwnd = windowFromNumber(w->number);

  // CREATESTRUCTW lists height and width before y and x, hence this order.
  CREATESTRUCTW cs{param,      instance,  menu,   parent, height, width, y, x, static_cast<LONG>(style),
                   windowName, className, exStyle};
  // The creation hook sees the window before any message and is skipped for message-only windows.
  if (auto hook = creationHook.load(); hook && !messageOnly) hook(hwnd, cs);
  // A zero WM_NCCREATE result undoes the registration without WM_DESTROY or WM_NCDESTROY and still
  // tells a host set during the message.
  if (!callWindowProcedure(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    removeWindow(w);
    forgetWindowMessages(w->queue, hwnd);
    std::shared_ptr<WindowHost> host;
    {
      std::lock_guard g(t.lock);
      host = w->host;
    }
    if (host) host->destroyed(hwnd);
    return nullptr;
  }
  // A WM_CREATE result of -1 goes through DestroyWindow, so the procedure does get WM_DESTROY and
  // WM_NCDESTROY.
  if (callWindowProcedure(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(hwnd);
    return nullptr;
  }
  if (!findLocalWindow(hwnd)) return nullptr;  // destroyed by its own creation handler
  {
    std::lock_guard g(t.lock);
    w->style |= style & (WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  }
  // Only top-level windows change the published list.
  if (w->topLevel()) remote::publishWindows();
  return hwnd;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  std::u16string cls, title;
  LPCWSTR clsArg = reinterpret_cast<LPCWSTR>(className);  // an atom stays an atom
  if (reinterpret_cast<std::uintptr_t>(className) >= 0x10000) {
    cls = toWide(className);
    clsArg = cls.c_str();
  }
  if (windowName) title = toWide(windowName);
  return CreateWindowExW(exStyle, clsArg, windowName ? title.c_str() : nullptr, style, x, y, width, height, parent,
                         menu, instance, param);
}

BOOL DestroyWindow(HWND hwnd) {
  auto w = findLocalWindow(hwnd);
  if (!w) {
    failInvalid();
    return FALSE;
  }
  // Only the owning thread may destroy a window; destroyTree reaches other threads' dependants
  // through runOnWindowThread instead.
  if (w->threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  destroyTree(w);
  return TRUE;
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The hook takes over a message by setting handled; otherwise the defaults below apply and
  // unlisted messages return 0.
  if (auto hook = defaultHook.load()) {
    bool handled = false;
    LRESULT result = hook(hwnd, msg, wParam, lParam, handled);
    if (handled) return result;
  }
  switch (msg) {
    case WM_NCCREATE:
      return TRUE;
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_SETTEXT: {
      auto text = lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : std::u16string();
      std::shared_ptr<WindowHost> host;
      bool published = false;
      {
        auto& t = table();
        std::lock_guard g(t.lock);
        auto w = findLocked(t, hwnd);
        if (!w) return FALSE;
        w->title = text;
        host = w->host;
        published = isPublished(*w);
      }
      // The host and other processes are told after the table lock is released.
      if (host) host->textChanged(hwnd, text);
      if (published) remote::publishWindows();
      return TRUE;
    }
    case WM_GETTEXT: {
      auto w = findLocalWindow(hwnd);
      auto* buffer = reinterpret_cast<LPWSTR>(lParam);
      // wParam is the buffer size in units including the terminator; zero or a null buffer copies
      // nothing.
      if (!w || !buffer || wParam == 0) return 0;
      std::u16string title;
      {
        auto& t = table();
        std::lock_guard g(t.lock);
        title = w->title;
      }
      // Example: title "Hello" with wParam 3 copies "He" and returns 2.
      size_t n = std::min(title.size(), static_cast<size_t>(wParam - 1));
      std::copy_n(title.data(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      auto& t = table();
      std::lock_guard g(t.lock);
      auto w = findLocked(t, hwnd);
      return w ? static_cast<LRESULT>(w->title.size()) : 0;
    }
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hwnd) {
  if (!hwnd) return FALSE;
  // Foreign handles are answered only by the registered ForeignWindows; with none registered they
  // are not windows.
  if (isForeignWindow(hwnd)) {
    auto foreign = foreignWindows();
    return foreign && foreign->exists(hwnd) ? TRUE : FALSE;
  }
  if (findLocalWindow(hwnd)) return TRUE;
  PublishedWindow p;
  return remote::findWindow(windowNumber(hwnd), p) ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (auto w = findLocalWindow(hwnd)) {
    if (processId) *processId = static_cast<DWORD>(getpid());
    return w->threadId;
  }
  if (PublishedWindow p; remote::findWindow(windowNumber(hwnd), p)) {
    if (processId) *processId = p.processId;
    return p.threadId;
  }
  failInvalid();
  return 0;
}

HWND GetParent(HWND hwnd) {
  {
    auto& t = table();
    std::lock_guard g(t.lock);
    if (auto w = findLocked(t, hwnd)) {
      // A child gives its parent and a popup its owner; an owned window without WS_POPUP gives
      // null.
      if (w->parent) return windowFromNumber(w->parent);
      if (w->owner && (w->style & WS_POPUP)) return windowFromNumber(w->owner);
      return nullptr;
    }
  }
  // A window that exists only in another process also gives null, but without setting an error.
  if (!IsWindow(hwnd)) failInvalid();
  return nullptr;
}
