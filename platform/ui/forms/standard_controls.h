// The forms runtime's standard controls, each a window of the layer's
// controls (a label is a static control, a check box a button, a combo box
// a combo box, the status bar the common controls' one), whose
// notifications the container hands to the control object, which raises
// its events. Picture boxes and images are windows of the runtime's own.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/forms/control.h"
#include "platform/ui/forms/events.h"
#include "platform/ui/forms/picture.h"
#include "platform/ui/forms/std_font.h"

namespace kv::ui::forms {

// A control with a font and colours of its own, which its container
// answers for when the window asks (WM_CTLCOLOR*).
class TextControl : public Control, public EventSource {
 public:
  TextControl(Container& container, std::u16string name) : Control(container, std::move(name)) {}
  ~TextControl() override;
  const StdFont& Font() const { return font_; }
  void setFont(const StdFont& font);
  LONG ForeColor() const { return foreColor_; }
  void setForeColor(LONG color);
  LONG BackColor() const { return backColor_; }
  void setBackColor(LONG color);
  bool notification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 protected:
  void afterCreate() override;
  virtual bool transparent() const { return false; }
  LONG foreColor_ = static_cast<LONG>(0x80000012);
  LONG backColor_ = static_cast<LONG>(0x8000000F);

 private:
  StdFont font_;
  HFONT hfont_ = nullptr;
  HBRUSH brush_ = nullptr;
};

class Label : public TextControl {
 public:
  Label(Container& container, std::u16string name) : TextControl(container, std::move(name)) {}
  const std::u16string& Caption() const { return caption_; }
  void setCaption(std::u16string caption);
  // 0 left, 1 right, 2 centre.
  int Alignment = 0;
  // 0 transparent, 1 opaque.
  int BackStyle = 1;
  bool WordWrap = false;
  Event<> Click{*this};
  Event<> DblClick{*this};
  Event<short, short, float, float> MouseMove{*this};
  bool notification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 protected:
  HWND makeWindow(HWND parent, const QRect& pixels) override;
  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool transparent() const override { return BackStyle == 0; }

 private:
  std::u16string caption_;
};

class CheckBox : public TextControl {
 public:
  CheckBox(Container& container, std::u16string name) : TextControl(container, std::move(name)) {}
  const std::u16string& Caption() const { return caption_; }
  void setCaption(std::u16string caption);
  // 0 unchecked, 1 checked, 2 grayed. Setting a different value raises Click.
  int Value() const;
  void setValue(int value);
  Event<> Click{*this};
  Event<short, short> KeyDown{*this};
  bool notification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 protected:
  HWND makeWindow(HWND parent, const QRect& pixels) override;
  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  std::u16string caption_;
  int value_ = 0;
};

class ComboBox : public TextControl {
 public:
  ComboBox(Container& container, std::u16string name) : TextControl(container, std::move(name)) {}
  // 0 drop-down combo, 2 drop-down list (set before the window is made).
  int Style = 0;
  void AddItem(const std::u16string& item, int index = -1);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const;
  std::u16string List(int index) const;
  // -1 when nothing is chosen; setting it raises Click.
  int ListIndex() const;
  void setListIndex(int index);
  std::u16string Text() const;
  void setText(const std::u16string& text);
  void setItemData(int index, LONG data);
  LONG ItemData(int index) const;
  Event<> Click{*this};
  Event<> Change{*this};
  Event<> DropDown{*this};
  bool notification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

 protected:
  HWND makeWindow(HWND parent, const QRect& pixels) override;
  void afterCreate() override;

