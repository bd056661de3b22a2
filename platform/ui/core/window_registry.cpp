/*
 * Keeps one process-wide table, behind one mutex, that maps window handles to their WidgetHost and
 * case-folded class names to widget factories. The creation hook builds a host for each window
 * made on the UI thread, adds it to its parent's child list when it is WS_CHILD, and gets its
 * widget from the class's factory or as a MessageWidget. MessageWidget turns Qt paint, resize,
 * move, close, activation and state events into window messages; a paint sends WM_PAINT through
 * paintNow, then draws the host's Surface image. Ending the window drops the host and deletes the
 * widget later; if Qt deletes the widget first, the window is destroyed. registerWindowClasses
 * installs the hooks, so it must run before windows are made.
 */
#include "platform/ui/core/window_registry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <mutex>
#include <unordered_map>

#include "platform/ui/core/application.h"
#include "platform/ui/core/default_procedure.h"
#include "platform/ui/core/input_route.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/win32/case_fold.h"
#include "platform/win32/text.h"

namespace kv::ui {
namespace {

// The lock guards both maps and also each host's children list, which the creation hook,
// forgetHost and childWindows read or change under it.
struct Registry {
  std::mutex lock;
  std::unordered_map<HWND, std::shared_ptr<WidgetHost>> hosts;
  std::unordered_map<std::u16string, WindowFactory> factories;  // by folded class name
};

Registry& registry() {
  static Registry* r = new Registry;  // outlives static destructors
  return *r;
}

// The widget property that holds the window's number, so that hwndOf can map a widget back to its
// window.
const char* const kHwndProperty = "kvHwnd";

// The widget of windows that draw through messages.
class MessageWidget final : public Routed<QWidget> {
 public:
  // Mouse tracking makes Qt report moves with no button held. The opaque-paint attribute stops Qt
  // from erasing first, because paintEvent covers the widget with the surface image.
  MessageWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : Routed<QWidget>(parent, flags), hwnd_(hwnd) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
  }

 protected:
  // paintNow sends WM_PAINT only while the host is invalid; either way the current surface image
  // is then drawn at the top-left.
  void paintEvent(QPaintEvent*) override {
    auto host = hostOf(hwnd_);
    if (!host) return;
    host->paintNow();
    QPainter p(this);
    p.drawImage(0, 0, host->surface().image);
  }
  // The surface is resized, keeping its old pixels and filling new area with the button-face
  // colour, before WM_SIZE is sent, so a handler that draws on WM_SIZE sees the new size.
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    auto host = hostOf(hwnd_);
    if (!host) return;
    host->surface().resize(size(), toQRgb(GetSysColor(COLOR_BTNFACE)));
    host->invalidate(true);
    reportGeometry(*host);
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    if (auto host = hostOf(hwnd_)) reportGeometry(*host);
  }
  void closeEvent(QCloseEvent* e) override {
    // The window decides: its procedure may refuse to close.
    e->ignore();
    SendMessageW(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  void changeEvent(QEvent* e) override {
    QWidget::changeEvent(e);
    // Only top-level widgets send WM_ACTIVATE; a child's activation change sends nothing.
    if (e->type() == QEvent::ActivationChange && isWindow()) {
      SendMessageW(hwnd_, WM_ACTIVATE, isActiveWindow() ? WA_ACTIVE : WA_INACTIVE, 0);
    } else if (e->type() == QEvent::WindowStateChange && isWindow()) {
      // Both state bits are cleared and then set from Qt's state, so going from maximized to
      // normal leaves neither set.
      LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE) & ~static_cast<LONG_PTR>(WS_MINIMIZE | WS_MAXIMIZE);
      if (isMinimized()) style |= WS_MINIMIZE;
      if (isMaximized()) style |= WS_MAXIMIZE;
      SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
    }
  }
  void contextMenuEvent(QContextMenuEvent* e) override {
    // wParam names the window itself; lParam is the global cursor position packed by pointParam.
    SendMessageW(hwnd_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd_), pointParam(e->globalPos()));
  }

 private:
  const HWND hwnd_;
};

// The host is copied out of the map so that, when this was its last reference, it is destroyed
// after the lock is released. The window is also removed from every other host's child list.
void forgetHost(HWND hwnd) {
  auto& r = registry();
  std::shared_ptr<WidgetHost> host;
  {
    std::lock_guard g(r.lock);
    auto it = r.hosts.find(hwnd);
    if (it == r.hosts.end()) return;
    host = it->second;
    r.hosts.erase(it);
    for (auto& [h, other] : r.hosts) std::erase(other->children, hwnd);
  }
}

