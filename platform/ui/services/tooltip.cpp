/*
 * Implements tooltip windows: registerTooltipClass gives each new tooltip window a TipWidget to
 * draw and a TooltipBehaviour that answers TTM_ messages against its list of tools. The behaviour
 * also filters every application event. Mouse moves go to track(), which finds the first tool
 * under the pointer and starts the hover_ timer. When that timer fires, showTip() lays out and
 * shows the widget and starts the pop_ timer, and hideTip() stops both timers. current_ indexes
 * tools_ and is shared by all of these paths. tooltipState reads the result back.
 */
#include "platform/ui/services/tooltip.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/gdi/gdi_qt.h"

namespace kv::ui {
namespace {

// Delays are in milliseconds. TTM_SETDELAYTIME restores these values when it is given a negative
// value.
constexpr int kDefaultInitial = 500;
constexpr int kDefaultAutoPop = 5000;
constexpr int kPointer = 12;  // height of a balloon's pointer

// A tool is keyed by its window and id. rect is in that window's client coordinates and is ignored
// with TTF_IDISHWND.
struct Tool {
  UINT flags = 0;
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  RECT rect{};
  std::u16string text;
};

// The tip itself: a frameless top-level window; a balloon is shaped by a
// mask, so it needs no compositor.
class TipWidget final : public QWidget {
 public:
  // WA_ShowWithoutActivating keeps focus on the program's window when the tip appears.
  TipWidget() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
  }

  bool balloon = false;
  bool prefix = true;
  QString title, text;
  int icon = 0;
  QColor fore, back;
  // Zero or less means no wrapping: textFlags() adds TextWordWrap only for a positive width.
  int maxWidth = -1;
  bool pointerUp = true;  // the balloon's pointer on its top edge

  // Lays the tip out for a point on the screen: its pointer (or corner)
  // there, kept on the screen.
  void placeAt(QPoint point) {
    const QFontMetrics m(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics mb(bold);
    const int flags = textFlags();
    // Without a maximum width the text is measured in a 2000-pixel box, so lines break only where
    // the text breaks them.
    QRect textBox = m.boundingRect(QRect(0, 0, maxWidth > 0 ? maxWidth : 2000, 2000), flags, text);
    int titleWidth = title.isEmpty() ? 0 : mb.horizontalAdvance(title) + (icon ? 20 : 0);
    int titleHeight = title.isEmpty() ? 0 : std::max(mb.height(), icon ? 16 : 0) + 4;
    // The padding of 12 and 8 matches the 6 and 4 insets that paintEvent takes off each side. For
    // example, a 100x15 text box with no title gives w 112 and h 23, or 35 in a balloon.
    int w = std::max(textBox.width(), titleWidth) + 12;
    int h = textBox.height() + titleHeight + 8;
    const QRect screen =
        QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);
    int x = balloon ? point.x() - 20 : point.x();
    int y = point.y();
    pointerUp = true;
    if (balloon) h += kPointer;
    // When the tip would pass the screen's bottom, it goes above the point instead. A plain tip
    // also rises 20 more to clear the offset that showTip added.
    if (y + h > screen.bottom()) {
      y = point.y() - h - (balloon ? 0 : 20);
      pointerUp = false;
    }
    // The upper bound is at least screen.left(), so a tip wider than the screen is pinned to the
    // left edge and clamp never gets a low bound above its high bound.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() - w));
    // pointerX_ is the pointer's offset inside the tip. For example, point.x 500 with a balloon at
    // x 480 gives 20, kept between 10 and w - 10.
    pointerX_ = std::clamp(point.x() - x, 10, std::max(10, w - 10));
    setGeometry(x, y, w, h);
    if (balloon)
      setMask(QRegion(shape().toFillPolygon().toPolygon()));
    else
      clearMask();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QColor(0, 0, 0));
    p.setBrush(back);
    if (balloon)
      p.drawPath(shape());
    else
      p.drawRect(rect().adjusted(0, 0, -1, -1));
    // body is the text area inside the 6/4 padding. A balloon also gives up the kPointer band on
    // the side where its pointer sits.
    QRect body = rect().adjusted(6, 4, -6, -4);
    if (balloon) body.adjust(0, pointerUp ? kPointer : 0, 0, pointerUp ? 0 : -kPointer);
    p.setPen(fore);
    if (!title.isEmpty()) {
      int x = body.left();
      if (icon) {
        // icon 1 to 3 selects the information, warning or error pixmap, and clamp keeps the array
        // index in range.
        static const QStyle::StandardPixmap kinds[] = {QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxWarning,
                                                       QStyle::SP_MessageBoxCritical};
        p.drawPixmap(x, body.top(), style()->standardIcon(kinds[std::clamp(icon, 1, 3) - 1]).pixmap(16, 16));
        x += 20;
      }
      QFont bold = font();
      bold.setBold(true);
      p.setFont(bold);
      p.drawText(QRect(x, body.top(), body.right() - x, QFontMetrics(bold).height() + 2),
                 Qt::AlignLeft | Qt::AlignVCenter, title);
      // Moves the text below the title by the same height formula that placeAt used for
      // titleHeight.
      body.setTop(body.top() + std::max(QFontMetrics(bold).height(), icon ? 16 : 0) + 4);
    }
    p.setFont(font());
    p.drawText(body, textFlags(), text);
  }

