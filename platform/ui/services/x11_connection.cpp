/*
 * Keeps a second, lazily opened Xlib connection beside Qt's, and serves it to the services. The
 * first call to display() tries the server once and, when a Qt application exists, watches the
 * connection's socket so readEvents() drains Xlib's queue and hands every event to each handler
 * added by onEvent. trap() runs a batch of requests between two syncs with a process-wide error
 * handler installed under a lock, and sorts each error into BadAccess or other. keysymOf turns
 * virtual-key codes into X keysyms for grabs and synthetic keys.
 */
#include "platform/ui/services/x11_connection.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <mutex>
#include <vector>

#include "platform/ui/core/application.h"
#include "platform/ui/core/ui_messages.h"

// Xlib last: its macros (Bool, Status, None) would spoil the headers above.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace kv::ui::x11 {
namespace {

// One record per process: tried stops a failed open from being retried, display is null until a
// server answers, and handlers are called in the order they were added.
struct Connection {
  bool tried = false;
  Display* display = nullptr;
  QSocketNotifier* notifier = nullptr;
  std::vector<std::function<void(const XEvent&)>> handlers;
};

// Allocated once and never deleted, so the display, notifier and handlers are never torn down by
// static destruction.
Connection& connection() {
  static Connection* c = new Connection;
  return *c;
}

// Reads everything Xlib already holds, not just one event, so a single socket activation empties
// the queue; a null display makes it a no-op.
void readEvents() {
  Connection& c = connection();
  while (c.display && XPending(c.display)) {
    XEvent event;
    XNextEvent(c.display, &event);
    for (auto& handler : c.handlers) handler(event);
  }
}

// The error trap: Xlib's handler is process-wide, so it is installed only
// around the calls and the previous one is put back.
Errors* trapped = nullptr;
std::mutex trapLock;

// Only flags the errors; returning 0 lets the calls go on, and errors arriving outside a trap are
// dropped because trapped is then null.
int trapHandler(Display*, XErrorEvent* e) {
  if (trapped) (e->error_code == BadAccess ? trapped->access : trapped->other) = true;
  return 0;
}

}  // namespace

// The first call decides for good: a server that appears later is not picked up, and without a Qt
// application no notifier is made, so events are read only by trap().
Display* display() {
  Connection& c = connection();
  if (c.tried) return c.display;
  c.tried = true;
  c.display = XOpenDisplay(nullptr);
  if (c.display && QCoreApplication::instance()) {
    c.notifier = new QSocketNotifier(ConnectionNumber(c.display), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(c.notifier, &QSocketNotifier::activated, c.notifier, [] { readEvents(); });
  }
  return c.display;
}

void onEvent(std::function<void(const XEvent&)> handler) { connection().handlers.push_back(std::move(handler)); }

// With no server every call fails alike, so the result is just other set and the calls never run.
Errors trap(const std::function<void()>& calls) {
  Errors errors;
  Display* d = display();
  if (!d) {
    errors.other = true;
    return errors;
  }
  // The lock keeps two traps from sharing the one global pointer and handler.
  std::lock_guard g(trapLock);
  // Flushes earlier requests first, so their errors do not land in this trap.
  XSync(d, False);
  trapped = &errors;
  auto previous = XSetErrorHandler(trapHandler);
  calls();
  // Waits for the server to answer every request in calls, so their errors arrive while
  // trapHandler is still installed.
  XSync(d, False);
  XSetErrorHandler(previous);
  trapped = nullptr;
  // The sync reads from the socket into Xlib's queue, where the notifier cannot see them, so they
  // are handed out here.
  readEvents();  // what the sync brought in
  return errors;
}

// Letters map to the lowercase keysyms, so 'C' gives XK_a + 2, which is XK_c; the generic Shift,
// Control and Alt keys map to their left variants, and any key not listed gives 0.
unsigned long keysymOf(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F24) return XK_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return XK_KP_0 + (vk - VK_NUMPAD0);
  // clang-format off
  switch (vk) {
    case VK_BACK: return XK_BackSpace;
    case VK_TAB: return XK_Tab;
    case VK_RETURN: return XK_Return;
    case VK_SHIFT:
    case VK_LSHIFT: return XK_Shift_L;
    case VK_RSHIFT: return XK_Shift_R;
    case VK_CONTROL:
    case VK_LCONTROL: return XK_Control_L;
    case VK_RCONTROL: return XK_Control_R;
    case VK_MENU:
    case VK_LMENU: return XK_Alt_L;
    case VK_RMENU: return XK_Alt_R;
    case VK_PAUSE: return XK_Pause;
    case VK_CAPITAL: return XK_Caps_Lock;
    case VK_ESCAPE: return XK_Escape;
    case VK_SPACE: return XK_space;
    case VK_PRIOR: return XK_Prior;
    case VK_NEXT: return XK_Next;
    case VK_END: return XK_End;
    case VK_HOME: return XK_Home;
    case VK_LEFT: return XK_Left;
    case VK_UP: return XK_Up;
    case VK_RIGHT: return XK_Right;
    case VK_DOWN: return XK_Down;
    case VK_INSERT: return XK_Insert;
    case VK_DELETE: return XK_Delete;
    case VK_LWIN: return XK_Super_L;
    case VK_NUMLOCK: return XK_Num_Lock;
    case VK_MULTIPLY: return XK_KP_Multiply;
    case VK_ADD: return XK_KP_Add;
    case VK_SUBTRACT: return XK_KP_Subtract;
    case VK_DECIMAL: return XK_KP_Decimal;
    case VK_DIVIDE: return XK_KP_Divide;
    case VK_OEM_1: return XK_semicolon;
    case VK_OEM_PLUS: return XK_equal;
    case VK_OEM_COMMA: return XK_comma;
    case VK_OEM_MINUS: return XK_minus;
    case VK_OEM_PERIOD: return XK_period;
    case VK_OEM_2: return XK_slash;
    case VK_OEM_3: return XK_grave;
    case VK_OEM_4: return XK_bracketleft;
    case VK_OEM_5: return XK_backslash;
    case VK_OEM_6: return XK_bracketright;
    case VK_OEM_7: return XK_apostrophe;
  }
  // clang-format on
  return 0;
}

}  // namespace kv::ui::x11
