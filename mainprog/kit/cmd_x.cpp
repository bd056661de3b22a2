/*
 * Implements the gradient command button. Free functions compute the caption and picture origins,
 * the gradient line colours and the border colours, and CmdXModel turns mouse and focus input into
 * drawing and event requests. CmdX stores each mouse event's arguments and then hands the event to
 * the model. The model calls back through CmdXView into drawLook, DrawBorder, the tooltip and
 * capture methods, and raise, which fires the host events with those stored arguments. Drawing
 * goes to a persistent surface in a fixed order: ComputeLayout fills layout_, then Redraw clears
 * the surface and paints gradient, picture and caption. DrawBorder paints the edge last, so after
 * a Redraw the border is there only where a caller or AlwaysShowBorder draws it again.
 */
#include "mainprog/kit/cmd_x.h"

#include <cmath>

#include "mainprog/kit/slider_ex.h"
#include "platform/com/hresult.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/services/input.h"
#include "platform/ui/services/tooltip.h"

namespace kvkit {

namespace {

// Horizontal and vertical thirds of an alignment code.
struct Place {
  int horizontal, vertical;  // 0 left/top, 1 centre/middle, 2 right/bottom
};
// Splits a code into thirds: code 5 gives horizontal 5 / 3 = 1 (centre) and vertical 5 % 3 = 2
// (bottom); negative codes and codes above 8 fall back to top left, and layoutCmdX still adds
// their offsets.
Place placeOf(int code) {
  if (code < 0 || code > 8) return {0, 0};
  return {code / 3, code % 3};
}

}  // namespace

// Caption and picture are placed the same way, except that a right-aligned caption sits 2 pixels
// in from the right edge and a right-aligned picture 1; left and top keep a 1-pixel margin.
// Example: a 100 by 30 client, a 40 by 13 caption, code 4 and no offsets give x = (100 - 40) / 2 =
// 30 and y = floor((30 - 13) / 2) = floor(8.5) = 8.
CmdXLayout layoutCmdX(float width, float height, float captionWidth, float captionHeight, int captionAlignment,
                      int captionX, int captionY, float pictureWidth, float pictureHeight, int pictureAlignment,
                      int pictureX, int pictureY) {
  CmdXLayout out;
  const Place c = placeOf(captionAlignment);
  float x = c.horizontal == 0 ? 1.0f : c.horizontal == 1 ? (width - captionWidth) / 2 : width - captionWidth - 2;
  float y = c.vertical == 0 ? 1.0f : c.vertical == 1 ? (height - captionHeight) / 2 : height - captionHeight - 1;
  // Offsets are added before flooring, so a fractional centre is cut down only once.
  out.caption = {std::floor(x + captionX), std::floor(y + captionY)};
  const Place p = placeOf(pictureAlignment);
  x = p.horizontal == 0 ? 1.0f : p.horizontal == 1 ? (width - pictureWidth) / 2 : width - pictureWidth - 1;
  y = p.vertical == 0 ? 1.0f : p.vertical == 1 ? (height - pictureHeight) / 2 : height - pictureHeight - 1;
  out.picture = {std::floor(x + pictureX), std::floor(y + pictureY)};
  return out;
}

// Lines run from 0 to D inclusive, so D + 1 colours come back. Example: red from 0 to 255 over
// length 2 gives 0, then 127.5 rounded half to even to 128, then 255.
std::vector<COLORREF> gradientRows(COLORREF from, COLORREF to, float length) {
  std::vector<COLORREF> rows;
  // The negated comparison also returns empty for a NaN length.
  if (!(length > 0)) return rows;
  const int last = roundHalfEven(length);
  auto channel = [&](int shift, int i) {
    // COLORREF keeps red in the low byte, green in bits 8..15 and blue in 16..23; each channel is
    // interpolated on its own and clamped to 0..255 before it is put back.
    const double a = (from >> shift) & 0xFF, b = (to >> shift) & 0xFF;
    return static_cast<COLORREF>(std::clamp(roundHalfEven(a + (b - a) * i / length), 0, 255));
  };
  for (int i = 0; i <= last; ++i) rows.push_back(channel(0, i) | channel(8, i) << 8 | channel(16, i) << 16);
  return rows;
}

// Flat state 0 paints both edges in the back colour, hiding the border, unless alwaysShowBorder
// makes it raised. Raised has white top-left and button shadow bottom-right, sunken swaps them,
// and any other state draws black.
BorderColors borderColors(int state, bool alwaysShowBorder, COLORREF backColor) {
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  switch (state) {
    case 0:
      return alwaysShowBorder ? BorderColors{0xFFFFFF, shadow} : BorderColors{backColor, backColor};
    case 1:
      return {0xFFFFFF, shadow};
    case 2:
      return {shadow, 0xFFFFFF};
    default:
      return {0, 0};
  }
}

// Any button marks the press and takes capture. Only the left button (1) redraws: picture and
// caption shift by one pixel with the hover look, under a sunken border, and the gradient is
// inverted when both gradient flags are on. mouseDown_ tells gotFocus that focus came from this
// press.
void CmdXModel::mouseDown(short button) {
  mouseDown_ = true;
  press_ = true;
  view_.raise(CmdXEvent::MouseDown);
  if (button == 1) {
    view_.drawLook(1, UseGradientFill && GradientInverseOnPress, true);
    view_.drawBorder(2);
  }
  view_.capture();
  hover_ = true;
}

void CmdXModel::mouseMove(bool over) {
  // Capture taken on entering keeps moves outside the window arriving, which is how the exit is
  // seen.
  if (over && !hover_) {
    if (hasToolTip) view_.createToolTip();
    view_.raise(CmdXEvent::MouseEnter);
    view_.capture();
    // lastOffset_ keeps a held press drawn shifted when the cursor comes back over the button.
    if (UseHoverProperties) view_.drawLook(lastOffset_, false, true);
    view_.drawBorder(1);
    hover_ = true;
  } else if (!over && !DontReleaseCapture) {
    view_.raise(CmdXEvent::MouseExit);
    view_.destroyToolTip();
    press_ = false;
    view_.releaseCapture();
    view_.drawLook(0, false, false);
    hover_ = false;
    view_.drawBorder(0);
  }
  // MouseMove comes after any enter or exit events raised for the same move.
  view_.raise(CmdXEvent::MouseMove);
}

void CmdXModel::mouseUp(short button) {
  mouseDown_ = false;
  // Click needs the left button and a press that never left the button.
  if (button == 1 && press_) view_.raise(CmdXEvent::Click);
  press_ = false;
  view_.raise(CmdXEvent::MouseUp);
  // The released look is drawn unshifted, with the hover colours, under a raised border. Capture
  // is taken again so the next move outside is caught as an exit.
  if (button == 1) {
    view_.drawLook(0, false, true);
    view_.drawBorder(1);
  }
  view_.capture();
  hover_ = true;
}

void CmdXModel::gotFocus() {
  // Focus given by a click arrives after mouseDown; the flag is consumed and the border is left as
  // the press drew it.
  if (mouseDown_) {
    mouseDown_ = false;
    return;
  }
  // Raised then flat leaves the flat border, which is drawn raised when AlwaysShowBorder is on.
  view_.drawBorder(1);
  view_.drawBorder(0);
}

// Losing focus redraws the normal, unshifted look and a flat border.
void CmdXModel::lostFocus() {
  view_.drawLook(0, false, false);
  view_.drawBorder(0);
}

}  // namespace kvkit

