// CmdX: the main program's command button: a two-colour gradient (inverted
// while pressed), a caption and a picture each placed by a nine-way code
// plus offsets, a thin drawn 3-D border (raised while the cursor is over the
// button, sunken while pressed), hover colour and boldness, frame styles,
// MouseEnter/MouseExit from its own cursor tracking and a tooltip of its own.
//
// CmdXModel holds the layout arithmetic, the gradient rows and the
// hover/press state machine; it drives the drawing and raises the events
// through the CmdXView it is given, so all of it tests without a window.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/forms/user_control.h"

namespace kvkit {

struct PointF {
  float x = 0, y = 0;
};

// Caption and picture origins of a layout (alignment codes 0..8: left, centre,
// right by three; top, middle, bottom within each). A code outside 0..8 is
// taken as 0 (top left) and its offsets are added once.
struct CmdXLayout {
  PointF caption, picture;
};
CmdXLayout layoutCmdX(float width, float height, float captionWidth, float captionHeight, int captionAlignment,
                      int captionX, int captionY, float pictureWidth, float pictureHeight, int pictureAlignment,
                      int pictureX, int pictureY);

// The colour of each gradient line (RGB), from the first line to the last:
// for i = 0 up to D (the client height, or width for orientation 1) rounded
// half to even, each channel `from + (to - from) * i / D` rounded half to
// even; so the first line is the from colour and the last the to colour.
// Empty for orientations other than 0 and 1 or when D is 0.
std::vector<COLORREF> gradientRows(COLORREF from, COLORREF to, float length);

// The border colours of a state (0 flat, 1 raised, 2 sunken, others black).
struct BorderColors {
  COLORREF topLeft, bottomRight;
};
BorderColors borderColors(int state, bool alwaysShowBorder, COLORREF backColor);

enum class CmdXEvent { Click, DblClick, MouseEnter, MouseExit, MouseDown, MouseMove, MouseUp };

// What the model asks of its control.
class CmdXView {
 public:
  virtual ~CmdXView() = default;
  virtual void raise(CmdXEvent event) = 0;
  // Lays out and redraws with the hover colour and boldness (the pressed and
  // released drawings) or the normal ones.
  virtual void drawLook(int offset, bool inverted, bool hoverLook) = 0;
  virtual void drawBorder(int state) = 0;
  virtual void createToolTip() = 0;
  virtual void destroyToolTip() = 0;
  virtual void capture() = 0;
  virtual void releaseCapture() = 0;
};

class CmdXModel {
 public:
  explicit CmdXModel(CmdXView& view) : view_(view) {}

  bool UseHoverProperties = true;
  bool UseGradientFill = true;
  bool GradientInverseOnPress = true;
  bool DontReleaseCapture = false;
  bool hasToolTip = false;

  bool hovered() const { return hover_; }
  bool pressed() const { return press_; }
  int lastOffset() const { return lastOffset_; }

  // Mouse input; `over` says whether the cursor is over the button (the
  // view's test of the rectangle and of the window under the cursor).
  void mouseDown(short button);
  void mouseMove(bool over);
  void mouseUp(short button);
  void dblClick() { view_.raise(CmdXEvent::DblClick); }
  // Value = True.
  void click() { view_.raise(CmdXEvent::Click); }
  void gotFocus();
  void lostFocus();
  void setLastOffset(int offset) { lastOffset_ = offset; }

 private:
  CmdXView& view_;
  bool hover_ = false;
  bool press_ = false;
  bool mouseDown_ = false;
  int lastOffset_ = 0;
};

}  // namespace kvkit

class CmdX : public kv::ui::forms::UserControl, private kvkit::CmdXView {
 public:
  CmdX(kv::ui::forms::Container& container, std::u16string name,
       std::optional<kv::ui::forms::PropertyBag> saved = std::nullopt);
  ~CmdX() override;

  kv::ui::forms::Event<> Click{*this};
  kv::ui::forms::Event<> DblClick{*this};
  kv::ui::forms::Event<> MouseEnter{*this};
  kv::ui::forms::Event<> MouseExit{*this};
  kv::ui::forms::Event<short, short, float, float> MouseDown{*this};
  kv::ui::forms::Event<short, short, float, float> MouseMove{*this};
  kv::ui::forms::Event<short, short, float, float> MouseUp{*this};
  kv::ui::forms::Event<short, short> KeyDown{*this};

