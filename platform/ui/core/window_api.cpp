/*
 * Implements the Win32 window calls for geometry, stacking, focus, capture, dialog items,
 * repainting and system metrics on the Qt widget behind each HWND. The registry's widgetOf, hostOf
 * and childWindows turn handles into widgets, paint hosts and child lists. Style state such as
 * WS_DISABLED and WS_EX_TOPMOST is kept in the window's long values through Get/SetWindowLongPtrW,
 * next to the matching Qt state. Resizes and moves go through setGeometry, so the host's surface
 * and its reported geometry follow each change. The dialog-item helpers all resolve through
 * GetDlgItem and then use SendMessageW or the window-text calls.
 */
#include "platform/ui/core/window_api.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <optional>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/error.h"
#include "platform/win32/text.h"

using namespace kv::ui;

namespace {

// Sets ERROR_INVALID_WINDOW_HANDLE when the handle has no widget, so callers can simply return
// FALSE.
QWidget* widgetOrFail(HWND hwnd) {
  QWidget* w = widgetOf(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// The size is applied before the move, and negative sizes are clamped, so (-5, 10) becomes (0,
// 10). The host's surface is rebuilt from w->size(), the size Qt actually applied, and every
// change, even a plain move, is reported.
void setGeometry(HWND hwnd, QWidget* w, std::optional<QPoint> pos, std::optional<QSize> size) {
  if (size) w->resize(size->expandedTo(QSize(0, 0)));
  if (pos) w->move(*pos);
  if (auto host = hostOf(hwnd)) {
    if (size) {
      host->surface().resize(w->size(), toQRgb(GetSysColor(COLOR_BTNFACE)));
      host->invalidate(true);
    }
    reportGeometry(*host);
  }
}

}  // namespace

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  QWidget* w = widgetOrFail(hwnd);
  if (!w) return FALSE;
  setGeometry(hwnd, w, QPoint(x, y), QSize(width, height));
  if (repaint) w->update();
  return TRUE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  QWidget* w = widgetOrFail(hwnd);
  if (!w) return FALSE;
  std::optional<QPoint> pos;
  std::optional<QSize> size;
  if (!(flags & SWP_NOMOVE)) pos = QPoint(x, y);
  if (!(flags & SWP_NOSIZE)) size = QSize(cx, cy);
  if (pos || size) setGeometry(hwnd, w, pos, size);
  if (!(flags & SWP_NOZORDER)) {
    // The topmost state is stored both as WS_EX_TOPMOST and as Qt's stay-on-top hint.
    if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
      const bool top = insertAfter == HWND_TOPMOST;
      LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
      SetWindowLongPtrW(hwnd, GWL_EXSTYLE, top ? (ex | WS_EX_TOPMOST) : (ex & ~static_cast<LONG_PTR>(WS_EX_TOPMOST)));
      // A window not yet created can take the flag directly.
      if (w->isWindow() && w->testAttribute(Qt::WA_WState_Created) == false) {
        w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
      } else if (w->isWindow() && bool(w->windowFlags() & Qt::WindowStaysOnTopHint) != top) {
        // Changing a window flag on a created Qt window hides it, so visibility is saved and
        // show() is called again. This happens only when the flag really changes.
        const bool visible = w->isVisible();
        w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
        if (visible) w->show();
      }
      w->raise();
    } else if (insertAfter == HWND_BOTTOM) {
      w->lower();
    } else if (insertAfter == HWND_TOP) {
      w->raise();
    } else if (QWidget* after = widgetOf(insertAfter); after && after->parentWidget() == w->parentWidget()) {
      w->stackUnder(after);
    }
  }
  // When both flags are given, the window is shown and then hidden.
  if (flags & SWP_SHOWWINDOW) ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  if (flags & SWP_HIDEWINDOW) ShowWindow(hwnd, SW_HIDE);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, LPRECT rc) {
  QWidget* w = widgetOrFail(hwnd);
  if (!w || !rc) return FALSE;
  // A hidden top-level window reports pos(). A visible one reports the global position of its
  // client origin. Width and height are the widget's size in both cases.
  QPoint origin = w->isWindow() ? w->pos() : w->mapToGlobal(QPoint(0, 0));
  if (w->isWindow() && w->isVisible()) origin = w->mapToGlobal(QPoint(0, 0));
  *rc = RECT{origin.x(), origin.y(), origin.x() + w->width(), origin.y() + w->height()};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rc) {
  QWidget* w = widgetOrFail(hwnd);
  if (!w || !rc) return FALSE;
  *rc = RECT{0, 0, w->width(), w->height()};
  return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT pt) {
  QWidget* w = widgetOrFail(hwnd);
  if (!w || !pt) return FALSE;
  QPoint p = w->mapToGlobal(QPoint(pt->x, pt->y));
  *pt = POINT{p.x(), p.y()};
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT pt) {
  QWidget* w = widgetOrFail(hwnd);
  if (!w || !pt) return FALSE;
  QPoint p = w->mapFromGlobal(QPoint(pt->x, pt->y));
  *pt = POINT{p.x(), p.y()};
  return TRUE;
}

