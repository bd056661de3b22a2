// The status bar (msctls_statusbar32): a strip along the bottom of its parent
// with parts whose right edges SB_SETPARTS gives (-1: to the end). It keeps
// itself at the bottom as the parent changes size.
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/core/input_route.h"
#include "platform/ui/gdi/gdi_qt.h"

namespace kv::ui {
namespace {

// rights[i] is the right edge of part i and texts[i] is its text. The two vectors stay the same
// length, always at least one, so painting can index texts by part.
class StatusBar final : public Routed<QWidget> {
 public:
  explicit StatusBar(QWidget* parent) : Routed<QWidget>(parent) {
    // Watches the parent's resize events so the bar can re-dock itself.
    if (parent) parent->installEventFilter(this);
    rights = {-1};
    texts.resize(1);
  }
  std::vector<int> rights;
  std::vector<QString> texts;

  // Ignores the creation geometry. With a 16-pixel font, the bar is 22 pixels high, placed at y =
  // parent height − 22 and as wide as the parent.
  void place() {
    QWidget* parent = parentWidget();
    if (!parent) return;
    const int h = fontMetrics().height() + 6;
    setGeometry(0, parent->height() - h, parent->width(), h);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == parentWidget() && e->type() == QEvent::Resize) place();
    // Returns false so the parent still receives its own resize event.
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgb(toQRgb(GetSysColor(COLOR_BTNFACE))));
    const QColor dark = QColor::fromRgb(toQRgb(GetSysColor(COLOR_BTNSHADOW)));
    int left = 0;
    for (size_t i = 0; i < rights.size(); ++i) {
      // Negative edges and edges past the width stop at the width. In a 300-wide bar, edges {100,
      // 200, -1} give parts at 0, 100 and 200, each 98 wide, with a 2-pixel gap. Edges out of
      // order give zero-width parts.
      int right = rights[i] < 0 ? width() : std::min(rights[i], width());
      QRect part(left, 2, std::max(right - left - 2, 0), height() - 3);
      p.setPen(dark);
      // Dark top and left lines with white bottom and right lines make each part look sunken.
      p.drawLine(part.topLeft(), part.topRight());
      p.drawLine(part.topLeft(), part.bottomLeft());
      p.setPen(Qt::white);
      p.drawLine(part.bottomLeft(), part.bottomRight());
      p.drawLine(part.topRight(), part.bottomRight());
      p.setPen(QColor::fromRgb(toQRgb(GetSysColor(COLOR_BTNTEXT))));
      p.drawText(part.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texts[i]);
      left = right;
    }
  }
};

class StatusBarBehaviour final : public WindowBehaviour {
 public:
  explicit StatusBarBehaviour(StatusBar* bar) : bar_(bar) {}

  LRESULT handle(HWND, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    switch (msg) {
      case SB_SETPARTS: {
        const int n = static_cast<int>(wParam);
        const auto* rights = reinterpret_cast<const int*>(lParam);
        // A count outside 1..256 or a null array leaves the parts unchanged. Otherwise texts of
        // kept parts survive, extra ones are dropped and new ones start empty.
        if (n < 1 || n > 256 || !rights) return FALSE;
        bar_->rights.assign(rights, rights + n);
        bar_->texts.resize(static_cast<size_t>(n));
        bar_->update();
        return TRUE;
      }
      case SB_GETPARTS: {
        auto* out = reinterpret_cast<int*>(lParam);
        // Copies at most wParam edges, and out may be null. The return value is always the total
        // number of parts.
        for (size_t i = 0; out && i < bar_->rights.size() && i < wParam; ++i) out[i] = bar_->rights[i];
        return static_cast<LRESULT>(bar_->rights.size());
      }
      case SB_SETTEXTW: {
        // Only the low byte of wParam selects the part; higher bits are ignored.
        const size_t part = wParam & 0xFF;
        if (part >= bar_->texts.size()) return FALSE;
        bar_->texts[part] = lParam ? QString::fromUtf16(reinterpret_cast<LPCWSTR>(lParam)) : QString();
        bar_->update();
        return TRUE;
      }
      case SB_GETTEXTW: {
        const size_t part = wParam & 0xFF;
        if (part >= bar_->texts.size()) return 0;
        std::u16string text = ustr(bar_->texts[part]);
        if (auto* out = reinterpret_cast<LPWSTR>(lParam)) {
          // Writes the text followed by a terminating zero. The return value counts UTF-16 units
          // without the terminator.
          std::copy(text.begin(), text.end(), out);
          out[text.size()] = 0;
        }
        return static_cast<LRESULT>(text.size());
      }
      case SB_GETTEXTLENGTHW: {
        const size_t part = wParam & 0xFF;
        return part < bar_->texts.size() ? static_cast<LRESULT>(bar_->texts[part].size()) : 0;
      }
      case WM_SIZE:
        // handled stays false so default processing also sees WM_SIZE.
        bar_->place();
        handled = false;
        return 0;
    }
    handled = false;
    return 0;
  }
  // The window text is shown in part 0.
  void textChanged(HWND, std::u16string_view text) override {
    bar_->texts[0] = qstr(text);
    bar_->update();
  }

 private:
  QPointer<StatusBar> bar_;
};

}  // namespace

void registerStatusBarClass() {
  registerWidgetClass(STATUSCLASSNAME, [](WidgetHost& host, const CREATESTRUCTW&, QWidget* parent) {
    auto* bar = new StatusBar(parent);
    // Docked at once, so the bar sits at the bottom before the parent's first resize.
    bar->place();
    host.widget = bar;
    host.behaviour = std::make_unique<StatusBarBehaviour>(bar);
  });
}

}  // namespace kv::ui