  // --- Properties ---
  const std::u16string& Caption() const { return caption_; }
  void setCaption(std::u16string caption);
  int Border3DStyle() const { return border3DStyle_; }
  void setBorder3DStyle(int style);
  LONG GradientFromColor() const { return gradientFrom_; }
  void setGradientFromColor(LONG color);
  LONG GradientToColor() const { return gradientTo_; }
  void setGradientToColor(LONG color);
  int GradientOrientation() const { return orientation_; }
  void setGradientOrientation(int orientation);
  bool UseGradientFill() const { return model_.UseGradientFill; }
  void setUseGradientFill(bool on);
  void setGradientInverseOnPress(bool on);
  void setDontReleaseCapture(bool on) { model_.DontReleaseCapture = on; }
  bool AlwaysShowBorder() const { return alwaysShowBorder_; }
  void setAlwaysShowBorder(bool on);
  void setCaptionAlignment(int code);
  void setCaptionOffsets(int x, int y);
  void setPicture(const kv::ui::forms::Picture& picture);
  void setPictureAlignment(int code);
  void setFontColorOnHover(LONG color) { hoverColor_ = color; }
  void setFontBoldOnHover(bool on) { boldOnHover_ = on; }
  void setUseHoverProperties(bool on) { model_.UseHoverProperties = on; }
  void setForeColor(LONG color);
  void setBackColor(LONG color);
  void setFont(const kv::ui::forms::StdFont& font);
  const std::u16string& ToolTip() const { return toolTip_; }
  void setToolTip(std::u16string text);
  void setToolTipTitle(std::u16string title) { toolTipTitle_ = std::move(title); }
  void setToolTipStyle(int style) { toolTipStyle_ = style; }
  void setToolTipIcon(int icon) { toolTipIcon_ = icon; }
  void setToolTipCentered(bool on) { toolTipCentered_ = on; }
  // Value = True raises Click, even on a disabled button.
  void setValue(bool value);

  const kvkit::CmdXLayout& layout() const { return layout_; }
  int lastBorderState() const { return lastBorder_; }
  HWND toolTipWindow() const { return tooltip_; }
  kvkit::CmdXModel& model() { return model_; }

  void ComputeLayout();
  void Redraw(int offset, bool inverted);
  void DrawBorder(int state);

 protected:
  void OnInitProperties() override;
  void OnReadProperties(kv::ui::forms::PropertyBag& bag) override;
  void OnWriteProperties(kv::ui::forms::PropertyBag& bag) override;
  void OnResize() override;
  void OnTerminate() override;
  void OnMouseDown(short button, short shift, float x, float y) override;
  void OnMouseMove(short button, short shift, float x, float y) override;
  void OnMouseUp(short button, short shift, float x, float y) override;
  void OnDblClick() override { model_.dblClick(); }
  void OnKeyDown(short& keyCode, short shift) override { KeyDown(keyCode, shift); }
  void OnEnterFocus() override { model_.gotFocus(); }
  void OnExitFocus() override { model_.lostFocus(); }

 private:
  void raise(kvkit::CmdXEvent event) override;
  void drawLook(int offset, bool inverted, bool hoverLook) override;
  void drawBorder(int state) override { DrawBorder(state); }
  void createToolTip() override;
  void destroyToolTip() override;
  void capture() override;
  void releaseCapture() override;
  void ApplyBorder3DStyle();
  void FillGradient(bool inverted);
  bool overButton(float x, float y) const;

  kvkit::CmdXModel model_{*this};
  std::u16string caption_;
  int border3DStyle_ = 0;
  LONG gradientFrom_ = static_cast<LONG>(0x80000014);
  LONG gradientTo_ = static_cast<LONG>(0x80000010);
  int orientation_ = 0;
  bool alwaysShowBorder_ = false;
  int captionAlignment_ = 4, pictureAlignment_ = 1;
  int captionX_ = 0, captionY_ = 0, pictureX_ = 0, pictureY_ = 0;
  kv::ui::forms::Picture picture_;
  LONG hoverColor_ = 0xFF0000;
  bool boldOnHover_ = false;
  std::u16string toolTip_, toolTipTitle_;
  LONG toolTipBack_ = static_cast<LONG>(0x80000018), toolTipFore_ = static_cast<LONG>(0x80000017);
  int toolTipIcon_ = 0, toolTipStyle_ = 0;
  bool toolTipCentered_ = false;
  HWND tooltip_ = nullptr;
  kvkit::CmdXLayout layout_;
  int lastBorder_ = 0;
  // The last mouse event's arguments, handed to the host's events.
  short button_ = 0, shift_ = 0;
  float x_ = 0, y_ = 0;
};
