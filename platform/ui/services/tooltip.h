// Tooltip windows of the common controls' kind (class "tooltips_class32"),
// drawn by a tip widget of our own: Qt's QToolTip is one tip for the whole
// program, while a program here keeps one tooltip window per control, each
// with its own balloon shape, title, icon, colours and delays. A tool is a
// window (TTF_IDISHWND: its whole client area) or a rectangle of a window;
// the tooltip watches the mouse over its tools itself (as TTF_SUBCLASS
// does), shows the tip after the initial delay and hides it after the
// automatic-pop time, on a click, or when the mouse leaves.
#pragma once

#include <string>

#include "platform/ui/core/ui_messages.h"

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;
constexpr DWORD TTS_BALLOON = 0x40;

constexpr UINT TTF_IDISHWND = 0x0001;
constexpr UINT TTF_CENTERTIP = 0x0002;
constexpr UINT TTF_SUBCLASS = 0x0010;

constexpr WPARAM TTDT_AUTOMATIC = 0;
constexpr WPARAM TTDT_RESHOW = 1;
constexpr WPARAM TTDT_AUTOPOP = 2;
constexpr WPARAM TTDT_INITIAL = 3;

constexpr WPARAM TTI_NONE = 0;
constexpr WPARAM TTI_INFO = 1;
constexpr WPARAM TTI_WARNING = 2;
constexpr WPARAM TTI_ERROR = 3;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_SETDELAYTIME = WM_USER + 3;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;
constexpr UINT TTM_GETTOOLCOUNT = WM_USER + 13;
constexpr UINT TTM_SETTIPBKCOLOR = WM_USER + 19;
constexpr UINT TTM_SETTIPTEXTCOLOR = WM_USER + 20;
constexpr UINT TTM_GETDELAYTIME = WM_USER + 21;
constexpr UINT TTM_GETTIPBKCOLOR = WM_USER + 22;
constexpr UINT TTM_GETTIPTEXTCOLOR = WM_USER + 23;
constexpr UINT TTM_SETMAXTIPWIDTH = WM_USER + 24;
constexpr UINT TTM_POP = WM_USER + 28;
constexpr UINT TTM_SETTITLEW = WM_USER + 33;
constexpr UINT TTM_ADDTOOLW = WM_USER + 50;
constexpr UINT TTM_DELTOOLW = WM_USER + 51;
constexpr UINT TTM_NEWTOOLRECTW = WM_USER + 52;
constexpr UINT TTM_GETTEXTW = WM_USER + 56;
constexpr UINT TTM_UPDATETIPTEXTW = WM_USER + 57;

// uId is the tool window itself with TTF_IDISHWND, else a number of the
// program's choosing within hwnd.
struct TOOLINFOW {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPWSTR lpszText;
  LPARAM lParam;
};

namespace kv::ui {

// What a tooltip window shows now (for tests and for the forms runtime).
struct TipState {
  bool visible = false;
  bool balloon = false;
  std::u16string title;
  std::u16string text;  // the current tool's text, line breaks as given
  int icon = 0;
  COLORREF textColor = 0;
  COLORREF backColor = 0;
  int initialDelay = 0;
  int autoPopDelay = 0;
  int toolCount = 0;
  RECT shownAt{};  // screen rectangle of the tip while visible
};
TipState tooltipState(HWND tooltip);

}  // namespace kv::ui
