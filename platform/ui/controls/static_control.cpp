// The Static class: texts, pictures, icons and frames, painted by us so that
// the parent's WM_CTLCOLORSTATIC answer decides the colours (a hollow brush
// lets the parent's background show through).
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/core/input_route.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/gdi/gdi_qt.h"

namespace kv::ui {
namespace {

// Paints from the window style read at each paint. The text, bitmap and icon fields are set by
// StaticBehaviour and by creation.
class StaticWidget final : public Routed<QWidget> {
 public:
  StaticWidget(HWND hwnd, QWidget* parent) : Routed<QWidget>(parent), hwnd_(hwnd) {}
  QString text;
  HBITMAP bitmap = nullptr;  // not owned (STM_SETIMAGE)
  HICON icon = nullptr;

 protected:
  // Solid rectangles and frames return before the parent is asked for colours, so
  // WM_CTLCOLORSTATIC is sent only for the types that reach the code after the switch.
  void paintEvent(QPaintEvent*) override {
    const DWORD style = styleOf(hwnd_);
    const DWORD type = style & SS_TYPEMASK;
    QPainter p(this);
    const QRect r = rect();
    switch (type) {
      case SS_BLACKRECT:
        p.fillRect(r, Qt::black);
        return;
      case SS_GRAYRECT:
        p.fillRect(r, QColor::fromRgb(toQRgb(GetSysColor(COLOR_BTNSHADOW))));
        return;
      case SS_WHITERECT:
        p.fillRect(r, Qt::white);
        return;
      case SS_BLACKFRAME:
        p.setPen(Qt::black);
        // Shrunk by one pixel so the right and bottom edges of the one-pixel outline fall inside
        // the widget.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        return;
      case SS_ETCHEDHORZ:
      case SS_ETCHEDVERT:
      // Each etched shape pairs a shadow-coloured line with a white one offset by a pixel. For the
      // frame, the shadow rectangle is one pixel short and the white one is shifted by one, so the
      // two outlines interleave.
      case SS_ETCHEDFRAME: {
        const QColor dark = QColor::fromRgb(toQRgb(GetSysColor(COLOR_BTNSHADOW)));
        p.setPen(dark);
        if (type == SS_ETCHEDHORZ) {
          p.drawLine(0, 0, width() - 1, 0);
          p.setPen(Qt::white);
          p.drawLine(0, 1, width() - 1, 1);
        } else if (type == SS_ETCHEDVERT) {
          p.drawLine(0, 0, 0, height() - 1);
          p.setPen(Qt::white);
          p.drawLine(1, 0, 1, height() - 1);
        } else {
          p.drawRect(r.adjusted(0, 0, -2, -2));
          p.setPen(Qt::white);
          p.drawRect(r.adjusted(1, 1, -1, -1));
        }
        return;
      }
      default:
        break;
    }
    const ControlColors colors = askColors(hwnd_, WM_CTLCOLORSTATIC);
    // A hollow brush leaves the background unpainted, so whatever lies beneath shows through.
    if (colors.back.style() != Qt::NoBrush) p.fillRect(r, colors.back);
    if (type == SS_BITMAP || type == SS_ICON) {
      QImage image = type == SS_BITMAP ? imageOfBitmap(bitmap) : iconImage(icon);
      // A null handle, or one that yields no image, leaves only the background.
      if (image.isNull()) return;
      QPoint at(0, 0);
      // A 20×20 icon in a 100×40 control lands at (40, 10). An image larger than the control gets
      // negative offsets and is cropped on both sides.
      if (style & SS_CENTERIMAGE) at = QPoint((width() - image.width()) / 2, (height() - image.height()) / 2);
      p.drawImage(at, image);
      return;
    }
    // SS_CENTER and SS_RIGHT choose the horizontal alignment, and every other type aligns left.
    // Only the three plain text types wrap words.
    int flags = Qt::AlignTop;
    if (type == SS_CENTER)
      flags |= Qt::AlignHCenter;
    else if (type == SS_RIGHT)
      flags |= Qt::AlignRight;
    else
      flags |= Qt::AlignLeft;
    if (type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT) flags |= Qt::TextWordWrap;
    if (style & SS_CENTERIMAGE) flags = (flags & ~Qt::AlignTop) | Qt::AlignVCenter;
    // Unless SS_NOPREFIX is set, "&File" draws as File with the F underlined, and "&&" shows a
    // single ampersand.
    if (!(style & SS_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    p.setPen(isEnabled() ? colors.text : QColor::fromRgb(toQRgb(GetSysColor(COLOR_GRAYTEXT))));
    p.setFont(font());
    QString shown = text;
    // Each CRLF pair becomes one line break before drawing.
    shown.replace("\r\n", "\n");
    p.drawText(r, flags, shown);
  }

 private:
  const HWND hwnd_;
};

// Handles image messages and SS_NOTIFY click notifications; everything else is left to default
// processing.
class StaticBehaviour final : public WindowBehaviour {
 public:
  explicit StaticBehaviour(StaticWidget* w) : widget_(w) {}

  LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    switch (msg) {
      case STM_SETIMAGE:
        if (wParam == IMAGE_BITMAP) {
          // The new bitmap handle is stored and the previous one is handed back to the caller.
          HBITMAP previous = std::exchange(widget_->bitmap, reinterpret_cast<HBITMAP>(lParam));
          widget_->update();
          return reinterpret_cast<LRESULT>(previous);
        }
        // An icon is rerouted as STM_SETICON with the handle moved into wParam, so both paths
        // share one swap. Other image types change nothing and return 0.
        if (wParam == IMAGE_ICON) return handle(hwnd, STM_SETICON, static_cast<WPARAM>(lParam), 0, handled);
        return 0;
      case STM_GETIMAGE:
        // Any type other than IMAGE_BITMAP returns the icon.
        return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(widget_->bitmap)
                                      : reinterpret_cast<LRESULT>(widget_->icon);
      case STM_SETICON: {
        HICON previous = std::exchange(widget_->icon, reinterpret_cast<HICON>(wParam));
        widget_->update();
        return reinterpret_cast<LRESULT>(previous);
      }
      case STM_GETICON:
        return reinterpret_cast<LRESULT>(widget_->icon);
      case WM_LBUTTONDOWN:
        // handled stays false so default processing still sees the press after the parent is
        // notified.
        if (styleOf(hwnd) & SS_NOTIFY) notifyParent(hwnd, STN_CLICKED);
        handled = false;
        return 0;
      case WM_LBUTTONDBLCLK:
        // Double-clicks arrive only because the class is registered with CS_DBLCLKS.
        if (styleOf(hwnd) & SS_NOTIFY) notifyParent(hwnd, STN_DBLCLK);
        handled = false;
        return 0;
    }
    handled = false;
    return 0;
  }
  // Any change of the window text replaces the drawn text and repaints.
  void textChanged(HWND, std::u16string_view text) override {
    widget_->text = qstr(text);
    widget_->update();
  }

 private:
  QPointer<StaticWidget> widget_;
};

}  // namespace

void registerStaticClass() {
  registerWidgetClass(
      WC_STATIC,
      [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
        auto* w = new StaticWidget(host.hwnd, parent);
        applyCreationGeometry(w, cs);
        // lpszName may carry an integer resource id instead of text; then the control starts with
        // no text.
        if (cs.lpszName && !IS_INTRESOURCE(cs.lpszName)) w->text = QString::fromUtf16(cs.lpszName);
        // Without SS_NOTIFY the mouse goes to the window below, as with
        // HTTRANSPARENT.
        if (!(cs.style & SS_NOTIFY)) w->setAttribute(Qt::WA_TransparentForMouseEvents);
        host.widget = w;
        host.behaviour = std::make_unique<StaticBehaviour>(w);
      },
      CS_DBLCLKS);
}

}  // namespace kv::ui
