// System colours: the classic scheme, fixed, so drawings do not depend on
// the desktop's theme.
#include <iterator>

#include "platform/com/hresult.h"
#include "platform/ui/gdi/gdi.h"

namespace {

constexpr COLORREF kScheme[] = {
    RGB(212, 208, 200),  // COLOR_SCROLLBAR
    RGB(58, 110, 165),   // COLOR_BACKGROUND
    RGB(10, 36, 106),    // COLOR_ACTIVECAPTION
    RGB(128, 128, 128),  // COLOR_INACTIVECAPTION
    RGB(212, 208, 200),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(212, 208, 200),  // COLOR_ACTIVEBORDER
    RGB(212, 208, 200),  // COLOR_INACTIVEBORDER
    RGB(128, 128, 128),  // COLOR_APPWORKSPACE
    RGB(10, 36, 106),    // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(212, 208, 200),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(212, 208, 200),  // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(64, 64, 64),     // COLOR_3DDKSHADOW
    RGB(212, 208, 200),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(181, 181, 181),  // (25, unused)
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(166, 202, 240),  // COLOR_GRADIENTACTIVECAPTION
    RGB(192, 192, 192),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(10, 36, 106),    // COLOR_MENUHILIGHT
    RGB(212, 208, 200),  // COLOR_MENUBAR
};

}  // namespace

DWORD GetSysColor(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kScheme))) return 0;
  return kScheme[index];
}

HRESULT OleTranslateColor(OLE_COLOR color, void*, COLORREF* out) {
  COLORREF result;
  switch (color >> 24) {
    case 0x00:
    case 0x02:  // palette-relative RGB
      result = color & 0xFFFFFF;
      break;
    case 0x80: {
      const DWORD index = color & 0xFFFF;
      if (index >= std::size(kScheme)) return E_INVALIDARG;
      result = kScheme[index];
      break;
    }
    default:
      return E_INVALIDARG;
  }
  if (out) *out = result;
  return S_OK;
}

namespace kv::ui {

COLORREF translateColor(LONG color) {
  if (color >= 0) return static_cast<COLORREF>(color);
  return GetSysColor(color & 0xFF);
}

}  // namespace kv::ui