 private:
  // placeAt and paintEvent both use these flags, so the measured and the drawn text agree.
  int textFlags() const {
    return Qt::AlignLeft | Qt::AlignTop | (maxWidth > 0 ? Qt::TextWordWrap : 0) | (prefix ? Qt::TextShowMnemonic : 0);
  }

  // The balloon outline is a rounded body that leaves kPointer pixels free on one edge, joined to
  // a triangle whose tip starts at pointerX_ on that edge. It serves both as the mask and as the
  // painted outline.
  QPainterPath shape() const {
    QPainterPath path;
    const QRectF body = pointerUp ? QRectF(0, kPointer, width() - 1, height() - kPointer - 1)
                                  : QRectF(0, 0, width() - 1, height() - kPointer - 1);
    path.addRoundedRect(body, 8, 8);
    QPolygonF pointer;
    if (pointerUp)
      pointer << QPointF(pointerX_, 0) << QPointF(pointerX_ + 4, kPointer + 1) << QPointF(pointerX_ + 14, kPointer + 1);
    else
      pointer << QPointF(pointerX_, height() - 1) << QPointF(pointerX_ + 4, body.bottom() - 1)
              << QPointF(pointerX_ + 14, body.bottom() - 1);
    QPainterPath tip;
    tip.addPolygon(pointer);
    return path.united(tip);
  }

  int pointerX_ = 10;
};

class TooltipBehaviour final : public WindowBehaviour, public QObject {
 public:
  // The style bits and the system info colours are read once, at creation.
  TooltipBehaviour(HWND hwnd, TipWidget* tip, DWORD style) : hwnd_(hwnd), tip_(tip), style_(style) {
    tip->balloon = style & TTS_BALLOON;
    tip->prefix = !(style & TTS_NOPREFIX);
    tip->fore = QColor::fromRgb(toQRgb(GetSysColor(COLOR_INFOTEXT)));
    tip->back = QColor::fromRgb(toQRgb(GetSysColor(COLOR_INFOBK)));
    hover_.setSingleShot(true);
    pop_.setSingleShot(true);
    QObject::connect(&hover_, &QTimer::timeout, this, [this] { showTip(); });
    QObject::connect(&pop_, &QTimer::timeout, this, [this] { hideTip(); });
    // The filter is installed on the whole application, so mouse and key events over any widget
    // reach eventFilter.
    qApp->installEventFilter(this);
  }
  ~TooltipBehaviour() override {
    // qApp may already be gone when the window is destroyed at exit.
    if (qApp) qApp->removeEventFilter(this);
  }

