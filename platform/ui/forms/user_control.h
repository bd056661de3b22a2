// UserControl: a control whose look and behaviour its author writes: its own
// window with a drawing surface (hDC; with AutoRedraw the drawing persists
// and Paint is not raised), a background colour or a transparent background
// shaped by a mask picture and colour (the control shows, and takes the
// mouse, only where the mask is not the mask colour), constituent controls,
// access keys, and properties kept in the form's property bag.
//
// The author's side is the virtual On... members (the runtime's UserControl
// events); the control's own events for its host are Event members that
// number themselves in declaration order (events.h). When its window is
// made, the control runs OnInitialize, then OnReadProperties with the bag
// the form saved for it, or OnInitProperties when it has none, then
// OnResize.
#pragma once

#include <optional>
#include <set>
#include <string>

#include "platform/ui/forms/control.h"
#include "platform/ui/forms/events.h"
#include "platform/ui/forms/property_bag.h"

class QShortcut;

namespace kv::ui::forms {

// Mouse pointers (MousePointer).
constexpr int vbDefault = 0;
constexpr int vbCrosshair = 2;
constexpr int vbIbeam = 3;
constexpr int vbHourglass = 11;
constexpr int vbNoDrop = 12;
constexpr int vbSizeAll = 15;
constexpr int vbCustom = 99;

class UserControl : public Control, public Container, public EventSource {
 public:
  UserControl(Container& container, std::u16string name, std::optional<PropertyBag> saved = std::nullopt);
  ~UserControl() override;

  // --- The control's properties (its author's side) ---
  LONG BackColor() const { return backColor_; }
  void setBackColor(LONG color);
  LONG ForeColor() const { return foreColor_; }
  void setForeColor(LONG color);
  // 0 transparent (shaped by the mask), 1 opaque.
  int BackStyle() const { return backStyle_; }
  void setBackStyle(int style);
  const Picture& MaskPicture() const { return maskPicture_; }
  void setMaskPicture(Picture picture);
  LONG MaskColor() const { return maskColor_; }
  void setMaskColor(LONG color);
  const Picture& UserPicture() const { return picture_; }
  void setPicture(Picture picture);
  bool AutoRedraw() const { return autoRedraw_; }
  void setAutoRedraw(bool on) { autoRedraw_ = on; }
  ScaleMode scaleMode() const { return scaleMode_; }
  void setScaleMode(ScaleMode mode) { scaleMode_ = mode; }
  double ScaleWidth() const;
  double ScaleHeight() const;
  const StdFont& Font() const { return font_; }
  void setFont(const StdFont& font);
  // Each character is an access key: Alt with it raises OnAccessKeyPress.
  const std::u16string& AccessKeys() const { return accessKeys_; }
  void setAccessKeys(std::u16string keys);
  // vbDefault, vbCustom (the MouseIcon) or one of the runtime's shapes.
  int MousePointer() const { return mousePointer_; }
  void setMousePointer(int pointer);
  const Picture& MouseIcon() const { return mouseIcon_; }
  void setMouseIcon(Picture icon);

  // The drawing surface: a DC on the persistent image, with the control's
  // font and text colour.
  HDC hDC();
  void Cls();
  void PaintPicture(const Picture& picture, double x, double y, double width = -1, double height = -1, double srcX = 0,
                    double srcY = 0, double srcWidth = -1, double srcHeight = -1, DWORD opcode = SRCCOPY);
  // Resizes the control (twips).
  void Size(double width, double height);
  void PropertyChanged(std::u16string_view name);
  bool UserMode() const { return true; }

  // --- The host's side ---
  // The control's properties as its OnWriteProperties writes them.
  PropertyBag WriteProperties();
  // The names PropertyChanged was told of since the last WriteProperties.
  const std::set<std::u16string>& changedProperties() const { return changed_; }

  HWND containerWindow() const override { return hwnd_; }
  ScaleMode containerScaleMode() const override { return scaleMode_; }
  Form& form() override { return Parent(); }

 protected:
  virtual void OnInitialize() {}
  virtual void OnInitProperties() {}
  virtual void OnReadProperties(PropertyBag&) {}
  virtual void OnWriteProperties(PropertyBag&) {}
  virtual void OnResize() {}
  virtual void OnPaint() {}
  virtual void OnTerminate() {}
  virtual void OnClick() {}
  virtual void OnDblClick() {}
  virtual void OnKeyDown(short& /*keyCode*/, short /*shift*/) {}
  virtual void OnKeyPress(short& /*keyAscii*/) {}
  virtual void OnKeyUp(short& /*keyCode*/, short /*shift*/) {}
  virtual void OnMouseDown(short, short, float, float) {}
  virtual void OnMouseMove(short, short, float, float) {}
  virtual void OnMouseUp(short, short, float, float) {}
  virtual void OnAccessKeyPress(short /*keyAscii*/) {}
  virtual void OnEnterFocus() {}
  virtual void OnExitFocus() {}

  HWND makeWindow(HWND parent, const QRect& pixels) override;
  void afterCreate() override;
  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void windowEnded() override;

 private:
  class Input;
  void applyMask();
  void applyCursor();
  void applyDcState();
  double unitsPerPixel() const { return scaleMode_ == ScaleMode::Pixels ? 1.0 : kTwipsPerPixel; }

  std::optional<PropertyBag> saved_;
  LONG backColor_ = static_cast<LONG>(0x8000000F);
  LONG foreColor_ = static_cast<LONG>(0x80000012);
  int backStyle_ = 1;
  Picture maskPicture_;
  LONG maskColor_ = 0xC0C0C0;
  Picture picture_;
  bool autoRedraw_ = false;
  ScaleMode scaleMode_ = ScaleMode::Twips;
  StdFont font_;
  HFONT hfont_ = nullptr;
  std::u16string accessKeys_;
  std::vector<QShortcut*> shortcuts_;
  int mousePointer_ = 0;
  Picture mouseIcon_;
  HDC hdc_ = nullptr;
  std::set<std::u16string> changed_;
  std::unique_ptr<Input> input_;
};

}  // namespace kv::ui::forms