using kv::ui::forms::PropertyBag;
using kvkit::CmdXEvent;

namespace {
// OLE system colours: the high bit is set and the low byte is a GetSysColor index, resolved to RGB
// by translateColor or OleTranslateColor when drawn.
constexpr LONG kButtonFace = static_cast<LONG>(0x8000000F);
constexpr LONG kButtonText = static_cast<LONG>(0x80000012);
constexpr LONG kHighlight = static_cast<LONG>(0x80000014);
constexpr LONG kShadow = static_cast<LONG>(0x80000010);
constexpr LONG kInfoBack = static_cast<LONG>(0x80000018);
constexpr LONG kInfoText = static_cast<LONG>(0x80000017);
}  // namespace

CmdX::CmdX(kv::ui::forms::Container& container, std::u16string name, std::optional<PropertyBag> saved)
    : UserControl(container, std::move(name), std::move(saved)) {
  // Pixels make ScaleWidth, ScaleHeight and the mouse coordinates agree with the GDI calls below.
  setScaleMode(kv::ui::forms::ScaleMode::Pixels);
  setAutoRedraw(true);  // a persistent surface: repaints need no drawing
}

CmdX::~CmdX() { destroyToolTip(); }

void CmdX::OnInitProperties() {
  // A new control shows its own name as its caption.
  caption_ = Name();
  UserControl::setBackColor(kButtonFace);
  UserControl::setForeColor(kButtonText);
}