 private:
  std::vector<std::pair<std::u16string, LONG>> pending_;  // items added before the window
  int pendingIndex_ = -1;
};

// A picture box: a container with a picture, a drawing surface and the mouse.
class PictureBox : public Control, public Container, public EventSource {
 public:
  PictureBox(Container& container, std::u16string name);
  ~PictureBox() override;
  const Picture& picture() const { return picture_; }
  void setPicture(Picture picture);
  LONG BackColor() const { return backColor_; }
  void setBackColor(LONG color);
  bool AutoRedraw = false;
  // 0 none, 1 fixed single (a sunken 2-pixel frame inside the window).
  int BorderStyle = 0;
  ScaleMode scaleMode = ScaleMode::Twips;
  double ScaleWidth() const;
  double ScaleHeight() const;
  HDC hDC();
  void Cls();
  void PaintPicture(const Picture& picture, double x, double y, double width = -1, double height = -1, double srcX = 0,
                    double srcY = 0, double srcWidth = -1, double srcHeight = -1, DWORD opcode = SRCCOPY);

  Event<> Click{*this};
  Event<> DblClick{*this};
  Event<short, short, float, float> MouseDown{*this};
  Event<short, short, float, float> MouseMove{*this};
  Event<short, short, float, float> MouseUp{*this};
  Event<> Paint{*this};
  Event<> Resize{*this};

  HWND containerWindow() const override { return hwnd_; }
  ScaleMode containerScaleMode() const override { return scaleMode; }
  Form& form() override { return Parent(); }

 protected:
  HWND makeWindow(HWND parent, const QRect& pixels) override;
  void afterCreate() override;
  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void windowEnded() override { hdc_ = nullptr; }

 private:
  class Input;
  double unitsPerPixel() const { return scaleMode == ScaleMode::Pixels ? 1.0 : kTwipsPerPixel; }
  Picture picture_;
  LONG backColor_ = static_cast<LONG>(0x8000000F);
  HDC hdc_ = nullptr;
  std::unique_ptr<Input> input_;
};

// An image: a picture without a background of its own (what lies below
// shows around it), with the mouse.
class Image : public Control, public EventSource {
 public:
  Image(Container& container, std::u16string name);
  ~Image() override;
  const Picture& picture() const { return picture_; }
  void setPicture(Picture picture);
  bool Stretch = false;
  Event<> Click{*this};
  Event<> DblClick{*this};
  Event<short, short, float, float> MouseDown{*this};
  Event<short, short, float, float> MouseMove{*this};
  Event<short, short, float, float> MouseUp{*this};

 protected:
  HWND makeWindow(HWND parent, const QRect& pixels) override;
  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  class Input;
  Picture picture_;
  std::unique_ptr<Input> input_;
};

// The status bar along the bottom of its form, with panels of text.
class StatusBar : public Control {
 public:
  struct Panel {
    std::u16string Text;
    double Width = 1440;    // twips
    bool AutoSize = false;  // takes the room the other panels leave
  };
  StatusBar(Container& container, std::u16string name);
  // Panels count from 1, as the runtime's collection does.
  Panel& Panels(int index);
  int PanelCount() const { return static_cast<int>(panels_.size()); }
  void AddPanel(Panel panel);
  // Shows the panels' texts and widths now.
  void Refresh();

 protected:
  HWND makeWindow(HWND parent, const QRect& pixels) override;
  void afterCreate() override { Refresh(); }
  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  std::vector<Panel> panels_;
};

// A timer: Interval milliseconds between Timer events while Enabled (an
// interval of 0 never fires). Enabling or setting the interval starts the
// count again.
class Timer : public EventSource {
 public:
  Timer(Container& container, std::u16string name, UINT interval = 0, bool enabled = true);
  ~Timer();
  UINT Interval() const { return interval_; }
  void setInterval(UINT ms);
  bool Enabled() const { return enabled_; }
  void setEnabled(bool enabled);
  const std::u16string& Name() const { return name_; }
  std::u16string Tag;
  Event<> Tick{*this};  // the Timer event

  // Starts counting once the container has its window.
  void start();

 private:
  Container& container_;
  std::u16string name_;
  UINT interval_;
  bool enabled_;
  UINT_PTR id_;
};

}  // namespace kv::ui::forms