// A one-shot observer per thread; std::exchange clears it before the call, so a window the
// observer itself creates does not run it again.
thread_local std::function<void(HWND)> nextWindowObserver;

// The platform's creation hook: a widget for every window of the UI thread.
void onWindowCreated(HWND hwnd, const CREATESTRUCTW& cs) {
  // This runs before the UI-thread check, so the observer fires for windows made on any thread.
  if (auto observer = std::exchange(nextWindowObserver, nullptr)) observer(hwnd);
  if (!isUiThread()) return;
  WCHAR name[256];
  if (!GetClassNameW(hwnd, name, 256)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // The result is ignored: if the lookup fails, wc stays zeroed, which gives class style 0, no
  // brush and a non-dialog window (0 < DLGWINDOWEXTRA).
  GetClassInfoExW(nullptr, name, &wc);

  auto host = std::make_shared<WidgetHost>(hwnd);
  host->classStyle = wc.style;
  host->classBrush = wc.hbrBackground;
  host->dialog = wc.cbWndExtra >= DLGWINDOWEXTRA;

  // The parent widget is looked up before the lock is taken, because widgetOf takes the same
  // non-recursive mutex.
  QWidget* parent = cs.hwndParent ? widgetOf(cs.hwndParent) : nullptr;
  WindowFactory factory;
  {
    auto& r = registry();
    std::lock_guard g(r.lock);
    // The name is folded the same way registerWidgetClass folds it, so a class matches whatever
    // its case.
    auto it = r.factories.find(kv::text::foldCase(std::u16string_view(name)));
    if (it != r.factories.end()) factory = it->second;
    // The host is stored before the factory runs, so the factory and the new widget's events can
    // find it through hostOf. The factory itself runs outside the lock.
    r.hosts[hwnd] = host;
    // Only WS_CHILD windows whose parent has a host join a child list; popups with an owner do
    // not.
    if (cs.hwndParent && (cs.style & WS_CHILD)) {
      auto p = r.hosts.find(cs.hwndParent);
      if (p != r.hosts.end()) p->second->children.push_back(hwnd);
    }
  }
  if (factory)
    factory(*host, cs, parent);
  else
    host->widget = makeMessageWidget(*host, cs, parent);
  // A factory that leaves host->widget null gets none of the setup below.
  if (QWidget* w = host->widget) {
    w->setProperty(kHwndProperty, QVariant::fromValue<quint32>(kv::win32::windowNumber(hwnd)));
    // The lambda captures the handle, not the host, and looks the host up again. After
    // WidgetHost::destroyed has run, the host is gone and nothing happens.
    QObject::connect(w, &QObject::destroyed, [hwnd] {
      // Qt deleted the widget before the window ended (its parent widget
      // went): end the window too.
      if (auto host = hostOf(hwnd)) {
        host->widget = nullptr;
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
      }
    });
    if (cs.style & WS_DISABLED) w->setEnabled(false);
    if (cs.dwExStyle & WS_EX_ACCEPTFILES) w->setAcceptDrops(true);
    if (cs.lpszName && !IS_INTRESOURCE(cs.lpszName) && w->isWindow())
      w->setWindowTitle(QString::fromUtf16(cs.lpszName));
    // Shown last, after title, enabled state and drops are set, so the widget appears in its final
    // state.
    if (cs.style & WS_VISIBLE) w->setVisible(true);
  }
  // From here the platform layer sends show, activation, text and destruction to this host.
  kv::win32::setWindowHost(hwnd, host);
}

}  // namespace

// Replaces any observer still pending on this thread.
void observeNextWindow(std::function<void(HWND)> observer) { nextWindowObserver = std::move(observer); }

// Sizes are clamped to at least 1x1 (0x0 becomes 1x1). An equal size keeps the image as it is.
// Otherwise the old image is copied to the top-left of the new one, so shrinking crops it and
// growing fills the right and bottom with `fill`.
void Surface::resize(QSize size, QRgb fill) {
  size = size.expandedTo(QSize(1, 1));
  if (image.size() == size) return;
  QImage next(size, QImage::Format_RGB32);
  next.fill(fill);
  if (!image.isNull()) {
    QPainter p(&next);
    p.drawImage(0, 0, image);
  }
  image = std::move(next);
}

// Widgets may only be updated on the UI thread; from other threads the update is queued with the
// widget as context, so Qt drops it if the widget is deleted first.
void Surface::changed() {
  if (!widget) return;
  QWidget* w = widget;
  if (isUiThread())
    w->update();
  else
    QMetaObject::invokeMethod(
        w, [w] { w->update(); }, Qt::QueuedConnection);
}