void CmdX::OnReadProperties(PropertyBag& bag) {
  // Each default here equals the one passed to WriteProperty in OnWriteProperties, so a value
  // saved at its default reads back the same.
  caption_ = bag.readString(u"Caption", Name());
  captionAlignment_ = bag.readInt(u"CaptionAlignment", 4);
  captionX_ = bag.readInt(u"CaptionXOffset", 0);
  captionY_ = bag.readInt(u"CaptionYOffset", 0);
  model_.UseHoverProperties = bag.readBool(u"UseHoverProperties", true);
  boldOnHover_ = bag.readBool(u"FontBoldOnHover", false);
  hoverColor_ = bag.readInt(u"FontColorOnHover", 0xFF0000);
  UserControl::setBackColor(bag.readInt(u"BackColor", kButtonFace));
  UserControl::setForeColor(bag.readInt(u"ForeColor", kButtonText));
  UserControl::setFont(bag.readFont(u"Font", Font()));
  picture_ = bag.readPicture(u"Picture");
  pictureAlignment_ = bag.readInt(u"PictureAlignment", 1);
  pictureX_ = bag.readInt(u"PictureXOffset", 0);
  pictureY_ = bag.readInt(u"PictureYOffset", 0);
  alwaysShowBorder_ = bag.readBool(u"AlwaysShowBorder", false);
  toolTip_ = bag.readString(u"ToolTip", u"");
  toolTipTitle_ = bag.readString(u"ToolTipTitle", u"");
  toolTipBack_ = bag.readInt(u"ToolTipBackColor", kInfoBack);
  toolTipFore_ = bag.readInt(u"ToolTipForeColor", kInfoText);
  toolTipIcon_ = bag.readInt(u"ToolTipIcon", 0);
  toolTipStyle_ = bag.readInt(u"ToolTipStyle", 0);
  border3DStyle_ = bag.readInt(u"Border3DStyle", 0);
  orientation_ = bag.readInt(u"GradientOrientation", 0);
  model_.UseGradientFill = bag.readBool(u"UseGradientFill", true);
  gradientFrom_ = bag.readInt(u"GradientFromColor", kHighlight);
  gradientTo_ = bag.readInt(u"GradientToColor", kShadow);
  model_.GradientInverseOnPress = bag.readBool(u"GradientInverseOnPress", true);
  setMousePointer(bag.readInt(u"MousePointer", 0));
  Control::setEnabled(bag.readBool(u"Enabled", true));
  // The model keeps its own flag for whether there is tooltip text; setToolTip updates it the same
  // way.
  model_.hasToolTip = !toolTip_.empty();
}

