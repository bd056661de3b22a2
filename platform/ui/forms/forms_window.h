// The frame of the forms runtime: windows whose messages reach their C++
// object first (FormsWindow), containers that hold controls and measure in
// their scale mode (Container), and the units: twips (1/1440 inch, 15 to the
// pixel at 96 dots per inch) and pixels.
#pragma once

#include <QRect>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/core/ui_messages.h"

namespace kv::ui::forms {

enum class ScaleMode : short { Twips = 1, Pixels = 3 };
constexpr int kTwipsPerPixel = 15;

class Form;
class Control;
class Timer;

// A window whose messages its object sees first; what it leaves goes on to
// the window's previous procedure. Programs may subclass the window on top.
class FormsWindow {
 public:
  FormsWindow() = default;
  virtual ~FormsWindow();
  FormsWindow(const FormsWindow&) = delete;
  FormsWindow& operator=(const FormsWindow&) = delete;
  HWND hWnd() const { return hwnd_; }

 protected:
  void bindWindow(HWND hwnd);
  // Ends the window (when it still exists) and forgets it.
  void endWindow();
  virtual LRESULT message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
  // The window ended on its own (its parent went).
  virtual void windowEnded() {}

  HWND hwnd_ = nullptr;

 private:
  friend LRESULT formsProcedure(HWND, UINT, WPARAM, LPARAM);
  WNDPROC previous_ = nullptr;
};

LRESULT formsProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Holds controls, and measures them in its scale mode.
class Container {
 public:
  virtual ~Container() = default;
  virtual HWND containerWindow() const = 0;
  virtual ScaleMode containerScaleMode() const = 0;
  virtual Form& form() = 0;

  const std::vector<Control*>& controls() const { return controls_; }
  void addControl(Control* control);
  void removeControl(Control* control);
  // Makes the windows of the controls made before the container had one.
  void createControls();
  // A child control's notification (WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR*,
  // WM_HSCROLL) offered to its object.
  bool routeToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

  // Timers of the controls in this container post WM_TIMER to its window;
  // the container's window hands each to its timer, and starts the timers
  // made before it when it is made.
  UINT_PTR addTimer(Timer* timer, std::function<void()> tick);
  void removeTimer(UINT_PTR id);
  bool routeTimer(UINT_PTR id);

  int toPixels(double units) const {
    return containerScaleMode() == ScaleMode::Pixels ? static_cast<int>(std::lround(units))
                                                     : static_cast<int>(std::lround(units / kTwipsPerPixel));
  }
  double fromPixels(int pixels) const {
    return containerScaleMode() == ScaleMode::Pixels ? pixels : static_cast<double>(pixels) * kTwipsPerPixel;
  }

 private:
  std::vector<Control*> controls_;
  std::map<UINT_PTR, std::pair<Timer*, std::function<void()>>> timers_;
  UINT_PTR nextTimer_ = 0x7000;
};

// VB's mouse buttons and shift states.
constexpr short vbLeftButton = 1;
constexpr short vbRightButton = 2;
constexpr short vbMiddleButton = 4;
constexpr short vbShiftMask = 1;
constexpr short vbCtrlMask = 2;
constexpr short vbAltMask = 4;
short shiftState();

}  // namespace kv::ui::forms
