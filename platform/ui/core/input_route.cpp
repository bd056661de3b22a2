/*
 * Turns Qt key, mouse and drop events into window messages. routeInput pushes a thread-local entry
 * that names the window, the message and the widget's own Qt handling, sends the message, and then
 * pops the entry. When the message reaches default handling, runInputFallback finds the innermost
 * matching entry and runs that handling once. If a window procedure returns without passing the
 * message on, nothing runs and the Qt event is accepted without the base handler. While its
 * messages are delivered, routeKey keeps the event's modifiers on a second stack for
 * routedKeyModifiers; the other helpers convert key codes and pack buttons, modifiers and points
 * into message parameters.
 */
#include "platform/ui/core/input_route.h"

#include <QAbstractScrollArea>
#include <QMimeData>
#include <QUrl>
#include <vector>

#include "platform/ui/core/drop_files.h"
#include "platform/ui/core/window_registry.h"

namespace kv::ui {
namespace {

// fallback points at routeInput's argument and is valid only during that call's send; done keeps a
// second default-handling pass from running it again.
struct PendingInput {
  HWND hwnd;
  UINT msg;
  const std::function<void()>* fallback;
  bool done;
};

// Sends can nest, for example when a procedure routes another input message, so this is a stack
// and lookups start from its top.
thread_local std::vector<PendingInput> pending;
// The modifiers of the key event whose messages are being delivered, so that
// GetKeyState answers as of the message, as Windows' queue state does.
thread_local std::vector<Qt::KeyboardModifiers> keyModifiers;

struct KeyPair {
  int qt;
  WORD vk;
};

// Used in both directions, and the first match wins. qtKeyOf maps VK_TAB back to Key_Tab,
// VK_RETURN to Key_Return and VK_OEM_PLUS to Key_Equal.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},       {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},      {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},   {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},       {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},     {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},      {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},           {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},         {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},     {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Meta, VK_LWIN},         {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Menu, VK_APPS},
    {Qt::Key_Print, VK_SNAPSHOT},    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},   {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},   {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},   {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
};

LPARAM keyParam(const QKeyEvent& e, bool press) {
  // Bits 0–15 hold a repeat count of 1 and bits 16–23 the scan code. Bit 29 is Alt, bit 30 is set
  // for auto-repeat and release, and bit 31 is set for release. A native scan code of 38 puts 30
  // in bits 16–23; codes below 8 give 0.
  DWORD scan = e.nativeScanCode() >= 8 ? (e.nativeScanCode() - 8) & 0xFF : 0;
  DWORD lp = 1 | (scan << 16);
  if (e.modifiers() & Qt::AltModifier) lp |= 1u << 29;
  if (e.isAutoRepeat()) lp |= 1u << 30;
  if (!press) lp |= (1u << 30) | (1u << 31);
  // Going through LONG sign-extends, so a release (bit 31) yields a negative LPARAM when LPARAM is
  // wider than 32 bits.
  return static_cast<LPARAM>(static_cast<LONG>(lp));
}

}  // namespace

LRESULT routeInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const std::function<void()>& fallback) {
  // With no live window there is nothing to send to, so the Qt handling runs directly and the
  // result is 0.
  if (!hwnd || !IsWindow(hwnd)) {
    if (fallback) fallback();
    return 0;
  }
  pending.push_back({hwnd, msg, &fallback, false});
  LRESULT result = SendMessageW(hwnd, msg, wParam, lParam);
  pending.pop_back();
  return result;
}

bool runInputFallback(HWND hwnd, UINT msg) {
  // Returns true only when this call ran the fallback. It returns false when no entry matches or
  // the matching entry already ran.
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    if (it->hwnd != hwnd || it->msg != msg) continue;
    if (it->done) return false;
    it->done = true;
    if (*it->fallback) (*it->fallback)();
    return true;
  }
  return false;
}

WORD virtualKeyOf(const QKeyEvent& e) {
  int key = e.key();
  // Keypad digits are checked first: keypad 5 gives VK_NUMPAD0 + 5, not '5'.
  if (e.modifiers() & Qt::KeypadModifier && key >= Qt::Key_0 && key <= Qt::Key_9)
    return static_cast<WORD>(VK_NUMPAD0 + (key - Qt::Key_0));
  // Letters and digits map to their uppercase ASCII codes, so Key_C gives 'C'.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<WORD>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<WORD>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return static_cast<WORD>(VK_F1 + (key - Qt::Key_F1));
  for (const auto& k : kKeys)
    if (k.qt == key) return k.vk;
  return 0;
}

int qtKeyOf(WORD vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + (vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + (vk - '0');
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + (vk - VK_F1);
  // Numpad codes map back to the plain digit keys; the keypad origin is lost.
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return Qt::Key_0 + (vk - VK_NUMPAD0);
  for (const auto& k : kKeys)
    if (k.vk == vk) return k.qt;
  return 0;
}

// Only the left, right and middle buttons and Shift and Ctrl are encoded; Alt has no bit here.
WPARAM mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  WPARAM w = 0;
  if (buttons & Qt::LeftButton) w |= MK_LBUTTON;
  if (buttons & Qt::RightButton) w |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) w |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) w |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) w |= MK_CONTROL;
  return w;
}

LPARAM pointParam(QPoint p) {
  // Each coordinate is cut to 16 bits through SHORT: -3 travels as 0xFFFD and reads back as -3
  // when cast to SHORT, while values beyond ±32767 wrap.
  return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(p.x())), static_cast<WORD>(static_cast<SHORT>(p.y())));
}