void CmdX::OnWriteProperties(PropertyBag& bag) {
  bag.WriteProperty(u"Caption", caption_, Name());
  bag.WriteProperty(u"CaptionAlignment", int32_t{captionAlignment_}, int32_t{4});
  bag.WriteProperty(u"CaptionXOffset", int32_t{captionX_}, int32_t{0});
  bag.WriteProperty(u"CaptionYOffset", int32_t{captionY_}, int32_t{0});
  bag.WriteProperty(u"UseHoverProperties", model_.UseHoverProperties, true);
  bag.WriteProperty(u"FontBoldOnHover", boldOnHover_, false);
  bag.WriteProperty(u"FontColorOnHover", int32_t{hoverColor_}, int32_t{0xFF0000});
  bag.WriteProperty(u"BackColor", int32_t{BackColor()}, int32_t{kButtonFace});
  bag.WriteProperty(u"ForeColor", int32_t{ForeColor()}, int32_t{kButtonText});
  bag.WriteProperty(u"Font", Font());
  // A picture is stored only when one is set.
  if (picture_) bag.WriteProperty(u"Picture", picture_);
  bag.WriteProperty(u"PictureAlignment", int32_t{pictureAlignment_}, int32_t{1});
  bag.WriteProperty(u"PictureXOffset", int32_t{pictureX_}, int32_t{0});
  bag.WriteProperty(u"PictureYOffset", int32_t{pictureY_}, int32_t{0});
  bag.WriteProperty(u"AlwaysShowBorder", alwaysShowBorder_, false);
  bag.WriteProperty(u"ToolTip", toolTip_, std::u16string());
  bag.WriteProperty(u"ToolTipTitle", toolTipTitle_, std::u16string());
  bag.WriteProperty(u"ToolTipBackColor", int32_t{toolTipBack_}, int32_t{kInfoBack});
  bag.WriteProperty(u"ToolTipForeColor", int32_t{toolTipFore_}, int32_t{kInfoText});
  bag.WriteProperty(u"ToolTipIcon", int32_t{toolTipIcon_}, int32_t{0});
  bag.WriteProperty(u"ToolTipStyle", int32_t{toolTipStyle_}, int32_t{0});
  bag.WriteProperty(u"Border3DStyle", int32_t{border3DStyle_}, int32_t{0});
  bag.WriteProperty(u"GradientOrientation", int32_t{orientation_}, int32_t{0});
  bag.WriteProperty(u"UseGradientFill", model_.UseGradientFill, true);
  bag.WriteProperty(u"GradientFromColor", int32_t{gradientFrom_}, int32_t{kHighlight});
  bag.WriteProperty(u"GradientToColor", int32_t{gradientTo_}, int32_t{kShadow});
  bag.WriteProperty(u"GradientInverseOnPress", model_.GradientInverseOnPress, true);
  bag.WriteProperty(u"MousePointer", int32_t{MousePointer()}, int32_t{0});
  bag.WriteProperty(u"Enabled", Control::Enabled(), true);
}

// --- Setters ---

void CmdX::setCaption(std::u16string caption) {
  caption_ = std::move(caption);
  // The caption's text extent feeds its centring, so the layout is recomputed before the redraw.
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"Caption");
}

void CmdX::setBorder3DStyle(int style) {
  border3DStyle_ = style;
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"Border3DStyle");
}

void CmdX::setGradientFromColor(LONG color) {
  // An unchanged value returns early, skipping the redraw and the change notice.
  if (color == gradientFrom_) return;
  gradientFrom_ = color;
  // Colours move neither caption nor picture, so no layout is needed.
  Redraw(0, false);
  PropertyChanged(u"GradientFromColor");
}

void CmdX::setGradientToColor(LONG color) {
  if (color == gradientTo_) return;
  gradientTo_ = color;
  Redraw(0, false);
  PropertyChanged(u"GradientToColor");
}

void CmdX::setGradientOrientation(int orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"GradientOrientation");
}

void CmdX::setUseGradientFill(bool on) {
  if (on == model_.UseGradientFill) return;
  model_.UseGradientFill = on;
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"UseGradientFill");
}

void CmdX::setGradientInverseOnPress(bool on) {
  model_.GradientInverseOnPress = on;
  Redraw(0, false);
  PropertyChanged(u"GradientInverseOnPress");
}

void CmdX::setAlwaysShowBorder(bool on) {
  alwaysShowBorder_ = on;
  // Only the border is redrawn: state 1 when on, and state 0 (the back colour) when off.
  DrawBorder(on ? 1 : 0);
  PropertyChanged(u"AlwaysShowBorder");
}

void CmdX::setCaptionAlignment(int code) {
  captionAlignment_ = code;
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"CaptionAlignment");
}

void CmdX::setCaptionOffsets(int x, int y) {
  captionX_ = x;
  captionY_ = y;
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"CaptionXOffset");
  PropertyChanged(u"CaptionYOffset");
}

void CmdX::setPicture(const kv::ui::forms::Picture& picture) {
  picture_ = picture;
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"Picture");
}

void CmdX::setPictureAlignment(int code) {
  pictureAlignment_ = code;
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"PictureAlignment");
}

