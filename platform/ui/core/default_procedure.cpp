/*
 * Gives hosted windows their default reaction to messages. The window's class behaviour answers
 * first. The switch then covers painting, erasing, control colours, system commands, dialog close
 * and keys, the default button, fonts, icons and forwarding to the parent. The result comes back
 * through `handled`: false, for unhosted windows and unclaimed messages, leaves the message to the
 * caller's own default.
 */
#include "platform/ui/core/default_procedure.h"

#include <QIcon>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/input_route.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/message_box.h"

namespace kv::ui {
namespace {

bool isInput(UINT msg) {
  return (msg >= WM_KEYDOWN && msg <= WM_SYSCHAR) || (msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL) ||
         msg == WM_DROPFILES;
}

// A brush value of 1 to 32 is a system colour index plus one, as in Win32 class registration: 6
// yields GetSysColorBrush(5). Other values pass through as handles.
HBRUSH classBrush(HBRUSH brush) {
  auto value = reinterpret_cast<std::uintptr_t>(brush);
  if (value > 0 && value <= 32) return GetSysColorBrush(static_cast<int>(value) - 1);
  return brush;
}

bool isChild(HWND hwnd) { return (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) != 0; }

LRESULT controlColor(HDC dc, bool window) {
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

}  // namespace

// Example: an answer of MAKELONG(1001, DC_HASDEFID) gives 1001. The 0 that DM_GETDEFID below
// returns when there is no default button gives IDOK.
int defaultButtonId(HWND dialog) {
  LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  return HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(def)) : IDOK;
}

LRESULT defaultProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  auto host = hostOf(hwnd);
  if (!host) {
    handled = false;
    return 0;
  }
  if (host->behaviour) {
    LRESULT r = host->behaviour->handle(hwnd, msg, wParam, lParam, handled);
    if (handled) return r;
  }
  // Assumed handled from here; cases that break out of the switch fall to the end and clear it
  // again.
  handled = true;
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      // A dialog asks itself through WM_CTLCOLORDLG so the program can supply the brush.
      // Unanswered, that message comes back here and yields the button-face brush. A null brush
      // leaves the background unerased.
      HBRUSH brush =
          host->dialog
              ? reinterpret_cast<HBRUSH>(SendMessageW(hwnd, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(hwnd)))
              : classBrush(host->classBrush);
      if (!brush) return 0;
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
      return controlColor(reinterpret_cast<HDC>(wParam), false);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return controlColor(reinterpret_cast<HDC>(wParam), true);
    case WM_SYSCOMMAND:
      // The low four bits are masked off before matching; commands other than these four are
      // swallowed with 0.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          SendMessageW(hwnd, WM_CLOSE, 0, 0);
          break;
        case SC_MINIMIZE:
          ShowWindow(hwnd, SW_MINIMIZE);
          break;
        case SC_MAXIMIZE:
          ShowWindow(hwnd, SW_MAXIMIZE);
          break;
        case SC_RESTORE:
          ShowWindow(hwnd, SW_RESTORE);
          break;
      }
      return 0;
    case WM_CLOSE:
      if (host->dialog) {
        // The dialog manager turns a close into Cancel.
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
      }
      handled = false;
      return 0;
    case DM_GETDEFID:
      if (!host->dialog) break;
      for (HWND child : childWindows(hwnd))
        if ((GetWindowLongPtrW(child, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON && isButtonClass(child))
          return MAKELONG(static_cast<WORD>(GetDlgCtrlID(child)), DC_HASDEFID);
      return 0;
    case WM_SETFONT:
      host->font = reinterpret_cast<HFONT>(wParam);
      if (host->widget) host->widget->setFont(fontOf(host->font));
      if (lParam) host->invalidate(true);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(host->font);
    case WM_SETICON: {
      // ICON_BIG fills slot 1 and any other value fills slot 0. The old handle is returned, not
      // destroyed.
      const int slot = wParam == ICON_BIG ? 1 : 0;
      HICON previous = host->icons[slot];
      host->icons[slot] = reinterpret_cast<HICON>(lParam);
      if (host->widget && host->widget->isWindow())
        host->widget->setWindowIcon(iconOf(reinterpret_cast<HICON>(lParam)));
      return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
      return reinterpret_cast<LRESULT>(host->icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_SETCURSOR:
      // A child lets its parent pick the cursor first; a nonzero answer from the parent ends the
      // search.
      if (isChild(hwnd))
        if (HWND parent = GetParent(hwnd); parent && SendMessageW(parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      return FALSE;
    case WM_MOUSEACTIVATE:
      return MA_ACTIVATE;
    case WM_CONTEXTMENU:
      if (isChild(hwnd))
        if (HWND parent = GetParent(hwnd)) SendMessageW(parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_CHAR:
      // 0x1B is Escape. The click goes out as WM_COMMAND with BN_CLICKED and the button's handle,
      // which is null when the dialog has no such item.
      if (host->dialog && (wParam == '\r' || wParam == 0x1B)) {
        const int id = wParam == '\r' ? defaultButtonId(hwnd) : IDCANCEL;
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(hwnd, id)));
        return 0;
      }
      runInputFallback(hwnd, msg);
      return 0;
    default:
      if (isInput(msg)) {
        runInputFallback(hwnd, msg);
        return 0;
      }
      break;
  }
  handled = false;
  return 0;
}

}  // namespace kv::ui
