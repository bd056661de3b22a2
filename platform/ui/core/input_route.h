// Qt input as window messages. A widget of the layer does not react to a key
// or a mouse button by itself: it sends the message to its window's
// procedure, and the class's default handling (DefWindowProcW) then lets the
// widget react as Qt would. A program that subclasses the window sees every
// message first and swallows the input by not passing it on, as on Windows.
#pragma once

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <functional>

#include "platform/ui/core/ui_messages.h"

namespace kv::ui {

// Sends the message; its default handling runs `fallback` once.
LRESULT routeInput(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const std::function<void()>& fallback);
// For the default procedure: runs the fallback waiting for (hwnd, msg).
bool runInputFallback(HWND hwnd, UINT msg);

WORD virtualKeyOf(const QKeyEvent& event);
int qtKeyOf(WORD vk);
WPARAM mouseKeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
LPARAM pointParam(QPoint p);

// The key messages of one key press or release: WM_KEYDOWN (WM_SYSKEYDOWN
// with Alt), then one WM_CHAR per UTF-16 unit the key types.
void routeKey(HWND hwnd, QKeyEvent* event, bool press, const std::function<void()>& fallback);
// While the messages of a routed key event are delivered: its modifiers
// (GetKeyState answers from them); false outside.
bool routedKeyModifiers(Qt::KeyboardModifiers& modifiers);
void routeMouse(HWND hwnd, QWidget* widget, QMouseEvent* event, UINT msg, const std::function<void()>& fallback);
// WM_DROPFILES with the dropped local files; false when none was a file.
bool routeDrop(HWND hwnd, QWidget* widget, QDropEvent* event);
bool acceptsFileDrag(const QMimeData* mime);

// A widget class whose input goes through its window.
template <class Base>
class Routed : public Base {
 public:
  using Base::Base;

 protected:
  HWND routedWindow() const;
  bool doubleClicks() const;

  void keyPressEvent(QKeyEvent* e) override {
    routeKey(routedWindow(), e, true, [&] { Base::keyPressEvent(e); });
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    routeKey(routedWindow(), e, false, [&] { Base::keyReleaseEvent(e); });
  }
  void mousePressEvent(QMouseEvent* e) override {
    UINT msg = e->button() == Qt::RightButton    ? WM_RBUTTONDOWN
               : e->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                 : WM_LBUTTONDOWN;
    routeMouse(routedWindow(), this, e, msg, [&] { Base::mousePressEvent(e); });
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    UINT msg = e->button() == Qt::RightButton    ? WM_RBUTTONUP
               : e->button() == Qt::MiddleButton ? WM_MBUTTONUP
                                                 : WM_LBUTTONUP;
    routeMouse(routedWindow(), this, e, msg, [&] { Base::mouseReleaseEvent(e); });
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    bool right = e->button() == Qt::RightButton;
    UINT msg =
        doubleClicks() ? (right ? WM_RBUTTONDBLCLK : WM_LBUTTONDBLCLK) : (right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
    routeMouse(routedWindow(), this, e, msg, [&] { Base::mouseDoubleClickEvent(e); });
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    routeMouse(routedWindow(), this, e, WM_MOUSEMOVE, [&] { Base::mouseMoveEvent(e); });
  }
  void dragEnterEvent(QDragEnterEvent* e) override {
    if (acceptsFileDrag(e->mimeData()))
      e->acceptProposedAction();
    else
      Base::dragEnterEvent(e);
  }
  void dragMoveEvent(QDragMoveEvent* e) override {
    if (acceptsFileDrag(e->mimeData()))
      e->acceptProposedAction();
    else
      Base::dragMoveEvent(e);
  }
  void dropEvent(QDropEvent* e) override {
    if (!routeDrop(routedWindow(), this, e)) Base::dropEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    Base::focusInEvent(e);
    SendMessageW(routedWindow(), WM_SETFOCUS, 0, 0);
  }
  void focusOutEvent(QFocusEvent* e) override {
    Base::focusOutEvent(e);
    SendMessageW(routedWindow(), WM_KILLFOCUS, 0, 0);
  }
};

HWND routedWindowOf(const QWidget* widget);
bool classTakesDoubleClicks(HWND hwnd);

template <class Base>
HWND Routed<Base>::routedWindow() const {
  return routedWindowOf(this);
}
template <class Base>
bool Routed<Base>::doubleClicks() const {
  return classTakesDoubleClicks(routedWindow());
}

}  // namespace kv::ui