// A null or unknown handle counts as the screen. The low and high words of the result hold the
// offset, truncated to WORD, so dx = -10 gives 0xFFF6.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  QWidget* a = from ? widgetOf(from) : nullptr;
  QWidget* b = to ? widgetOf(to) : nullptr;
  QPoint delta(0, 0);
  if (a) delta += a->mapToGlobal(QPoint(0, 0));
  if (b) delta -= b->mapToGlobal(QPoint(0, 0));
  for (UINT i = 0; i < count && points; ++i) {
    points[i].x += delta.x();
    points[i].y += delta.y();
  }
  return MAKELONG(static_cast<WORD>(delta.x()), static_cast<WORD>(delta.y()));
}

BOOL BringWindowToTop(HWND hwnd) { return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

// Returns the previous disabled state, so TRUE means the window was disabled. WM_ENABLE is sent
// only on a change: when wasDisabled is 0 and enable is FALSE, 0 differs from 1, so the message is
// sent.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  QWidget* w = widgetOf(hwnd);
  LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  const BOOL wasDisabled = (style & WS_DISABLED) ? TRUE : FALSE;
  if (!IsWindow(hwnd)) return FALSE;
  SetWindowLongPtrW(hwnd, GWL_STYLE, enable ? (style & ~static_cast<LONG_PTR>(WS_DISABLED)) : (style | WS_DISABLED));
  if (w) w->setEnabled(enable != FALSE);
  if (wasDisabled != !enable) SendMessageW(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
  if (!IsWindow(hwnd)) return FALSE;
  return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_DISABLED) ? FALSE : TRUE;
}

HWND SetFocus(HWND hwnd) {
  HWND previous = GetFocus();
  if (QWidget* w = widgetOf(hwnd)) {
    // A control keeps Qt's focus in its own inner widget where it has one.
    QWidget* target = w->focusProxy() ? w->focusProxy() : w;
    // A widget that refuses focus gets ClickFocus so that setFocus takes effect.
    if (target->focusPolicy() == Qt::NoFocus) target->setFocusPolicy(Qt::ClickFocus);
    target->setFocus(Qt::OtherFocusReason);
  }
  return previous;
}

HWND GetFocus() { return hwndOf(QApplication::focusWidget()); }

HWND GetActiveWindow() { return hwndOf(QApplication::activeWindow()); }

HWND SetActiveWindow(HWND hwnd) {
  HWND previous = GetActiveWindow();
  if (QWidget* w = widgetOf(hwnd)) w->window()->activateWindow();
  return previous;
}

namespace {
// A single capture handle for the whole process.
HWND& captureWindow() {
  static HWND h = nullptr;
  return h;
}
}  // namespace

HWND SetCapture(HWND hwnd) {
  HWND previous = captureWindow();
  if (QWidget* w = widgetOf(hwnd)) {
    captureWindow() = hwnd;
    // The handle is recorded even when the widget is hidden, but the mouse is grabbed only while
    // it is visible.
    if (w->isVisible()) w->grabMouse();
  }
  return previous;
}

BOOL ReleaseCapture() {
  if (QWidget* w = widgetOf(captureWindow())) w->releaseMouse();
  // Capture is cleared before WM_CAPTURECHANGED is sent, so a handler that calls GetCapture sees
  // null.
  HWND previous = std::exchange(captureWindow(), nullptr);
  if (previous) SendMessageW(previous, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

// A destroyed capture window reads as null even though the stored handle stays until
// ReleaseCapture.
HWND GetCapture() { return IsWindow(captureWindow()) ? captureWindow() : nullptr; }

// Searches direct children only and returns the first match in childWindows order.
HWND GetDlgItem(HWND dialog, int id) {
  for (HWND child : childWindows(dialog))
    if (GetDlgCtrlID(child) == id) return child;
  SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return nullptr;
}

int GetDlgCtrlID(HWND hwnd) { return static_cast<int>(GetWindowLongPtrW(hwnd, GWLP_ID)); }

HWND GetWindow(HWND hwnd, UINT relation) {
  switch (relation) {
    case GW_CHILD: {
      auto children = childWindows(hwnd);
      return children.empty() ? nullptr : children.front();
    }
    case GW_HWNDNEXT:
    case GW_HWNDPREV:
    case GW_HWNDFIRST:
    case GW_HWNDLAST: {
      // A window without a parent has no siblings here, so these relations give null.
      HWND parent = GetParent(hwnd);
      if (!parent) return nullptr;
      auto siblings = childWindows(parent);
      auto it = std::find(siblings.begin(), siblings.end(), hwnd);
      if (it == siblings.end()) return nullptr;
      if (relation == GW_HWNDFIRST) return siblings.front();
      if (relation == GW_HWNDLAST) return siblings.back();
      if (relation == GW_HWNDNEXT) return ++it == siblings.end() ? nullptr : *it;
      return it == siblings.begin() ? nullptr : *--it;
    }
    case GW_OWNER:
      // For a window without WS_CHILD, its parent counts as the owner.
      return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) ? nullptr : GetParent(hwnd);
  }
  return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  // Walks up only through windows that have WS_CHILD, so the parent must be reached through a
  // chain of child windows.
  for (HWND h = hwnd; h && (GetWindowLongPtrW(h, GWL_STYLE) & WS_CHILD); h = GetParent(h))
    if (GetParent(h) == parent) return TRUE;
  return FALSE;
}

// Depth-first, each child before its descendants. A FALSE from proc ends only the loop at the
// level where it was returned, because the result of the recursive call is not checked.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC_CHILD proc, LPARAM lParam) {
  if (!proc) return FALSE;
  for (HWND child : childWindows(parent)) {
    if (!proc(child, lParam)) return TRUE;
    EnumChildWindows(child, proc, lParam);
  }
  return TRUE;
}

