/*
 * Builds one tooltip window per CTooltip object for a form control, and replaces it on each new
 * call. Create, which needs an owner form first, and AddLabel both lead into CreateEx. CreateEx
 * first calls Remove on any earlier window, records the control and gives it the raw text, and
 * checks the style and icon. It then works out the tool rectangle, the text and the colours,
 * creates the window and sets it up through tooltip messages. Remove destroys the window and gives
 * the control back its last converted text, and the hover and popup setters keep their value and
 * forward it while a window exists.
 */
#include "mainprog/kit/tooltip.h"

#include "platform/ui/core/window_api.h"
#include "platform/ui/gdi/gdi.h"

namespace {

// The only styles accepted are 0, 1, 64 and 65, that is 64, the balloon bit, with or without 1.
bool validStyle(LONG style) { return style == 0 || style == 1 || style == 64 || style == 65; }
// The same 0 to 3 range as the icon values sent with TTM_SETTITLEW.
bool validIcon(LONG icon) { return icon >= 0 && icon <= 3; }

// A negative colour is a system colour: its index is the value without the
// top bit.
COLORREF rgbOf(LONG color) {
  // The cast through DWORD clears the top bit without sign trouble: 0x8000000F becomes index 15.
  if (color < 0) return GetSysColor(static_cast<int>(static_cast<DWORD>(color) & 0x7FFFFFFF));
  return static_cast<COLORREF>(color);
}

}  // namespace

// Two passes: every '|' first becomes CRLF. With no title, each CRLF pair then collapses into one
// space, so line breaks already in the input are flattened too.
std::u16string CTooltip::toolText(const std::u16string& text, bool hasTitle) {
  std::u16string out;
  for (char16_t c : text) {
    if (c == u'|')
      out += u"\r\n";
    else
      out += c;
  }
  if (hasTitle) return out;
  std::u16string flat;
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == u'\r' && i + 1 < out.size() && out[i + 1] == u'\n') {
      flat += u' ';
      ++i;
    } else {
      flat += out[i];
    }
  }
  return flat;
}

void CTooltip::Remove() {
  // A window already destroyed elsewhere is not destroyed again, but the handle is still cleared.
  if (window_) {
    if (IsWindow(window_)) DestroyWindow(window_);
    window_ = nullptr;
    if (control_) control_->setToolTipText(text_);
  }
  // The style is reset even when there was no window.
  style_ = -1;
}

HWND CTooltip::Create(kv::ui::forms::Control& CtrlX, const std::u16string& SzToolTip, LONG Style, bool Centered,
                      LONG Icon, const std::u16string& Title, LONG ForeColor, LONG BackColor, LONG HoverTime,
                      LONG PopupTime) {
  // Without an owner form the call returns early, before the control's tooltip text is touched.
  if (!form_) return nullptr;
  // With -1 geometry and the control's own window, the rectangle is that window's client area.
  return CreateEx(CtrlX, -1, -1, -1, -1, CtrlX.hWnd(), SzToolTip, Style, Centered, Icon, Title, ForeColor, BackColor,
                  HoverTime, PopupTime);
}

HWND CTooltip::AddLabel(kv::ui::forms::Control& CtrlX, HWND hWndP, short CurX, short CurY, short CurW, short CurH, HWND,
                        const std::u16string& SzToolTip, LONG Style, bool Centered, LONG Icon,
                        const std::u16string& Title, LONG ForeColor, LONG BackColor, LONG HoverTime, LONG PopupTime) {
  // Recording the container makes CreateEx use the given x, y, width and height for it.
  labelContainer_ = hWndP;
  return CreateEx(CtrlX, CurX, CurY, CurW, CurH, hWndP, SzToolTip, Style, Centered, Icon, Title, ForeColor, BackColor,
                  HoverTime, PopupTime);
}

HWND CTooltip::CreateEx(kv::ui::forms::Control& CtrlX, short CurX, short CurY, short CurW, short CurH, HWND hWnd,
                        const std::u16string& SzToolTip, LONG Style, bool Centered, LONG Icon,
                        const std::u16string& Title, LONG ForeColor, LONG BackColor, LONG HoverTime, LONG PopupTime) {
  // Any earlier window goes first, so even a refused call leaves no tooltip behind.
  Remove();
  control_ = &CtrlX;
  // The control takes the raw text before validation, so a refused style or icon still changes
  // that text.
  CtrlX.setToolTipText(SzToolTip);
  if (!validStyle(Style) || !validIcon(Icon)) return nullptr;
  flags_ = TTF_SUBCLASS | (Centered ? TTF_CENTERTIP : 0);
  if (hWnd && hWnd == labelContainer_)
    rect_ = RECT{CurX, CurY, CurX + CurW, CurY + CurH};
  else
    GetClientRect(hWnd, &rect_);
  title_ = Title;
  // The first title and text are kept only once they are non-empty, and later calls never replace
  // them.
  if (initialTitle_.empty()) initialTitle_ = Title;
  text_ = toolText(SzToolTip, !Title.empty());
  if (initialText_.empty()) initialText_ = text_;
  COLORREF fore = rgbOf(ForeColor), back = rgbOf(BackColor);
  // Equal colours would make the text unreadable, so both switch to the system's button text on
  // tooltip background.
  if (fore == back) {
    fore = GetSysColor(COLOR_BTNTEXT);
    back = GetSysColor(COLOR_INFOBK);
  }
  icon_ = Icon;
  style_ = Style;
  foreCol_ = fore;
  backCol_ = back;
  hoverTime_ = HoverTime;
  popupTime_ = PopupTime;
  // TTS_NOPREFIX keeps '&' in the text shown instead of treating it as an access-key marker.
  window_ = CreateWindowExW(0, u"Tooltips_Class32", nullptr, static_cast<DWORD>(Style) | TTS_NOPREFIX, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hWnd, nullptr, nullptr, nullptr);
  if (!window_) return nullptr;
  // Makes the tooltip topmost without moving, resizing or activating it.
  SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  TOOLINFOW tool{};
  tool.cbSize = 44;
  tool.uFlags = flags_;
  tool.hwnd = hWnd;
  tool.uId = 0;
  tool.rect = rect_;
  tool.lpszText = text_.data();
  SendMessageW(window_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // The icon index travels in wParam, and the title string in lParam.
  SendMessageW(window_, TTM_SETTITLEW, static_cast<WPARAM>(Icon), reinterpret_cast<LPARAM>(title_.c_str()));
  SendMessageW(window_, TTM_SETTIPTEXTCOLOR, fore, 0);
  SendMessageW(window_, TTM_SETTIPBKCOLOR, back, 0);
  // The hover and popup times are sent as given, including -1.
  SendMessageW(window_, TTM_SETDELAYTIME, TTDT_INITIAL, static_cast<LPARAM>(HoverTime));
  SendMessageW(window_, TTM_SETDELAYTIME, TTDT_AUTOPOP, static_cast<LPARAM>(PopupTime));
  return window_;
}

void CTooltip::setHoverTime(LONG ms) {
  hoverTime_ = ms;
  if (window_) SendMessageW(window_, TTM_SETDELAYTIME, TTDT_INITIAL, static_cast<LPARAM>(ms));
}

void CTooltip::setPopupTime(LONG ms) {
  popupTime_ = ms;
  if (window_) SendMessageW(window_, TTM_SETDELAYTIME, TTDT_AUTOPOP, static_cast<LPARAM>(ms));
}
