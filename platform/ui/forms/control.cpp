/*
 * Implements a form control's extender properties. Position and size are stored in the container's
 * scale units and turned into pixels with the container's toPixels/fromPixels; visibility, enabled
 * state and tooltip are stored too. create() then applies all of them when the window is finally
 * made. Once the window exists, the geometry getters read it back from the window, keeping the
 * stored unit value while it still maps to the same pixel. InputEvents turns mouse and keyboard
 * messages into the runtime's event calls, with positions in scale units.
 */
#include "platform/ui/forms/control.h"

#include <QWidget>
#include <cmath>

#include "platform/ui/core/window_api.h"
#include "platform/ui/forms/form.h"

namespace kv::ui::forms {

Control::Control(Container& container, std::u16string name) : container_(container), name_(std::move(name)) {
  container_.addControl(this);
}

Control::~Control() {
  // The form holds the tooltip for the window, so the tool is removed before the control leaves
  // its container.
  if (created()) Parent().removeTool(hwnd_);
  container_.removeControl(this);
}

// Each of the four values is converted on its own, so the pixel width is toPixels(width_), not a
// difference of two converted edges.
QRect Control::pixelRect() const {
  return QRect(container_.toPixels(left_), container_.toPixels(top_), container_.toPixels(width_),
               container_.toPixels(height_));
}

void Control::create() {
  HWND parent = container_.containerWindow();
  // Does nothing if the window already exists or the container has no window yet.
  if (created() || !parent) return;
  HWND hwnd = makeWindow(parent, pixelRect());
  if (!hwnd) return;
  bindWindow(hwnd);
  // The stored state is applied after binding. SW_SHOWNA shows the window without activating it.
  ShowWindow(hwnd, visible_ ? SW_SHOWNA : SW_HIDE);
  EnableWindow(hwnd, enabled_);
  if (!toolTip_.empty()) Parent().setTool(hwnd, toolTip_);
  afterCreate();
}

double Control::Left() const {
  if (!created()) return left_;
  RECT rc;
  GetWindowRect(hwnd_, &rc);
  POINT p{rc.left, rc.top};
  ScreenToClient(container_.containerWindow(), &p);
  // The stored value is kept while the window still sits at its pixel, which keeps fractional
  // units. For example, a stored 150 that maps to pixel 10 stays 150 while the window is at x 10;
  // once it is moved to 12, this returns fromPixels(12).
  return container_.toPixels(left_) == p.x ? left_ : container_.fromPixels(p.x);
}

double Control::Top() const {
  if (!created()) return top_;
  RECT rc;
  GetWindowRect(hwnd_, &rc);
  POINT p{rc.left, rc.top};
  ScreenToClient(container_.containerWindow(), &p);
  return container_.toPixels(top_) == p.y ? top_ : container_.fromPixels(p.y);
}

double Control::Width() const {
  if (!created()) return width_;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  // GetClientRect's left is 0, so right is the client width; the rule for keeping the stored value
  // is the same as in Left.
  return container_.toPixels(width_) == rc.right ? width_ : container_.fromPixels(rc.right);
}

double Control::Height() const {
  if (!created()) return height_;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  return container_.toPixels(height_) == rc.bottom ? height_ : container_.fromPixels(rc.bottom);
}

void Control::Move(double left, double top, double width, double height) {
  // `left` is always taken; a NaN (kKeep) argument keeps the stored value for the others. Negative
  // sizes become 0.
  left_ = left;
  if (!std::isnan(top)) top_ = top;
  if (!std::isnan(width)) width_ = std::max(0.0, width);
  if (!std::isnan(height)) height_ = std::max(0.0, height);
  if (!created()) return;
  const QRect r = pixelRect();
  MoveWindow(hwnd_, r.x(), r.y(), r.width(), r.height(), TRUE);
}

void Control::setVisible(bool visible) {
  visible_ = visible;
  if (created()) ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE);
}

void Control::setEnabled(bool enabled) {
  enabled_ = enabled;
  if (created()) EnableWindow(hwnd_, enabled);
}

void Control::setToolTipText(std::u16string text) {
  toolTip_ = std::move(text);
  if (created()) Parent().setTool(hwnd_, toolTip_);
}

void Control::SetFocus() {
  if (created()) ::SetFocus(hwnd_);
}

void Control::ZOrder(int position) {
  // 0 brings the control to the top; any other value sends it to the bottom.
  if (created())
    SetWindowPos(hwnd_, position == 0 ? HWND_TOP : HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void Control::Refresh() {
  if (!created()) return;
  // The whole control is invalidated with erase, then painted at once instead of at the next
  // paint.
  InvalidateRect(hwnd_, nullptr, TRUE);
  UpdateWindow(hwnd_);
}

// The base class handles no notifications and no messages, and leaves them to the default
// handling.
bool Control::notification(UINT, WPARAM, LPARAM, LRESULT&) { return false; }

LRESULT Control::message(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

bool InputEvents::dispatchInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, double unitsPerPixel,
                                bool& swallow) {
  swallow = false;
  // Position lParam is scaled for every message, but only the mouse cases use it. For example, x
  // 10 at 15 units per pixel gives 150.
  const float x = static_cast<float>(GET_X_LPARAM(lParam) * unitsPerPixel);
  const float y = static_cast<float>(GET_Y_LPARAM(lParam) * unitsPerPixel);
  auto buttons = [&] {
    short b = 0;
    if (wParam & MK_LBUTTON) b |= vbLeftButton;
    if (wParam & MK_RBUTTON) b |= vbRightButton;
    if (wParam & MK_MBUTTON) b |= vbMiddleButton;
    return b;
  };
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      const short button = msg == WM_LBUTTONDOWN   ? vbLeftButton
                           : msg == WM_RBUTTONDOWN ? vbRightButton
                                                   : vbMiddleButton;
      // Only the latest button press is kept; a right press between a left press and its release
      // makes the release no click.
      pressed_ = button;
      inputMouseDown(button, shiftState(), x, y);
      return true;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      const short button = msg == WM_LBUTTONUP ? vbLeftButton : msg == WM_RBUTTONUP ? vbRightButton : vbMiddleButton;
      inputMouseUp(button, shiftState(), x, y);
      // A click is a press and a release of the left button over the window.
      RECT rc;
      GetClientRect(hwnd, &rc);
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // Releasing the left button outside the client rectangle, at (-3, 5) for instance, raises
      // MouseUp but no Click.
      if (button == vbLeftButton && pressed_ == vbLeftButton && PtInRect(&rc, at)) inputClick();
      pressed_ = 0;
      return true;
    }
    case WM_LBUTTONDBLCLK:
      inputDblClick();
      return true;
    case WM_MOUSEMOVE:
      inputMouseMove(buttons(), shiftState(), x, y);
      return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      short key = static_cast<short>(wParam);
      inputKeyDown(key, shiftState());
      // Handlers take the key by reference; a handler that sets it to 0 sets `swallow`, so the
      // caller drops the message.
      swallow = key == 0;
      return true;
    }
    case WM_CHAR: {
      short ascii = static_cast<short>(wParam);
      inputKeyPress(ascii);
      swallow = ascii == 0;
      return true;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      short key = static_cast<short>(wParam);
      inputKeyUp(key, shiftState());
      swallow = key == 0;
      return true;
    }
  }
  // For other messages, swallow stays false.
  return false;
}

}  // namespace kv::ui::forms