WidgetHost::~WidgetHost() = default;

Surface& WidgetHost::surface() { return *sharedSurface(); }

// Made lazily at the widget's size, or 1x1 when there is no widget. The widget pointer is copied
// only at this first creation.
std::shared_ptr<Surface> WidgetHost::sharedSurface() {
  if (!surface_) {
    surface_ = std::make_shared<Surface>();
    surface_->widget = widget;
    QSize size = widget ? widget->size() : QSize(1, 1);
    surface_->resize(size, toQRgb(GetSysColor(COLOR_BTNFACE)));
  }
  return surface_;
}

// The erase request accumulates until the next paint; widget->update() schedules the Qt repaint,
// and that repaint calls paintNow.
void WidgetHost::invalidate(bool erase) {
  invalid = true;
  eraseNeeded = eraseNeeded || erase;
  if (widget) widget->update();
}

void WidgetHost::paintNow() {
  // `painting` stops a reentrant WM_PAINT when the handler itself causes paintNow to run again.
  if (!invalid || painting) return;
  painting = true;
  // The window validates itself through BeginPaint/EndPaint; a procedure
  // that ignores WM_PAINT must not make us ask again and again.
  invalid = false;
  SendMessageW(hwnd, WM_PAINT, 0, 0);
  painting = false;
}

void WidgetHost::showStateChanged(HWND, int showCmd) {
  QWidget* w = widget;
  if (!w) return;
  // Child widgets cannot be minimized or maximized, so for them those commands only show the
  // widget.
  switch (showCmd) {
    case SW_HIDE:
      w->hide();
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      w->isWindow() ? w->showMinimized() : w->show();
      break;
    case SW_SHOWMAXIMIZED:
      w->isWindow() ? w->showMaximized() : w->show();
      break;
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
      w->isWindow() ? w->showNormal() : w->show();
      break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
      // The attribute is set only for this one show, so later shows activate as usual.
      w->setAttribute(Qt::WA_ShowWithoutActivating, true);
      w->show();
      w->setAttribute(Qt::WA_ShowWithoutActivating, false);
      break;
    default:
      w->show();
      break;
  }
}

void WidgetHost::activated(HWND) {
  if (QWidget* w = widget) {
    // The top-level window that contains the widget is raised and activated, so activating a child
    // brings its frame forward.
    QWidget* top = w->window();
    // The offscreen platform has no stacking (and says so on every raise).
    if (QGuiApplication::platformName() != "offscreen") top->raise();
    top->activateWindow();
  }
}

void WidgetHost::textChanged(HWND h, std::u16string_view text) {
  if (behaviour) behaviour->textChanged(h, text);
  QWidget* w = widget;
  if (w && w->isWindow()) w->setWindowTitle(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void WidgetHost::destroyed(HWND h) {
  // The widget is guarded by a QPointer, because Qt may already have deleted it. Clearing
  // host->widget first, and disconnecting the widget below, keeps the destroyed-signal lambda from
  // calling DestroyWindow again. std::exchange empties atEnd, so each cleanup runs only once.
  QPointer<QWidget> w = widget;
  widget = nullptr;
  forgetHost(h);
  for (auto& cleanup : std::exchange(atEnd, {})) cleanup();
  if (w) {
    w->setProperty(kHwndProperty, QVariant());
    w->disconnect();
    w->hide();
    // Deletion is deferred to the event loop, which lets a destruction that starts inside one of
    // the widget's own event handlers return first.
    w->deleteLater();
  }
}

// The factory is stored even when registration fails. If the class already exists, GetClassInfoExW
// returns its atom; 0 means both calls failed. The name is copied into a u16string because a
// string_view need not be null-terminated.
ATOM registerWidgetClass(std::u16string_view name, WindowFactory factory, DWORD classStyle, int windowExtra) {
  {
    auto& r = registry();
    std::lock_guard g(r.lock);
    r.factories[kv::text::foldCase(name)] = std::move(factory);
  }
  std::u16string className(name);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = classStyle;
  wc.lpfnWndProc = DefWindowProcW;
  wc.cbWndExtra = windowExtra;
  wc.lpszClassName = className.c_str();
  ATOM atom = RegisterClassExW(&wc);
  if (!atom) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    atom = static_cast<ATOM>(GetClassInfoExW(nullptr, className.c_str(), &existing));
  }
  return atom;
}

// Returns a shared copy, so the host stays alive while the caller uses it, even if forgetHost runs
// meanwhile.
std::shared_ptr<WidgetHost> hostOf(HWND hwnd) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.hosts.find(hwnd);
  return it == r.hosts.end() ? nullptr : it->second;
}