  LRESULT handle(HWND, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    switch (msg) {
      case TTM_ADDTOOLW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (!info || !info->hwnd) return FALSE;
        Tool tool;
        tool.flags = info->uFlags;
        tool.hwnd = info->hwnd;
        tool.id = info->uId;
        tool.rect = info->rect;
        // Text given as a resource number (IS_INTRESOURCE) is not loaded. Such a tool keeps empty
        // text, and showTip never shows empty text.
        if (info->lpszText && !IS_INTRESOURCE(info->lpszText)) tool.text = info->lpszText;
        // A tool with the same window and id is replaced, so adding it twice leaves one entry, at
        // the end.
        std::erase_if(tools_, [&](const Tool& t) { return t.hwnd == tool.hwnd && t.id == tool.id; });
        tools_.push_back(tool);
        return TRUE;
      }
      case TTM_DELTOOLW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (info) std::erase_if(tools_, [&](const Tool& t) { return t.hwnd == info->hwnd && t.id == info->uId; });
        // current_ is an index. The tip is hidden only when that index no longer falls inside the
        // shortened list.
        if (current_ >= static_cast<int>(tools_.size())) hideTip();
        return 0;
      }
      case TTM_UPDATETIPTEXTW:
      case TTM_NEWTOOLRECTW: {
        const auto* info = reinterpret_cast<const TOOLINFOW*>(lParam);
        if (!info) return 0;
        for (auto& t : tools_) {
          if (t.hwnd != info->hwnd || t.id != info->uId) continue;
          if (msg == TTM_NEWTOOLRECTW)
            t.rect = info->rect;
          else
            t.text =
                info->lpszText && !IS_INTRESOURCE(info->lpszText) ? std::u16string(info->lpszText) : std::u16string();
        }
        // While the tip is visible, its text is refreshed from the current tool after any update.
        if (tip_->isVisible() && current_ >= 0)
          tip_->text = qstr(tools_[static_cast<size_t>(current_)].text), tip_->update();
        return 0;
      }
      case TTM_GETTEXTW: {
        auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
        if (!info || !info->lpszText) return 0;
        for (auto& t : tools_)
          if (t.hwnd == info->hwnd && t.id == info->uId) copyOut(t.text, info->lpszText, wParam ? wParam : 80);
        return 0;
      }
      case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(tools_.size());
      case TTM_SETTITLEW:
        // Values 4 to 0xFFFF are refused. Anything larger is treated as an icon handle and drawn
        // as the information icon, and 0 means no icon.
        if (wParam > 3 && wParam < 0x10000) return FALSE;
        tip_->icon = static_cast<int>(wParam > 3 ? 1 : wParam);
        tip_->title = lParam ? QString::fromUtf16(reinterpret_cast<LPCWSTR>(lParam)) : QString();
        return TRUE;
      case TTM_SETTIPTEXTCOLOR:
        // Only the low 24 bits, the RGB part, are kept.
        foreColor_ = static_cast<COLORREF>(wParam) & 0xFFFFFF;
        tip_->fore = QColor::fromRgb(toQRgb(foreColor_));
        return 0;
      case TTM_SETTIPBKCOLOR:
        backColor_ = static_cast<COLORREF>(wParam) & 0xFFFFFF;
        tip_->back = QColor::fromRgb(toQRgb(backColor_));
        return 0;
      case TTM_GETTIPTEXTCOLOR:
        return foreColor_;
      case TTM_GETTIPBKCOLOR:
        return backColor_;
      case TTM_SETDELAYTIME: {
        // The low word is sign-extended, so 0xFFFF becomes -1 and selects the default.
        const int value = static_cast<int>(static_cast<short>(LOWORD(static_cast<DWORD>(lParam))));
        switch (wParam) {
          case TTDT_INITIAL:
            initial_ = value < 0 ? kDefaultInitial : value;
            break;
          case TTDT_AUTOPOP:
            autoPop_ = value < 0 ? kDefaultAutoPop : value;
            break;
          case TTDT_AUTOMATIC:
            initial_ = value < 0 ? kDefaultInitial : value;
            // One value sets both delays, with the pop delay ten times longer: 400 gives an
            // initial delay of 400 and a pop delay of 4000.
            autoPop_ = value < 0 ? kDefaultAutoPop : value * 10;
            break;
          default:
            break;
        }
        return 0;
      }
      case TTM_GETDELAYTIME:
        // Any wParam other than TTDT_AUTOPOP reports the initial delay.
        return wParam == TTDT_AUTOPOP ? autoPop_ : initial_;
      case TTM_SETMAXTIPWIDTH:
        // Returns the previous width. -1 means no wrapping.
        return std::exchange(tip_->maxWidth, static_cast<int>(lParam));
      case TTM_ACTIVATE:
        active_ = wParam != 0;
        if (!active_) hideTip();
        return 0;
      case TTM_POP:
        hideTip();
        return 0;
      case TTM_RELAYEVENT:
        return 0;  // the tooltip watches the mouse itself
    }
    // Messages not listed here are left to the window's default handling.
    handled = false;
    return 0;
  }

  TipState state() const {
    TipState s;
    s.visible = tip_ && tip_->isVisible();
    s.balloon = tip_->balloon;
    s.title = ustr(tip_->title);
    // The text is empty when no tool is current or current_ is out of range.
    s.text = current_ >= 0 && current_ < static_cast<int>(tools_.size()) ? tools_[static_cast<size_t>(current_)].text
                                                                         : std::u16string();
    // The icon is reported only when a title exists, because paintEvent draws it only beside a
    // title.
    s.icon = tip_->title.isEmpty() ? 0 : tip_->icon;
    s.textColor = foreColor_;
    s.backColor = backColor_;
    s.initialDelay = initial_;
    s.autoPopDelay = autoPop_;
    s.toolCount = static_cast<int>(tools_.size());
    if (s.visible) {
      QRect g = tip_->geometry();
      // QRect's right and bottom are inclusive, so 1 is added to give the exclusive RECT edges.
      s.shownAt = RECT{g.left(), g.top(), g.right() + 1, g.bottom() + 1};
    }
    return s;
  }

 protected:
  // Always returns false, so events still reach their widgets.
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        track(me->globalPosition().toPoint());
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
        if (tip_->isVisible() || hover_.isActive()) {
          hideTip();
          suppressed_ = current_;  // no tip again until the mouse leaves the tool
        }
        break;
      default:
        break;
    }
    return false;
  }

 private:
  // The global rectangle of a tool, and whether its window is under `at`.
  bool under(const Tool& tool, QPoint at) const {
    // Uses the whole widget with TTF_IDISHWND, otherwise the tool's rectangle, mapped to global
    // coordinates. The test then requires the widget under the point to be the tool's window or
    // one of its children, so a window covering the tool blocks the tip.
    QWidget* w = widgetOf(tool.hwnd);
    if (!w || !w->isVisible()) return false;
    QRect area = (tool.flags & TTF_IDISHWND) ? w->rect()
                                             : QRect(tool.rect.left, tool.rect.top, tool.rect.right - tool.rect.left,
                                                     tool.rect.bottom - tool.rect.top);
    if (!QRect(w->mapToGlobal(area.topLeft()), area.size()).contains(at)) return false;
    QWidget* top = QApplication::widgetAt(at);
    return !top || top == w || w->isAncestorOf(top);
  }

  void track(QPoint at) {
    if (!active_ || !IsWindow(hwnd_)) return;
    // When tools overlap, the first one in the list wins.
    int found = -1;
    for (size_t i = 0; i < tools_.size(); ++i)
      if (under(tools_[i], at)) {
        found = static_cast<int>(i);
        break;
      }
    // Moving to another tool, or off every tool, hides the tip and ends the suppression set by a
    // click.
    if (found != current_) {
      hideTip();
      current_ = found;
      suppressed_ = -1;
    }
    if (found < 0 || found == suppressed_ || tip_->isVisible()) return;
    QWidget* w = widgetOf(tools_[static_cast<size_t>(found)].hwnd);
    // Without TTS_ALWAYSTIP, a tool whose top-level window is inactive gets no tip.
    if (!(style_ & TTS_ALWAYSTIP) && w && !w->window()->isActiveWindow()) return;
    lastPoint_ = at;
    // A running timer is not restarted, so the delay counts from the first move over the tool.
    if (!hover_.isActive()) hover_.start(initial_);
  }

  void showTip() {
    if (current_ < 0 || current_ >= static_cast<int>(tools_.size())) return;
    const Tool& tool = tools_[static_cast<size_t>(current_)];
    if (tool.text.empty()) return;
    tip_->text = qstr(tool.text);
    tip_->text.replace("\r\n", "\n");
    // A plain tip sits 20 pixels below the pointer. A balloon's pointer starts just 2 below it.
    QPoint point = lastPoint_ + QPoint(0, tip_->balloon ? 2 : 20);
    if (tool.flags & TTF_CENTERTIP) {
      if (QWidget* w = widgetOf(tool.hwnd)) {
        QRect area = (tool.flags & TTF_IDISHWND)
                         ? w->rect()
                         : QRect(tool.rect.left, tool.rect.top, tool.rect.right - tool.rect.left,
                                 tool.rect.bottom - tool.rect.top);
        // With TTF_CENTERTIP the tip hangs from the middle of the tool's bottom edge, not from the
        // mouse.
        point = w->mapToGlobal(QPoint(area.center().x(), area.bottom()));
      }
    }
    tip_->placeAt(point);
    tip_->show();
    tip_->raise();
    // A pop delay of 0 leaves the tip up until something hides it.
    if (autoPop_ > 0) pop_.start(autoPop_);
  }

  void hideTip() {
    hover_.stop();
    pop_.stop();
    if (tip_) tip_->hide();
  }

  const HWND hwnd_;
  // QPointer becomes null if the widget is deleted first, which hideTip checks.
  QPointer<TipWidget> tip_;
  const DWORD style_;
  std::vector<Tool> tools_;
  QTimer hover_, pop_;
  int current_ = -1;
  int suppressed_ = -1;
  QPoint lastPoint_;
  int initial_ = kDefaultInitial;
  int autoPop_ = kDefaultAutoPop;
  bool active_ = true;
  COLORREF foreColor_ = GetSysColor(COLOR_INFOTEXT);
  COLORREF backColor_ = GetSysColor(COLOR_INFOBK);
};

}  // namespace

TipState tooltipState(HWND tooltip) {
  auto host = hostOf(tooltip);
  auto* behaviour = host ? dynamic_cast<TooltipBehaviour*>(host->behaviour.get()) : nullptr;
  // Returns an empty TipState when the handle is not a tooltip window.
  return behaviour ? behaviour->state() : TipState{};
}

void registerTooltipClass() {
  registerWidgetClass(TOOLTIPS_CLASS, [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget*) {
    auto* tip = new TipWidget();
    host.widget = tip;
    host.behaviour = std::make_unique<TooltipBehaviour>(host.hwnd, tip, static_cast<DWORD>(cs.style));
  });
}

}  // namespace kv::ui