HWND GetDesktopWindow() { return nullptr; }

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL erase) {
  auto host = hostOf(hwnd);
  // The rectangle is ignored and the whole host is invalidated. A null hwnd gives TRUE; an unknown
  // non-null one gives FALSE.
  if (!host) return hwnd == nullptr;
  host->invalidate(erase != FALSE);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  auto host = hostOf(hwnd);
  if (!host) return FALSE;
  // Clears the whole window's pending paint and erase, whatever rectangle is passed.
  host->invalid = false;
  host->eraseNeeded = false;
  return TRUE;
}

BOOL UpdateWindow(HWND hwnd) {
  auto host = hostOf(hwnd);
  if (!host) return FALSE;
  // Paints into the host surface first, then schedules a Qt repaint to show it.
  host->paintNow();
  if (host->widget) host->widget->update();
  return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, void*, UINT flags) {
  // Only the given window uses rc. Children get null, receive the same flags, and with
  // RDW_UPDATENOW each of them paints before the parent does.
  if (flags & RDW_INVALIDATE) InvalidateRect(hwnd, rc, (flags & RDW_ERASE) ? TRUE : FALSE);
  if (flags & RDW_ALLCHILDREN)
    for (HWND child : childWindows(hwnd)) RedrawWindow(child, nullptr, nullptr, flags);
  if (flags & RDW_UPDATENOW) UpdateWindow(hwnd);
  return TRUE;
}

int GetSystemMetrics(int index) {
  const QSize screen = screenSize();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
      return screen.width();
    case SM_CYSCREEN:
      return screen.height();
    case SM_CYFULLSCREEN:
      // A full-screen client height of 1080 gives 1060. The other sizes are fixed.
      return screen.height() - 20;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
      return 16;
    case SM_CYCAPTION:
      return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
      return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
      return 3;
    case SM_CXEDGE:
    case SM_CYEDGE:
      return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
      return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
      return 16;
    case SM_CYMENU:
      return 19;
  }
  return 0;
}

BOOL SystemParametersInfoW(UINT action, UINT, LPVOID data, UINT) {
  if (action == SPI_GETWORKAREA && data) {
    QRect area(QPoint(0, 0), screenSize());
    if (QScreen* s = QGuiApplication::primaryScreen()) area = s->availableGeometry();
    *static_cast<RECT*>(data) = RECT{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) {
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(item, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // In signed mode the bits are read as int, so 0xFFFFFFFF is written as "-1".
  std::u16string text = isSigned ? kv::text::formatInt(static_cast<int>(value)) : kv::text::formatUInt(value);
  return SetDlgItemTextW(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  std::u16string text = windowText(GetDlgItem(dialog, id));
  size_t end = 0;
  bool overflow = false;
  long long value =
      isSigned ? kv::text::parseInt32(text, &end, 10, &overflow) : kv::text::parseUInt32(text, &end, 10, &overflow);
  // The whole text must be consumed: for "12a" end is 2 rather than 3, so translated is FALSE and
  // 0 is returned. A missing item gives empty text and fails the same way.
  const bool ok = !text.empty() && end == text.size() && !overflow;
  if (translated) *translated = ok ? TRUE : FALSE;
  return ok ? static_cast<UINT>(value) : 0;
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND item = GetDlgItem(dialog, id);
  return item ? SendMessageW(item, msg, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  // TRUE only when the item exists and BM_SETCHECK answers 0.
  return SendDlgItemMessageW(dialog, id, BM_SETCHECK, check, 0) == 0 && GetDlgItem(dialog, id) ? TRUE : FALSE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
  // A missing item answers 0, the same as unchecked.
  return static_cast<UINT>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  // Ids that have no item are skipped, and a check value outside the range unchecks them all.
  for (int id = first; id <= last; ++id)
    SendDlgItemMessageW(dialog, id, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

BOOL MessageBeep(UINT) {
  if (!kv::ui::headless()) QApplication::beep();
  return TRUE;
}

namespace kv::ui {

std::u16string windowText(HWND hwnd) {
  if (!hwnd) return {};
  int length = GetWindowTextLengthW(hwnd);
  // Leaves one extra slot for the terminator.
  std::u16string text(static_cast<size_t>(std::max(length, 0)) + 1, u'\0');
  int got = GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  // Trims to the number of characters actually copied, which may be shorter than the length
  // reported.
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

}  // namespace kv::ui