QWidget* widgetOf(HWND hwnd) {
  auto host = hostOf(hwnd);
  return host ? host->widget.data() : nullptr;
}

HWND hwndOf(const QWidget* widget) {
  // The first widget on the way up that has the property wins; null when no ancestor has one.
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    QVariant v = w->property(kHwndProperty);
    if (v.isValid()) return kv::win32::windowFromNumber(v.value<quint32>());
  }
  return nullptr;
}

std::vector<HWND> childWindows(HWND hwnd) {
  auto host = hostOf(hwnd);
  if (!host) return {};
  auto& r = registry();
  std::lock_guard g(r.lock);
  // Copied under the lock, so the caller's list does not change as windows end.
  return host->children;
}

void attachWidget(HWND hwnd, QWidget* widget) {
  auto host = hostOf(hwnd);
  if (!host || !widget) return;
  host->widget = widget;
  widget->setProperty(kHwndProperty, QVariant::fromValue<quint32>(kv::win32::windowNumber(hwnd)));
}

// WS_CAPTION is two bits, and both must be set. For example, WS_POPUP | WS_BORDER gives a
// frameless window. With CustomizeWindowHint, only the buttons that the style bits request are
// shown.
Qt::WindowFlags topLevelFlags(DWORD style, DWORD exStyle) {
  Qt::WindowFlags flags = (exStyle & WS_EX_TOOLWINDOW) ? Qt::Tool : Qt::Window;
  if ((style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
  if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  }
  return flags;
}

void applyCreationGeometry(QWidget* widget, const CREATESTRUCTW& cs) {
  // A CW_USEDEFAULT size becomes 400x300, and negative sizes become 0. When x is given but y is
  // CW_USEDEFAULT, y is 0.
  int w = cs.cx == CW_USEDEFAULT ? 400 : std::max(cs.cx, 0);
  int h = cs.cy == CW_USEDEFAULT ? 300 : std::max(cs.cy, 0);
  widget->resize(w, h);
  if (cs.x != CW_USEDEFAULT) widget->move(cs.x, cs.y == CW_USEDEFAULT ? 0 : cs.y);
}

QWidget* makeMessageWidget(WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
  const bool child = cs.style & WS_CHILD;
  // Child windows get plain Qt::Widget flags and sit inside the parent widget.
  auto* w = new MessageWidget(host.hwnd, parent, child ? Qt::Widget : topLevelFlags(cs.style, cs.dwExStyle));
  applyCreationGeometry(w, cs);
  return w;
}

void reportGeometry(WidgetHost& host) {
  QWidget* w = host.widget;
  if (!w) return;
  QSize size = w->size();
  // The initial reportedSize of -1x-1 and the INT32_MIN position make the first call always send
  // both messages. Each size is cut to 16 bits by the WORD cast.
  if (size != host.reportedSize) {
    host.reportedSize = size;
    WPARAM kind = w->isWindow() && w->isMinimized()   ? SIZE_MINIMIZED
                  : w->isWindow() && w->isMaximized() ? SIZE_MAXIMIZED
                                                      : SIZE_RESTORED;
    SendMessageW(host.hwnd, WM_SIZE, kind,
                 MAKELPARAM(static_cast<WORD>(size.width()), static_cast<WORD>(size.height())));
  }
  // Top-level windows report the client area's screen position (geometry, not the frame); children
  // report their position in the parent's coordinates.
  QPoint pos = w->isWindow() ? w->geometry().topLeft() : w->pos();
  if (pos != host.reportedPos) {
    host.reportedPos = pos;
    SendMessageW(host.hwnd, WM_MOVE, 0, pointParam(pos));
  }
}

void registerControlClasses();  // controls/control_classes.cpp

void registerWindowClasses() {
  // Later calls return at once, so the hooks and control classes are set up only once.
  static bool done = false;
  if (done) return;
  done = true;
  kv::win32::setWindowCreationHook(onWindowCreated);
  kv::win32::setDefaultProcedureHook(defaultProcedure);
  registerControlClasses();
}

QSize screenSize() {
  if (QScreen* s = QGuiApplication::primaryScreen()) return s->geometry().size();
  // The size used when Qt has no primary screen.
  return QSize(1024, 768);
}

}  // namespace kv::ui