void CmdX::setForeColor(LONG color) {
  UserControl::setForeColor(color);
  Redraw(0, false);
  // Redraw clears the surface, border included, so the last border state is painted again on top;
  // for state 0 that uses the new back colour.
  DrawBorder(lastBorder_);
  PropertyChanged(u"ForeColor");
}

void CmdX::setBackColor(LONG color) {
  UserControl::setBackColor(color);
  Redraw(0, false);
  DrawBorder(lastBorder_);
  PropertyChanged(u"BackColor");
}

void CmdX::setFont(const kv::ui::forms::StdFont& font) {
  UserControl::setFont(font);
  ComputeLayout();
  Redraw(0, false);
  PropertyChanged(u"Font");
}

void CmdX::setToolTip(std::u16string text) {
  toolTip_ = std::move(text);
  model_.hasToolTip = !toolTip_.empty();
  // An open tooltip window gets the new text at once; otherwise createToolTip reads toolTip_ when
  // the cursor next enters.
  if (tooltip_) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hWnd();
    tool.uId = 0;
    tool.lpszText = toolTip_.data();
    SendMessageW(tooltip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  PropertyChanged(u"ToolTip");
}

void CmdX::setValue(bool value) {
  // False does nothing; true raises Click through the model with no check of Enabled.
  if (value) model_.click();
}

// --- Layout and drawing ---

void CmdX::ApplyBorder3DStyle() {
  HWND hwnd = hWnd();
  if (!hwnd) return;
  // Indexed by Border3DStyle 0..4; the whole extended style is replaced, so any other extended
  // bits on the window are dropped.
  static constexpr DWORD kStyles[] = {0, WS_EX_CLIENTEDGE, WS_EX_DLGMODALFRAME, WS_EX_STATICEDGE,
                                      WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME};
  // An out-of-range style leaves the extended style as it was.
  if (border3DStyle_ >= 0 && border3DStyle_ <= 4) SetWindowLongPtrW(hwnd, GWL_EXSTYLE, kStyles[border3DStyle_]);
  // SWP_FRAMECHANGED makes the new frame take effect, which can change the client size.
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
}

void CmdX::ComputeLayout() {
  if (!hWnd()) return;
  // Applied first because a frame edge shrinks the client area that ScaleWidth and ScaleHeight
  // report below.
  ApplyBorder3DStyle();
  SIZE text{};
  HDC dc = hDC();
  // drawLook calls this once with the hover font set and again after restoring the normal font.
  GetTextExtentPoint32W(dc, caption_.c_str(), static_cast<int>(caption_.size()), &text);
  float pw = 0, ph = 0;
  if (picture_) {
    // The picture size is turned into pixels through kTwipsPerPixel and then divided by 1.75
    // before it is placed.
    pw = static_cast<float>(picture_.Width() / double{kv::ui::forms::kTwipsPerPixel} / 1.75);
    ph = static_cast<float>(picture_.Height() / double{kv::ui::forms::kTwipsPerPixel} / 1.75);
  }
  layout_ = kvkit::layoutCmdX(static_cast<float>(ScaleWidth()), static_cast<float>(ScaleHeight()),
                              static_cast<float>(text.cx), static_cast<float>(text.cy), captionAlignment_, captionX_,
                              captionY_, pw, ph, pictureAlignment_, pictureX_, pictureY_);
}

void CmdX::FillGradient(bool inverted) {
  // Without a gradient, or with another orientation, the background left by Cls stays.
  if (!model_.UseGradientFill || (orientation_ != 0 && orientation_ != 1)) return;
  COLORREF from = 0, to = 0;
  // System colour codes are resolved here; a code that fails to translate draws as black.
  if (FAILED(OleTranslateColor(static_cast<OLE_COLOR>(gradientFrom_), nullptr, &from))) from = 0;
  if (FAILED(OleTranslateColor(static_cast<OLE_COLOR>(gradientTo_), nullptr, &to))) to = 0;
  if (inverted) std::swap(from, to);
  const int w = static_cast<int>(ScaleWidth()), h = static_cast<int>(ScaleHeight());
  // Orientation 0 draws horizontal lines down the height; orientation 1 draws vertical lines
  // across the width.
  const bool across = orientation_ == 1;
  const std::vector<COLORREF> rows = kvkit::gradientRows(from, to, static_cast<float>(across ? w : h));
  HDC dc = hDC();
  for (size_t i = 0; i < rows.size(); ++i) {
    // Each line's pen is created, selected, restored and deleted, so no pen outlives its line.
    HPEN pen = CreatePen(PS_SOLID, 1, rows[i]);
    HGDIOBJ old = SelectObject(dc, pen);
    const int at = static_cast<int>(i);
    MoveToEx(dc, across ? at : 0, across ? 0 : at, nullptr);
    LineTo(dc, across ? at : w, across ? h : at);
    SelectObject(dc, old);
    DeleteObject(pen);
  }
}

void CmdX::Redraw(int offset, bool inverted) {
  if (!hWnd()) return;
  // Painting order is clear, gradient, picture, then caption, and each later step covers the
  // earlier ones.
  Cls();
  FillGradient(inverted);
  if (picture_) {
    // offset moves picture and caption together; mouseDown passes 1 for the pressed look.
    const double x = offset + layout_.picture.x, y = offset + layout_.picture.y;
    PaintPicture(picture_, x, y);
  }
  HDC dc = hDC();
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kv::ui::translateColor(ForeColor()));
  TextOutW(dc, offset + static_cast<int>(layout_.caption.x), offset + static_cast<int>(layout_.caption.y),
           caption_.c_str(), static_cast<int>(caption_.size()));
  // Recorded so that mouseMove's hover redraw keeps the pressed shift.
  model_.setLastOffset(offset);
  // Cls erased the border; only AlwaysShowBorder redraws it here, and other callers draw their
  // own.
  if (alwaysShowBorder_) DrawBorder(1);
  // FALSE keeps the background from being erased before the persistent surface is shown.
  InvalidateRect(hWnd(), nullptr, FALSE);
}

