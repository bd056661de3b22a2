/*
 * Shared helpers for the control classes. They register every class in one call, recognise Button
 * windows, send WM_COMMAND and WM_NOTIFY to a control's parent, ask the parent for colours through
 * a temporary memory DC, and copy text into caller buffers with truncation.
 */
#include <algorithm>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/text.h"

namespace kv::ui {

void registerControlClasses() {
  registerStaticClass();
  registerButtonClass();
  registerEditClass();
  registerComboBoxClass();
  registerListBoxClass();
  registerListViewClass();
  registerTrackbarClass();
  registerProgressClass();
  registerStatusBarClass();
  registerTooltipClass();
}

bool isButtonClass(HWND hwnd) {
  WCHAR name[32];
  return GetClassNameW(hwnd, name, 32) && kv::text::equalsNoCase(name, WC_BUTTON);
}

void notifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  if (!parent) return;
  // The id is cut to 16 bits to fill MAKEWPARAM's low word, with the code in the high word.
  SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetWindowLongPtrW(control, GWLP_ID)), code),
               reinterpret_cast<LPARAM>(control));
}

LRESULT notifyParent(HWND control, NMHDR& header, UINT code) {
  HWND parent = GetParent(control);
  if (!parent) return 0;
  header.hwndFrom = control;
  header.idFrom = static_cast<UINT_PTR>(GetWindowLongPtrW(control, GWLP_ID));
  header.code = code;
  return SendMessageW(parent, WM_NOTIFY, header.idFrom, reinterpret_cast<LPARAM>(&header));
}

ControlColors askColors(HWND control, UINT msg) {
  ControlColors colors;
  HWND parent = GetParent(control);
  // The parent may set the text colour on this DC, which is read back below. The DC is deleted
  // before returning, and the parent's brush is not freed here.
  HDC dc = CreateCompatibleDC(nullptr);
  // The defaults the parent may change.
  const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  HBRUSH brush = GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
  if (parent) {
    // A parent that answers 0 leaves the default brush, as the dialog
    // manager does.
    auto answer = reinterpret_cast<HBRUSH>(
        SendMessageW(parent, msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    if (answer) brush = answer;
  }
  colors.text = QColor::fromRgb(toQRgb(GetTextColor(dc)));
  colors.back = qbrushOf(brush);
  DeleteDC(dc);
  return colors;
}

LRESULT copyOut(const std::u16string& text, LPWSTR buffer, size_t size) {
  if (!buffer || size == 0) return 0;
  // One unit is kept for the terminator: "hello" in a 4-unit buffer copies "hel" and returns 3. A
  // null or zero-size buffer gets nothing and returns 0.
  size_t n = std::min(text.size(), size - 1);
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<LRESULT>(n);
}

}  // namespace kv::ui
