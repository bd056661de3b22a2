// CTooltip: one control's tooltip window of the common controls' kind in
// place of the forms runtime's plain one: balloon or rectangle, a title and
// icon, chosen colours, delays, and "|" as a line break. A tool is a windowed
// control (its whole client area) or a rectangle of a container (AddLabel).
// The object ends its tooltip when it ends.
#pragma once

#include <string>

#include "platform/ui/forms/control.h"
#include "platform/ui/forms/form.h"
#include "platform/ui/services/tooltip.h"

class CTooltip {
 public:
  CTooltip() = default;
  ~CTooltip() { Remove(); }
  CTooltip(const CTooltip&) = delete;
  CTooltip& operator=(const CTooltip&) = delete;

  void Remove();
  void setFormX(kv::ui::forms::Form* form) { form_ = form; }
  HWND Create(kv::ui::forms::Control& CtrlX, const std::u16string& SzToolTip, LONG Style, bool Centered, LONG Icon,
              const std::u16string& Title, LONG ForeColor, LONG BackColor, LONG HoverTime, LONG PopupTime);
  HWND AddLabel(kv::ui::forms::Control& CtrlX, HWND hWndP, short CurX, short CurY, short CurW, short CurH,
                HWND hParentWnd, const std::u16string& SzToolTip, LONG Style, bool Centered, LONG Icon,
                const std::u16string& Title, LONG ForeColor, LONG BackColor, LONG HoverTime, LONG PopupTime);
  HWND CreateEx(kv::ui::forms::Control& CtrlX, short CurX, short CurY, short CurW, short CurH, HWND hWnd,
                const std::u16string& SzToolTip, LONG Style, bool Centered, LONG Icon, const std::u16string& Title,
                LONG ForeColor, LONG BackColor, LONG HoverTime, LONG PopupTime);

  COLORREF BackCol() const { return backCol_; }
  COLORREF ForeCol() const { return foreCol_; }
  bool Centered() const { return (flags_ & TTF_CENTERTIP) != 0; }
  const std::u16string& ToolTip() const { return text_; }
  const std::u16string& Title() const { return title_; }
  LONG Icon() const { return icon_; }
  LONG Style() const { return style_; }
  const std::u16string& InitialText() const { return initialText_; }
  const std::u16string& InitialTitle() const { return initialTitle_; }
  LONG HoverTime() const { return hoverTime_; }
  void setHoverTime(LONG ms);
  LONG PopupTime() const { return popupTime_; }
  void setPopupTime(LONG ms);
  HWND window() const { return window_; }
  const RECT& toolRect() const { return rect_; }

  // The tool text of a tooltip text: "|" becomes CR LF, and without a title
  // every CR LF then becomes one blank.
  static std::u16string toolText(const std::u16string& text, bool hasTitle);

 private:
  kv::ui::forms::Form* form_ = nullptr;
  kv::ui::forms::Control* control_ = nullptr;
  HWND window_ = nullptr;
  HWND labelContainer_ = nullptr;
  UINT flags_ = 0;
  RECT rect_{};
  std::u16string text_, title_, initialText_, initialTitle_;
  LONG style_ = -1, icon_ = 0, hoverTime_ = -1, popupTime_ = -1;
  COLORREF foreCol_ = 0, backCol_ = 0;
};
