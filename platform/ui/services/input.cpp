/*
 * Carries synthetic keys, keyboard-state queries and window lookups over to the X display. Key
 * calls such as keybd_event and SendInput go through a process-wide, mutex-guarded injector slot.
 * That slot fills lazily with an XTest injector, setKeyInjector can replace it, and each faked
 * event is flushed at once. Key-state queries read the X keymap, and without a display they fall
 * back to Qt's modifier state. Points and the active window resolve first to our own top-level
 * widgets, then to the client window found through WM_STATE. Other programs' windows come back as
 * foreign handles: kForeignWindowBit combined with the X window id.
 */
#include "platform/ui/services/input.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <mutex>

#include "platform/ui/core/application.h"
#include "platform/ui/core/input_route.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/services/x11_connection.h"
#include "platform/win32/error.h"
// Xlib last: its macros (Bool, Status, None) would spoil the headers above.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace kv::ui {
namespace {

// Maps the virtual key to a keysym and then to this keyboard's keycode before faking the event. It
// returns false without a display or when no key produces the symbol, so SendInput does not count
// that input.
class XTestKeys final : public KeyInjector {
 public:
  bool key(WORD vk, bool down) override {
    Display* d = x11::display();
    if (!d) return false;
    unsigned long sym = x11::keysymOf(vk);
    KeyCode code = sym ? XKeysymToKeycode(d, sym) : 0;
    if (!code) return false;
    // A delay of CurrentTime (zero) fakes the event at once. XFlush sends it now instead of
    // waiting for the next buffered request.
    XTestFakeKeyEvent(d, code, down ? True : False, CurrentTime);
    XFlush(d);
    return true;
  }
};

// The injector slot is shared by all threads. The mutex guards both the lazy creation and the
// swap.
struct Injector {
  std::mutex lock;
  std::shared_ptr<KeyInjector> injector;
};

Injector& injector() {
  // Allocated once and never deleted, so the slot stays usable even during static destruction.
  static Injector* i = new Injector;
  return *i;
}

// Returns a shared_ptr copy, so a caller keeps a live injector even if setKeyInjector replaces it
// meanwhile.
std::shared_ptr<KeyInjector> currentInjector() {
  auto& i = injector();
  std::lock_guard g(i.lock);
  if (!i.injector) i.injector = std::make_shared<XTestKeys>();
  return i.injector;
}

// Our own top-level window that an X window is (or holds), if any.
HWND ownWindowOf(unsigned long xid) {
  if (!xid) return nullptr;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Hidden widgets and widgets without a native window are skipped, because winId() would
    // otherwise create a native window for them.
    if (!w->isVisible() || !w->testAttribute(Qt::WA_WState_Created)) continue;
    if (static_cast<unsigned long>(w->winId()) == xid) return hwndOf(w);
  }
  return nullptr;
}

bool hasWmState(Display* d, Window w) {
  // Interned with only_if_exists set: if no client ever set WM_STATE, the atom is 0 and no window
  // can carry it. The property is read with length 0 only to learn its type, and any type other
  // than 0 means it exists.
  Atom wmState = XInternAtom(d, "WM_STATE", True);
  if (!wmState) return false;
  Atom type = 0;
  int format;
  unsigned long items, after;
  unsigned char* data = nullptr;
  const bool found = XGetWindowProperty(d, w, wmState, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                                        &data) == Success &&
                     type != 0;
  if (data) XFree(data);
  return found;
}

// The client window (the one with WM_STATE) at or below an X window; 0
// when there is none.
Window findClient(Display* d, Window w) {
  if (hasWmState(d, w)) return w;
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &children, &count)) {
    // Searches children from last to first because XQueryTree lists them bottom to top, so the
    // topmost client is found first.
    for (unsigned i = count; i-- > 0 && !found;) found = findClient(d, children[i]);
    if (children) XFree(children);
  }
  return found;
}

// Without a window manager the top-level window itself is the client.
Window clientWindow(Display* d, Window w) {
  Window client = findClient(d, w);
  return client ? client : w;
}