void CmdX::DrawBorder(int state) {
  // Stored before the window check so that setForeColor and setBackColor can restore it later.
  lastBorder_ = state;
  if (!hWnd()) return;
  const kvkit::BorderColors c =
      kvkit::borderColors(state, alwaysShowBorder_, kv::ui::translateColor(UserControl::BackColor()));
  const int w = static_cast<int>(ScaleWidth()), h = static_cast<int>(ScaleHeight());
  HDC dc = hDC();
  HPEN tl = CreatePen(PS_SOLID, 1, c.topLeft), br = CreatePen(PS_SOLID, 1, c.bottomRight);
  HGDIOBJ old = SelectObject(dc, tl);
  // LineTo leaves out its end point. The top-left pen draws the left column from the bottom up and
  // then the top row; the bottom-right lines end at -1 so that they reach row 0 and column 0.
  MoveToEx(dc, 0, h - 1, nullptr);
  LineTo(dc, 0, 0);
  LineTo(dc, w - 1, 0);
  SelectObject(dc, br);
  MoveToEx(dc, w - 1, -1, nullptr);
  LineTo(dc, w - 1, h - 1);
  LineTo(dc, -1, h - 1);
  SelectObject(dc, old);
  DeleteObject(tl);
  DeleteObject(br);
  InvalidateRect(hWnd(), nullptr, FALSE);
}

void CmdX::drawLook(int offset, bool inverted, bool hoverLook) {
  if (!hoverLook) {
    ComputeLayout();
    Redraw(offset, inverted);
    return;
  }
  // The hover colour and boldness are set only for this one layout and redraw; the persistent
  // surface keeps the hover pixels after the properties are restored.
  const LONG color = ForeColor();
  const kv::ui::forms::StdFont font = Font();
  UserControl::setForeColor(hoverColor_);
  kv::ui::forms::StdFont hover = font;
  hover.Bold = boldOnHover_;
  UserControl::setFont(hover);
  ComputeLayout();
  Redraw(offset, inverted);
  UserControl::setFont(font);
  UserControl::setForeColor(color);
  // Laid out again so that layout_ matches the normal font for the next plain Redraw.
  ComputeLayout();
}

void CmdX::OnResize() {
  // Centring depends on the client size, so a resize relays out and redraws.
  ComputeLayout();
  Redraw(0, false);
}

void CmdX::OnTerminate() { destroyToolTip(); }

