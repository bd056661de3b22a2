// Widgets behind windows. Every window of the UI thread that is not
// message-only gets a WidgetHost when it is created (the platform's creation
// hook): the host holds the Qt widget, the behaviour of the window's class
// (what the class's default procedure does with messages the program leaves
// to it), the persistent surface that GDI draws on, and the child list in
// creation order. The window owns its widget: destroying the window deletes
// it. Windows made on other threads stay without widgets.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/core/ui_types.h"

namespace kv::ui {

// The persistent image behind a window's client area, drawn by GDI through
// the window's device contexts and shown by its widget.
class Surface {
 public:
  QImage image;  // Format_RGB32, the client size
  QPointer<QWidget> widget;
  // Keeps what was drawn when the client area changes size.
  void resize(QSize size, QRgb fill);
  // Drawing happened: the widget shows it at its next repaint.
  void changed();
};

// What a window class does with the messages its program leaves to the
// default procedure (DefWindowProcW).
class WindowBehaviour {
 public:
  virtual ~WindowBehaviour() = default;
  virtual LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) = 0;
  // The window's text was set by WM_SETTEXT's default handling.
  virtual void textChanged(HWND, std::u16string_view) {}
};

class WidgetHost final : public kv::win32::WindowHost {
 public:
  explicit WidgetHost(HWND h) : hwnd(h) {}
  ~WidgetHost() override;

  void showStateChanged(HWND, int showCmd) override;
  void activated(HWND) override;
  void textChanged(HWND, std::u16string_view text) override;
  void destroyed(HWND) override;

  // The surface, made on first use at the widget's size.
  Surface& surface();
  bool hasSurface() const { return surface_ != nullptr; }
  std::shared_ptr<Surface> sharedSurface();

  // Runs WM_PAINT (and the erase it brings) when the window is invalid.
  void paintNow();
  void invalidate(bool erase);

  const HWND hwnd;
  QPointer<QWidget> widget;
  std::unique_ptr<WindowBehaviour> behaviour;
  DWORD classStyle = 0;
  bool dialog = false;  // a dialog window (class "#32770" or a copy of it)
  bool invalid = true;
  bool eraseNeeded = true;
  bool painting = false;
  HFONT font = nullptr;
  HICON icons[2] = {nullptr, nullptr};
  HBRUSH classBrush = nullptr;
  std::vector<HWND> children;  // in creation order: the tab and z order
  QSize reportedSize{-1, -1};  // what WM_SIZE last said
  QPoint reportedPos{INT32_MIN, INT32_MIN};
  void* object = nullptr;  // the C++ window object bound to the window, if any
  // What goes with the window (its dialog font, say), run when it ends.
  std::vector<std::function<void()>> atEnd;

 private:
  std::shared_ptr<Surface> surface_;
};

// Runs `observer` for the next window this thread creates, right after it
// stands in the table and before its first message (WM_NCCREATE), so that a
// C++ window object can subclass it and see its creation messages.
void observeNextWindow(std::function<void(HWND)> observer);

// Registers the layer's window classes and installs its hooks into the
// platform layer; called by initialize().
void registerWindowClasses();

// Makes the widget and behaviour of a window of one class.
using WindowFactory = std::function<void(WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent)>;
// Registers a window class whose windows are made by `factory`; its
// procedure is DefWindowProcW, so the program may subclass it.
ATOM registerWidgetClass(std::u16string_view name, WindowFactory factory, DWORD classStyle = 0, int windowExtra = 0);

std::shared_ptr<WidgetHost> hostOf(HWND hwnd);
QWidget* widgetOf(HWND hwnd);
// The window of a widget, or of the nearest ancestor that has one.
HWND hwndOf(const QWidget* widget);
// The child windows of a window, in creation order (live ones only).
std::vector<HWND> childWindows(HWND hwnd);

// Binds a widget made outside the factories (the layer's own top-level
// helpers) to an existing window.
void attachWidget(HWND hwnd, QWidget* widget);

// The widget class of windows that draw through messages: paints the
// surface after WM_PAINT, sends input, focus, size and close as messages.
QWidget* makeMessageWidget(WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent);

// Qt's window flags for the styles of a top-level window.
Qt::WindowFlags topLevelFlags(DWORD style, DWORD exStyle);
// Places a new widget as the creation data say (a CW_USEDEFAULT position
// leaves it where Qt puts it).
void applyCreationGeometry(QWidget* widget, const CREATESTRUCTW& cs);

// The primary screen's size in pixels.
QSize screenSize();

// Sends WM_SIZE / WM_MOVE when the widget's size or place differs from what
// the window last reported.
void reportGeometry(WidgetHost& host);

}  // namespace kv::ui