class XForeignWindows final : public kv::win32::ForeignWindows {
 public:
  // The window counts as existing when XGetWindowAttributes succeeds and trap reports nothing in
  // other, for example after the window has been destroyed.
  bool exists(HWND hwnd) override {
    Display* d = x11::display();
    const unsigned long xid = foreignXid(hwnd);
    if (!d || !xid) return false;
    XWindowAttributes attributes;
    bool ok = false;
    auto errors = x11::trap([&] { ok = XGetWindowAttributes(d, xid, &attributes) != 0; });
    return ok && !errors.other;
  }

  bool setForeground(HWND hwnd) override {
    Display* d = x11::display();
    const unsigned long xid = foreignXid(hwnd);
    if (!d || !xid) return false;
    auto errors = x11::trap([&] {
      Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = xid;
      e.xclient.message_type = active;
      e.xclient.format = 32;
      e.xclient.data.l[0] = 2;  // a request of a pager, which window managers honour
      e.xclient.data.l[1] = CurrentTime;
      // The event is sent to the root with substructure masks because window managers listen
      // there, not on the client.
      XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
      // Without a window manager nobody answers that: raise and focus directly.
      XRaiseWindow(d, xid);
      XSetInputFocus(d, xid, RevertToParent, CurrentTime);
    });
    return !errors.other;
  }

  // Reads the root's _NET_ACTIVE_WINDOW, which must hold exactly one XA_WINDOW item. If that is
  // missing or zero, it falls back to the X input focus, and PointerRoot or None there means no
  // foreground window.
  HWND foreground() override {
    Display* d = x11::display();
    if (!d) return nullptr;
    unsigned long xid = 0;
    Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", True);
    if (active) {
      Atom type;
      int format;
      unsigned long items, after;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, DefaultRootWindow(d), active, 0, 1, False, XA_WINDOW, &type, &format, &items, &after,
                             &data) == Success &&
          data && items == 1)
        xid = *reinterpret_cast<unsigned long*>(data);
      if (data) XFree(data);
    }
    if (!xid) {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(d, &focus, &revert);
      if (focus == PointerRoot || focus == None) return nullptr;
      xid = focus;
    }
    // Our own top-level window wins, then Qt's active window, and only then a foreign handle for
    // the X id.
    if (HWND own = ownWindowOf(xid)) return own;
    // A window of ours that holds the focus inside a top-level one.
    if (QWidget* active = QApplication::activeWindow()) return hwndOf(active);
    return foreignWindow(xid);
  }
};

}  // namespace

// Returns the previous injector. Passing null makes the next key call create a fresh XTest
// injector.
std::shared_ptr<KeyInjector> setKeyInjector(std::shared_ptr<KeyInjector> next) {
  auto& i = injector();
  std::lock_guard g(i.lock);
  auto previous = i.injector;
  i.injector = std::move(next);
  return previous;
}

unsigned long foreignXid(HWND hwnd) {
  const DWORD number = kv::win32::windowNumber(hwnd);
  // Our own windows lack the bit and give 0; foreign handles give their number with the bit
  // cleared.
  return (number & kv::win32::kForeignWindowBit) ? (number & ~kv::win32::kForeignWindowBit) : 0;
}

HWND foreignWindow(unsigned long xid) {
  // An id at or above the bit cannot be stored next to the flag, so it gets no handle.
  if (!xid || xid >= kv::win32::kForeignWindowBit) return nullptr;
  return kv::win32::windowFromNumber(kv::win32::kForeignWindowBit | static_cast<DWORD>(xid));
}

void installForeignWindows() {
  if (!hasX11Display()) return;
  kv::win32::setForeignWindows(std::make_shared<XForeignWindows>());
}

}  // namespace kv::ui

using namespace kv::ui;

// The scan code and extra info are ignored, and any flags without KEYEVENTF_KEYUP mean a press.
// The injector's result is dropped.
void keybd_event(BYTE vk, BYTE, DWORD flags, ULONG_PTR) { currentInjector()->key(vk, !(flags & KEYEVENTF_KEYUP)); }