bool routedKeyModifiers(Qt::KeyboardModifiers& modifiers) {
  if (keyModifiers.empty()) return false;
  // The back entry belongs to the innermost key event being delivered.
  modifiers = keyModifiers.back();
  return true;
}

void routeKey(HWND hwnd, QKeyEvent* e, bool press, const std::function<void()>& fallback) {
  // Pop's destructor removes the entry on every exit, including the early return for releases.
  keyModifiers.push_back(e->modifiers());
  struct Pop {
    ~Pop() { keyModifiers.pop_back(); }
  } pop;
  const WORD vk = virtualKeyOf(*e);
  const bool alt = e->modifiers() & Qt::AltModifier;
  const LPARAM lp = keyParam(*e, press);
  bool ran = false;
  // One press can send a key-down and several WM_CHARs. once lets the widget's Qt handler run at
  // most once for all of them, and ran tells whether any message reached default handling.
  auto once = [&] {
    if (ran) return;
    ran = true;
    fallback();
  };
  if (!press) {
    routeInput(hwnd, alt ? WM_SYSKEYUP : WM_KEYUP, vk, lp, once);
    // No default handling ran, so the window swallowed the key and the event is accepted here;
    // otherwise the base handler decided.
    if (!ran) e->accept();
    return;
  }
  std::u16string units;
  QString text = e->text();
  // Alt without Ctrl drops the typed text, while Ctrl+Alt keeps it. With no text, Ctrl plus a
  // letter gives a control unit: Ctrl+C gives 3.
  if (!text.isEmpty() && !(alt && !(e->modifiers() & Qt::ControlModifier))) {
    units.assign(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
  } else if ((e->modifiers() & Qt::ControlModifier) && vk >= 'A' && vk <= 'Z') {
    units.push_back(static_cast<char16_t>(vk - 'A' + 1));
  }
  // Delete takes the key-down path with the Qt fallback even when it carries text.
  if (units.empty() || vk == VK_DELETE) {
    routeInput(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp, once);
  } else {
    // The key itself changes nothing; its characters do.
    routeInput(hwnd, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, vk, lp, [] {});
    // A WM_CHAR handler may destroy the window, so the remaining units are not sent.
    for (char16_t unit : units) {
      if (!IsWindow(hwnd)) break;
      // For a surrogate pair both WM_CHARs can reach default handling, but only the first runs
      // Qt's handler, which gets the whole event and its full text.
      routeInput(hwnd, alt ? WM_SYSCHAR : WM_CHAR, unit, lp, once);
    }
  }
  if (!ran) e->accept();
}

void routeMouse(HWND hwnd, QWidget* widget, QMouseEvent* e, UINT msg, const std::function<void()>& fallback) {
  // Client coordinates of the window (a scroll area's events come in its
  // viewport's).
  QPoint client = widget->mapFromGlobal(e->globalPosition().toPoint());
  Qt::MouseButtons buttons = e->buttons();
  // On release the released button is no longer held: releasing left with right still down reports
  // MK_RBUTTON alone.
  if (msg == WM_LBUTTONUP || msg == WM_RBUTTONUP || msg == WM_MBUTTONUP) buttons &= ~e->button();
  if (msg == WM_MOUSEMOVE) {
    // The window gets WM_SETCURSOR with HTCLIENT before the move so that it can set the cursor;
    // the result is not used.
    LRESULT set = SendMessageW(hwnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(hwnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    (void)set;
  }
  bool ran = false;
  routeInput(hwnd, msg, mouseKeyState(buttons, e->modifiers()), pointParam(client), [&] {
    ran = true;
    fallback();
  });
  if (!ran) e->accept();
}

bool acceptsFileDrag(const QMimeData* mime) {
  if (!mime || !mime->hasUrls()) return false;
  for (const QUrl& url : mime->urls())
    if (url.isLocalFile()) return true;
  return false;
}

bool routeDrop(HWND hwnd, QWidget* widget, QDropEvent* e) {
  std::vector<std::u16string> files;
  if (e->mimeData() && e->mimeData()->hasUrls()) {
    for (const QUrl& url : e->mimeData()->urls()) {
      if (!url.isLocalFile()) continue;
      QString path = url.toLocalFile();
      files.emplace_back(reinterpret_cast<const char16_t*>(path.utf16()), static_cast<size_t>(path.size()));
    }
  }
  if (files.empty()) return false;
  // The drop point, in the widget's coordinates, is what goes into the HDROP.
  QPoint at = widget->mapFromGlobal(widget->mapToGlobal(e->position().toPoint()));
  HDROP drop = makeDrop(files, POINT{at.x(), at.y()});
  // An empty fallback: default handling of WM_DROPFILES does nothing more here. The drop is
  // released as soon as the send returns.
  routeInput(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0, [] {});
  releaseDrop(drop);
  e->acceptProposedAction();
  return true;
}

HWND routedWindowOf(const QWidget* widget) { return hwndOf(widget); }

bool classTakesDoubleClicks(HWND hwnd) {
  auto host = hostOf(hwnd);
  // Double-click messages are sent only when the window's class has CS_DBLCLKS; otherwise Routed
  // sends another button-down.
  return host && (host->classStyle & CS_DBLCLKS);
}

}  // namespace kv::ui
