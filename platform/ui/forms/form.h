// Form: a top-level window of the forms runtime, with its controls, its
// events (Load, Activate, Deactivate, QueryUnload, Unload, Resize, Paint,
// and the mouse and keys) as virtual members, and its drawing surface. A
// program's form derives from it, declares its controls as members and
// overrides the events it handles.
//
// Load makes the window and the controls' windows, then runs OnLoad; Show
// loads the form when needed and shows it (modal: until it is hidden or
// unloaded). Closing the window runs OnQueryUnload and OnUnload, either of
// which may cancel; then the window ends. Activate and Deactivate follow the
// program's active form: switching to another program raises neither.
#pragma once

#include <string>

#include "platform/ui/forms/control.h"
#include "platform/ui/forms/picture.h"
#include "platform/ui/forms/std_font.h"

namespace kv::ui::forms {

constexpr int vbModeless = 0;
constexpr int vbModal = 1;
// Unload modes.
constexpr int vbFormControlMenu = 0;
constexpr int vbFormCode = 1;
constexpr int vbAppWindows = 2;
constexpr int vbFormOwner = 5;
// Window states.
constexpr int vbNormal = 0;
constexpr int vbMinimized = 1;
constexpr int vbMaximized = 2;

class Form : public FormsWindow, public Container {
 public:
  explicit Form(std::u16string name = {});
  ~Form() override;

  void Load();
  void Show(int modal = vbModeless, Form* owner = nullptr);
  void Hide();
  // False when QueryUnload or Unload cancelled.
  bool Unload(int mode = vbFormCode);
  bool loaded() const { return hwnd_ != nullptr; }

  // --- Properties (sizes of the window in twips; the scale in ScaleMode) ---
  std::u16string Caption() const { return caption_; }
  void setCaption(std::u16string caption);
  LONG BackColor() const { return backColor_; }
  void setBackColor(LONG color);
  ScaleMode scaleMode() const { return scaleMode_; }
  void setScaleMode(ScaleMode mode) { scaleMode_ = mode; }
  double ScaleWidth() const;
  double ScaleHeight() const;
  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  void Move(double left, double top = Control::kKeep, double width = Control::kKeep, double height = Control::kKeep);
  int WindowState() const;
  void setWindowState(int state);
  bool Visible() const;
  bool AutoRedraw = false;
  bool KeyPreview = false;
  // 0 none, 1 fixed single, 2 sizable, 3 fixed dialog, 4 fixed tool window.
  int BorderStyle = 2;
  bool ShowInTaskbar = true;
  // 0 manual, 1 centre on the owner, 2 centre on the screen.
  int StartUpPosition = 0;
  HDC hDC();
  void Cls();
  void Refresh();
  void setIcon(HICON icon);

  // --- For the runtime ---
  HWND containerWindow() const override { return hwnd_; }
  ScaleMode containerScaleMode() const override { return scaleMode_; }
  Form& form() override { return *this; }
  // The form's tooltip window keeps the controls' ToolTipText.
  void setTool(HWND control, const std::u16string& text);
  void removeTool(HWND control);

 protected:
  virtual void OnLoad() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void OnQueryUnload(int& /*cancel*/, int /*mode*/) {}
  virtual void OnUnload(int& /*cancel*/) {}
  virtual void OnResize() {}
  virtual void OnPaint() {}
  virtual void OnClick() {}
  virtual void OnDblClick() {}
  virtual void OnKeyDown(short& /*keyCode*/, short /*shift*/) {}
  virtual void OnKeyPress(short& /*keyAscii*/) {}
  virtual void OnKeyUp(short& /*keyCode*/, short /*shift*/) {}
  virtual void OnMouseDown(short, short, float, float) {}
  virtual void OnMouseMove(short, short, float, float) {}
  virtual void OnMouseUp(short, short, float, float) {}

  LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void windowEnded() override;

 private:
  class Input;
  bool close(int mode);
  DWORD windowStyle() const;
  void activated();

  std::u16string name_;
  std::u16string caption_;
  LONG backColor_ = static_cast<LONG>(0x8000000F);  // the system's button face
  ScaleMode scaleMode_ = ScaleMode::Twips;
  double left_ = 0, top_ = 0, width_ = 4800, height_ = 3600;
  Form* owner_ = nullptr;
  HDC hdc_ = nullptr;
  HWND tooltip_ = nullptr;
  HICON icon_ = nullptr;
  bool modalShown_ = false;
  std::unique_ptr<Input> input_;
};

// The program's forms runtime: the title of message boxes without a caption
// (App.Title), the program's folder (App.Path) and the screen's units.
struct App {
  static std::u16string Title();
  static void setTitle(std::u16string title);
  static std::u16string Path();  // the program folder, without a final '\'
};
struct Screen {
  static constexpr int TwipsPerPixelX = kTwipsPerPixel;
  static constexpr int TwipsPerPixelY = kTwipsPerPixel;
  static double Width();   // twips
  static double Height();  // twips
};

// MsgBox: a message box whose caption is App.Title when none is given.
int MsgBox(const std::u16string& prompt, UINT buttons = 0, const std::u16string& title = {});

}  // namespace kv::ui::forms