// The size must equal sizeof(INPUT). Mouse entries are skipped without counting, and only keys the
// injector accepted count, so a count of 0 returns 0.
UINT SendInput(UINT count, INPUT* inputs, int size) {
  if (!inputs || size != static_cast<int>(sizeof(INPUT))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UINT sent = 0;
  auto injector = currentInjector();
  for (UINT i = 0; i < count; ++i) {
    if (inputs[i].type != INPUT_KEYBOARD) continue;
    if (injector->key(inputs[i].ki.wVk, !(inputs[i].ki.dwFlags & KEYEVENTF_KEYUP))) ++sent;
  }
  return sent;
}

UINT MapVirtualKeyW(UINT code, UINT mapType) {
  Display* d = x11::display();
  switch (mapType) {
    case MAPVK_VK_TO_VSC: {
      unsigned long sym = x11::keysymOf(code);
      KeyCode key = d && sym ? XKeysymToKeycode(d, sym) : 0;
      // X key codes of the evdev driver are the scan codes plus 8.
      return key >= 8 ? key - 8u : 0u;
    }
    case MAPVK_VK_TO_CHAR:
      // Letters, digits and space have virtual keys equal to their characters; every other key
      // maps to 0.
      if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9') || code == VK_SPACE) return code;
      return 0;
    case MAPVK_VSC_TO_VK: {
      if (!d) return 0;
      // Takes the unshifted symbol of group 0, then searches virtual keys 1 to 255 for the first
      // with that keysym, returning 0 when none matches.
      KeySym sym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(code + 8), 0, 0);
      for (UINT vk = 1; vk < 256; ++vk)
        if (x11::keysymOf(vk) == sym) return vk;
      return 0;
    }
  }
  return 0;
}

SHORT GetAsyncKeyState(int vk) {
  Display* d = x11::display();
  if (!d) {
    const Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    const bool down = (vk == VK_SHIFT && (m & Qt::ShiftModifier)) || (vk == VK_CONTROL && (m & Qt::ControlModifier)) ||
                      (vk == VK_MENU && (m & Qt::AltModifier));
    return down ? static_cast<SHORT>(0x8000) : 0;
  }
  char keys[32];
  // XQueryKeymap fills 256 bits, one per keycode. For example, keycode 50 is bit 2 of byte 6. Only
  // bit 15 is ever returned, never the pressed-since bit.
  XQueryKeymap(d, keys);
  unsigned long sym = x11::keysymOf(static_cast<UINT>(vk));
  KeyCode code = sym ? XKeysymToKeycode(d, sym) : 0;
  if (!code) return 0;
  return (keys[code / 8] & (1 << (code % 8))) ? static_cast<SHORT>(0x8000) : 0;
}

// As of the key message being handled when there is one (Shift, Ctrl, Alt),
// else the keyboard's state now.
SHORT GetKeyState(int vk) {
  Qt::KeyboardModifiers m;
  // Other keys, or calls made while no key message is routed, fall through to the display's
  // current state.
  if ((vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) && kv::ui::routedKeyModifiers(m)) {
    const bool down = (vk == VK_SHIFT && (m & Qt::ShiftModifier)) || (vk == VK_CONTROL && (m & Qt::ControlModifier)) ||
                      (vk == VK_MENU && (m & Qt::AltModifier));
    return down ? static_cast<SHORT>(0x8000) : 0;
  }
  return GetAsyncKeyState(vk);
}

HWND WindowFromPoint(POINT point) {
  if (QWidget* w = QApplication::widgetAt(QPoint(point.x, point.y))) {
    // The deepest of our widgets that stands for a window.
    if (HWND hwnd = hwndOf(w)) return hwnd;
  }
  Display* d = x11::display();
  if (!d) return nullptr;
  Window root = DefaultRootWindow(d), child = 0;
  int x = 0, y = 0;
  // Translating root to root yields in child the top-level window under the point, usually a
  // window manager frame.
  XTranslateCoordinates(d, root, root, point.x, point.y, &x, &y, &child);
  if (!child) return nullptr;
  const Window client = clientWindow(d, child);
  // Both the client and the frame are checked against our widgets, since either one may be our
  // winId. Anything else is named by its client window.
  if (HWND own = ownWindowOf(client)) return own;
  if (HWND own = ownWindowOf(child)) return own;
  return foreignWindow(client);
}