// --- The tooltip ---

void CmdX::createToolTip() {
  // Any earlier tooltip window is destroyed first, so only one exists.
  destroyToolTip();
  // TTS_NOPREFIX shows ampersands in the text as they are; style 1 makes a balloon.
  const DWORD style = TTS_ALWAYSTIP | TTS_NOPREFIX | (toolTipStyle_ == 1 ? TTS_BALLOON : 0);
  tooltip_ = CreateWindowExW(0, u"tooltips_class32", nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, hWnd(), nullptr, nullptr, nullptr);
  if (!tooltip_) return;
  SetWindowPos(tooltip_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // TTF_SUBCLASS lets the tooltip watch the control's mouse messages itself; the tool covers the
  // client rectangle as it is at creation.
  tool.uFlags = TTF_SUBCLASS | (toolTipCentered_ ? TTF_CENTERTIP : 0);
  tool.hwnd = hWnd();
  tool.uId = 0;
  GetClientRect(hWnd(), &tool.rect);
  tool.lpszText = toolTip_.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  // The title message also carries the icon code in wParam, so it is sent when either a title or
  // an icon is set.
  if (!toolTipTitle_.empty() || toolTipIcon_ != 0)
    SendMessageW(tooltip_, TTM_SETTITLEW, static_cast<WPARAM>(toolTipIcon_),
                 reinterpret_cast<LPARAM>(toolTipTitle_.c_str()));
  SendMessageW(tooltip_, TTM_SETTIPTEXTCOLOR, kv::ui::translateColor(toolTipFore_), 0);
  SendMessageW(tooltip_, TTM_SETTIPBKCOLOR, kv::ui::translateColor(toolTipBack_), 0);
}

void CmdX::destroyToolTip() {
  if (!tooltip_) return;
  // IsWindow covers a handle whose window is already gone, as when it was destroyed along with the
  // control window that owns it.
  if (IsWindow(tooltip_)) DestroyWindow(tooltip_);
  tooltip_ = nullptr;
}

void CmdX::capture() {
  if (hWnd()) SetCapture(hWnd());
}

// ReleaseCapture frees capture from whichever window of the thread holds it.
void CmdX::releaseCapture() { ReleaseCapture(); }

// --- Input ---

bool CmdX::overButton(float x, float y) const {
  // Both bounds are inclusive. Past that, a different window lying over the point, such as an
  // overlapping form, counts as outside.
  if (x < 0 || y < 0 || x > ScaleWidth() || y > ScaleHeight()) return false;
  POINT pt{kvkit::roundHalfEven(x), kvkit::roundHalfEven(y)};
  ClientToScreen(hWnd(), &pt);
  HWND under = WindowFromPoint(pt);
  // Nothing found (no screen to ask): nothing lies over the button.
  return !under || under == hWnd();
}

// Mouse events carry the arguments that OnMouseDown, OnMouseMove or OnMouseUp stored just before
// calling the model.
void CmdX::raise(CmdXEvent event) {
  switch (event) {
    case CmdXEvent::Click:
      Click();
      break;
    case CmdXEvent::DblClick:
      DblClick();
      break;
    case CmdXEvent::MouseEnter:
      MouseEnter();
      break;
    case CmdXEvent::MouseExit:
      MouseExit();
      break;
    case CmdXEvent::MouseDown:
      MouseDown(button_, shift_, x_, y_);
      break;
    case CmdXEvent::MouseMove:
      MouseMove(button_, shift_, x_, y_);
      break;
    case CmdXEvent::MouseUp:
      MouseUp(button_, shift_, x_, y_);
      break;
  }
}

void CmdX::OnMouseDown(short button, short shift, float x, float y) {
  // Stored first, because the model's raise calls read them.
  button_ = button, shift_ = shift, x_ = x, y_ = y;
  model_.mouseDown(button);
}

void CmdX::OnMouseMove(short button, short shift, float x, float y) {
  button_ = button, shift_ = shift, x_ = x, y_ = y;
  model_.mouseMove(overButton(x, y));
}

void CmdX::OnMouseUp(short button, short shift, float x, float y) {
  button_ = button, shift_ = shift, x_ = x, y_ = y;
  model_.mouseUp(button);
}
