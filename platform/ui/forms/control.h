// Control: what the forms runtime gives every control on a form, the
// extender properties (Left, Top, Width, Height in the container's scale
// units, Visible, Enabled, ToolTipText, Tag, Name, Index) and its window.
// A control made before its container has a window gets its window when
// the container makes its own (Form::Load).
#pragma once

#include <limits>
#include <string>

#include "platform/ui/forms/forms_window.h"

namespace kv::ui::forms {

class Control : public FormsWindow {
 public:
  Control(Container& container, std::u16string name);
  ~Control() override;

  const std::u16string& Name() const { return name_; }
  int Index = -1;  // within a control array; -1 when none
  std::u16string Tag;

  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  void setLeft(double v) { Move(v, Top(), Width(), Height()); }
  void setTop(double v) { Move(Left(), v, Width(), Height()); }
  void setWidth(double v) { Move(Left(), Top(), v, Height()); }
  void setHeight(double v) { Move(Left(), Top(), Width(), v); }
  void Move(double left, double top = kKeep, double width = kKeep, double height = kKeep);
  bool Visible() const { return visible_; }
  void setVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  const std::u16string& ToolTipText() const { return toolTip_; }
  void setToolTipText(std::u16string text);

  Container& container() const { return container_; }
  Form& Parent() const { return container_.form(); }
  void SetFocus();
  void ZOrder(int position = 0);
  void Refresh();

  bool created() const { return hwnd_ != nullptr; }
  // Makes the window in the container's window (which must exist).
  void create();
  // A notification of the control's window to its container.
  virtual bool notification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  static constexpr double kKeep = std::numeric_limits<double>::quiet_NaN();

 protected:
  virtual HWND makeWindow(HWND parent, const QRect& pixels) = 0;
  virtual void afterCreate() {}
  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // The control's own size changed (its window was resized by it).
  QRect pixelRect() const;

  Container& container_;

 private:
  std::u16string name_;
  double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  std::u16string toolTip_;
};

// The mouse and keyboard messages of a window as the runtime's events: a
// class routes its window's messages through this and overrides the calls.
class InputEvents {
 public:
  virtual ~InputEvents() = default;
  // Handles the input messages; false for others. `scale` turns client
  // pixels into the window's scale units.
  bool dispatchInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, double unitsPerPixel, bool& swallow);

 protected:
  virtual void inputClick() {}
  virtual void inputDblClick() {}
  virtual void inputMouseDown(short, short, float, float) {}
  virtual void inputMouseMove(short, short, float, float) {}
  virtual void inputMouseUp(short, short, float, float) {}
  virtual void inputKeyDown(short&, short) {}
  virtual void inputKeyPress(short&) {}
  virtual void inputKeyUp(short&, short) {}

 private:
  short pressed_ = 0;
};

}  // namespace kv::ui::forms
