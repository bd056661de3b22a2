// The Button class: push buttons, check boxes, radio buttons, group boxes
// and owner-drawn buttons. Qt's buttons react to input that reaches them
// through the window's procedure; their clicks become BN_CLICKED.
#include <QCheckBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFrame>

#include "platform/ui/controls/control_common.h"
#include "platform/ui/core/input_route.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/gdi/gdi_qt.h"

namespace kv::ui {
namespace {

// The kind is the low nibble of the style, so other bits such as WS_GROUP or the notify bit leave
// it unchanged; 0x4009 still gives BS_AUTORADIOBUTTON (0x9).
DWORD kindOf(DWORD style) { return style & BS_TYPEMASK; }

bool isRadio(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool isCheck(DWORD kind) {
  return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
}

// Adds nothing to Routed<QPushButton>; its clicks reach the parent through the clicked connection
// made in registerButtonClass.
class PushButton final : public Routed<QPushButton> {
 public:
  using Routed<QPushButton>::Routed;
};

// Check boxes of the plain (not automatic) kinds keep their state when
// clicked: the program decides.
class CheckBox final : public Routed<QCheckBox> {
 public:
  // hwnd_ lets the widget read its window's style at click time, so a BM_SETSTYLE that changes the
  // kind takes effect on the next click.
  CheckBox(HWND hwnd, QWidget* parent) : Routed<QCheckBox>(parent), hwnd_(hwnd) {}

 protected:
  // Qt calls this on a click. Only the automatic kinds change state here, so a BS_CHECKBOX or
  // BS_3STATE stays as it was, and the program sets it with BM_SETCHECK after BN_CLICKED.
  void nextCheckState() override {
    DWORD kind = kindOf(styleOf(hwnd_));
    if (kind == BS_AUTOCHECKBOX) setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    // The three-state cycle goes unchecked, then checked, then partial, then back to unchecked.
    if (kind == BS_AUTO3STATE)
      setCheckState(checkState() == Qt::Unchecked ? Qt::Checked
                    : checkState() == Qt::Checked ? Qt::PartiallyChecked
                                                  : Qt::Unchecked);
  }

 private:
  const HWND hwnd_;
};

// Radio buttons: an automatic one checks itself and clears the automatic
// radio buttons of its group (the siblings from the WS_GROUP before it to
// the next WS_GROUP); a plain one leaves it to the program.
class RadioButton final : public Routed<QRadioButton> {
 public:
  // Qt's own exclusivity is off, so grouping follows WS_GROUP among the window siblings rather
  // than Qt's same-parent rule, and plain radio buttons never change by themselves.
  RadioButton(HWND hwnd, QWidget* parent) : Routed<QRadioButton>(parent), hwnd_(hwnd) { setAutoExclusive(false); }

 protected:
  void nextCheckState() override {
    // Plain radio buttons stay as they are, while the clicked signal still sends BN_CLICKED.
    if (kindOf(styleOf(hwnd_)) != BS_AUTORADIOBUTTON) return;
    setChecked(true);
    // The group is sought among the parent's child windows in their order; if this window is not
    // among them, nothing else is cleared.
    HWND parent = GetParent(hwnd_);
    auto siblings = childWindows(parent);
    auto self = std::find(siblings.begin(), siblings.end(), hwnd_);
    if (self == siblings.end()) return;
    // Walks back to the nearest sibling with WS_GROUP, or to the first sibling when none has it;
    // this window counts if it carries WS_GROUP itself. For siblings A(WS_GROUP), B, self,
    // D(WS_GROUP), first is A, and the forward scan clears A and B and stops at D.
    auto first = self;
    while (first != siblings.begin() && !(styleOf(*first) & WS_GROUP)) --first;
    for (auto it = first; it != siblings.end(); ++it) {
      if (it != first && (styleOf(*it) & WS_GROUP)) break;
      // Only Button-class siblings of the automatic radio kind are cleared, each through a
      // BM_SETCHECK message to its window.
      if (*it != hwnd_ && isButtonClass(*it) && kindOf(styleOf(*it)) == BS_AUTORADIOBUTTON)
        SendMessageW(*it, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

 private:
  const HWND hwnd_;
};

// A group box: a frame with its title, behind its siblings, blind to the
// mouse.
class GroupBox final : public QWidget {
 public:
  // Mouse events pass through the frame to the controls drawn inside it.
  GroupBox(HWND hwnd, QWidget* parent) : QWidget(parent), hwnd_(hwnd) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QString text;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // The colours are asked for again on every paint, so a parent that changes its
    // WM_CTLCOLORSTATIC answer shows the change at the next repaint.
    const ControlColors colors = askColors(hwnd_, WM_CTLCOLORSTATIC);
    const QFontMetrics m(font());
    // The frame starts half a text line down, so the title drawn at the top sits across its upper
    // edge.
    const int top = m.height() / 2;
    const QColor dark = QColor::fromRgb(toQRgb(GetSysColor(COLOR_BTNSHADOW)));
    // Two rectangles, shadow colour and then white one pixel right and down, give an etched line;
    // each is 2 pixels short so both fit inside the widget.
    p.setPen(dark);
    p.drawRect(QRect(0, top, width() - 2, height() - top - 2));
    p.setPen(Qt::white);
    p.drawRect(QRect(1, top + 1, width() - 2, height() - top - 2));
    if (text.isEmpty()) return;
    // The width is measured with the '&' markers removed, because TextShowMnemonic turns them into
    // underlines instead of drawing them; 4 pixels of padding are added, and the title starts 8
    // pixels in.
    QRect title(8, 0, m.horizontalAdvance(QString(text).remove('&')) + 4, m.height());
    // Filling the title area blanks the frame line behind it. It uses the parent's brush, or the
    // palette's window colour when the parent gave NoBrush.
    p.fillRect(title, colors.back.style() != Qt::NoBrush ? colors.back : palette().window());
    // A disabled title is drawn in the shadow colour.
    p.setPen(isEnabled() ? colors.text : dark);
    p.setFont(font());
    p.drawText(title.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
  }

 private:
  const HWND hwnd_;
};

// An owner-drawn button: the parent draws it on WM_DRAWITEM, into the
// button's surface; a press and release over it is a click.
class OwnerDrawButton final : public Routed<QWidget> {
 public:
  // Painting is opaque because paintEvent covers the whole widget with the surface image; strong
  // focus lets the button take keyboard focus and react to Space.
  OwnerDrawButton(HWND hwnd, QWidget* parent) : Routed<QWidget>(parent), hwnd_(hwnd) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
  }
  bool pressed = false;

  // Mouse clicks, Space and BM_CLICK all end here, sending WM_COMMAND with BN_CLICKED to the
  // parent.
  void click() { notifyParent(hwnd_, BN_CLICKED); }

 protected:
  // The parent does the drawing. The host surface is resized and filled with the button-face
  // colour, the parent gets WM_DRAWITEM with a DC of this window, and the surface image is then
  // copied to the screen. With no host, nothing is painted.
  void paintEvent(QPaintEvent*) override {
    auto host = hostOf(hwnd_);
    if (!host) return;
    Surface& surface = host->surface();
    surface.resize(size(), toQRgb(GetSysColor(COLOR_BTNFACE)));
    HDC dc = GetDC(hwnd_);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd_));
    dis.itemAction = ODA_DRAWENTIRE;
    // Pressed and focused gives ODS_SELECTED|ODS_FOCUS = 0x11; a disabled button adds
    // ODS_DISABLED.
    dis.itemState = (pressed ? ODS_SELECTED : 0) | (hasFocus() ? ODS_FOCUS : 0) | (isEnabled() ? 0 : ODS_DISABLED);
    dis.hwndItem = hwnd_;
    dis.hDC = dc;
    dis.rcItem = RECT{0, 0, width(), height()};
    // SendMessageW returns after the parent has drawn, so the DC is released and the image copied
    // only once drawing is done.
    SendMessageW(GetParent(hwnd_), WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
    ReleaseDC(hwnd_, dc);
    QPainter p(this);
    p.drawImage(0, 0, surface.image);
  }
  void mousePressEvent(QMouseEvent* e) override {
    // The default action for a left press arms the button and repaints it as selected; other
    // buttons leave it unarmed.
    routeMouse(hwnd_, this, e, WM_LBUTTONDOWN, [&] {
      if (e->button() != Qt::LeftButton) return;
      pressed = true;
      update();
    });
  }
  // A double-click counts as another press, so two quick clicks send BN_CLICKED twice.
  void mouseDoubleClickEvent(QMouseEvent* e) override { mousePressEvent(e); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    routeMouse(hwnd_, this, e, WM_LBUTTONUP, [&] {
      // A release clicks only if this widget saw the press and the pointer is still inside;
      // releasing outside only disarms the button.
      if (e->button() != Qt::LeftButton || !pressed) return;
      pressed = false;
      update();
      if (rect().contains(e->position().toPoint())) click();
    });
  }
  // Repaints on focus changes so the parent redraws with ODS_FOCUS set or cleared.
  void focusInEvent(QFocusEvent* e) override {
    Routed<QWidget>::focusInEvent(e);
    update();
  }
  void focusOutEvent(QFocusEvent* e) override {
    Routed<QWidget>::focusOutEvent(e);
    update();
  }
  void keyPressEvent(QKeyEvent* e) override {
    routeKey(hwnd_, e, true, [&] {
      // Space arms the button like a mouse press; other keys are ignored so Qt passes them on to
      // the parent widget.
      if (e->key() == Qt::Key_Space) {
        pressed = true;
        update();
      } else {
        e->ignore();
      }
    });
  }
  void keyReleaseEvent(QKeyEvent* e) override {
    routeKey(hwnd_, e, false, [&] {
      // Only a Space release that follows a Space press clicks; a release with nothing armed does
      // nothing.
      if (e->key() == Qt::Key_Space && pressed) {
        pressed = false;
        update();
        click();
      } else {
        e->ignore();
      }
    });
  }

 private:
  const HWND hwnd_;
};

// Answers the BM_* messages for every kind. widget_ is a QPointer and turns null once the widget
// is destroyed; the QAbstractButton cast is null for group boxes and owner-drawn buttons.
class ButtonBehaviour final : public WindowBehaviour {
 public:
  explicit ButtonBehaviour(QWidget* w) : widget_(w) {}

  LRESULT handle(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) override {
    handled = true;
    auto* button = qobject_cast<QAbstractButton*>(widget_.data());
    switch (msg) {
      case BM_GETCHECK:
        // Check boxes report three states. Radio buttons report checked or unchecked, while push,
        // group and owner-drawn buttons always report unchecked.
        if (auto* check = qobject_cast<QCheckBox*>(button))
          return check->checkState() == Qt::Checked            ? BST_CHECKED
                 : check->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                               : BST_UNCHECKED;
        return button && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
      case BM_SETCHECK:
        if (auto* check = qobject_cast<QCheckBox*>(button)) {
          // Any wParam other than BST_CHECKED or BST_INDETERMINATE clears a check box; a radio
          // button is checked only by BST_CHECKED.
          check->setCheckState(wParam == BST_CHECKED         ? Qt::Checked
                               : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                             : Qt::Unchecked);
        } else if (button && button->isCheckable()) {
          button->setChecked(wParam == BST_CHECKED);
        }
        return 0;
      case BM_GETSTATE: {
        // Reuses BM_GETCHECK for the low bits, then ORs in BST_PUSHED (4) and BST_FOCUS (8); a
        // checked, focused box gives 1|8 = 9.
        LRESULT state = handle(hwnd, BM_GETCHECK, 0, 0, handled);
        if (button && button->isDown()) state |= BST_PUSHED;
        if (widget_ && widget_->hasFocus()) state |= BST_FOCUS;
        return state;
      }
      case BM_SETSTATE:
        if (button) button->setDown(wParam != 0);
        // Owner-drawn buttons keep their own pressed flag, which paintEvent turns into
        // ODS_SELECTED.
        if (auto* owner = dynamic_cast<OwnerDrawButton*>(widget_.data())) {
          owner->pressed = wParam != 0;
          owner->update();
        }
        return 0;
      case BM_SETSTYLE: {
        LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        // Only the low 16 bits of the style are replaced by wParam, and the window style bits
        // above them stay; a nonzero lParam asks for a repaint.
        SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(0xFFFF)) | (wParam & 0xFFFF));
        if (auto* push = qobject_cast<QPushButton*>(button))
          push->setDefault((wParam & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        if (lParam && widget_) widget_->update();
        return 0;
      }
      case BM_CLICK:
        // QAbstractButton::click runs nextCheckState and emits clicked, so BM_CLICK behaves like a
        // mouse click, including the automatic state change and BN_CLICKED.
        if (button)
          button->click();
        else if (auto* owner = dynamic_cast<OwnerDrawButton*>(widget_.data()))
          owner->click();
        return 0;
      case BM_SETIMAGE: {
        // The handle is stored as given and returned by BM_GETIMAGE, and the previous one goes
        // back to the caller; the button only shows an icon made from its image.
        LRESULT previous = reinterpret_cast<LRESULT>(image_);
        image_ = reinterpret_cast<HANDLE>(lParam);
        if (button) {
          QImage img = wParam == IMAGE_ICON ? iconImage(reinterpret_cast<HICON>(lParam))
                                            : imageOfBitmap(reinterpret_cast<HBITMAP>(lParam));
          // A null image, as from lParam 0, removes the icon; otherwise the icon is shown at the
          // image's own size.
          button->setIcon(img.isNull() ? QIcon() : QIcon(QPixmap::fromImage(img)));
          if (!img.isNull()) button->setIconSize(img.size());
        }
        return previous;
      }
      case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(image_);
      case WM_SETFOCUS:
        // BN_SETFOCUS is sent only with the notify style, and the message is then left marked
        // unhandled.
        if (styleOf(hwnd) & BS_NOTIFY_FOCUS) notifyParent(hwnd, BN_SETFOCUS);
        handled = false;
        return 0;
    }
    handled = false;
    return 0;
  }

  // Window text becomes the button label or the group box title, which needs its own update call
  // because GroupBox is a plain QWidget. For an owner-drawn button it only triggers a repaint, and
  // its parent draws any text.
  void textChanged(HWND, std::u16string_view text) override {
    if (auto* button = qobject_cast<QAbstractButton*>(widget_.data()))
      button->setText(qstr(text));
    else if (auto* group = dynamic_cast<GroupBox*>(widget_.data())) {
      group->text = qstr(text);
      group->update();
    } else if (widget_) {
      widget_->update();
    }
  }

 private:
  // Local value for the notify style, tested on WM_SETFOCUS.
  static constexpr DWORD BS_NOTIFY_FOCUS = 0x4000;  // BS_NOTIFY
  QPointer<QWidget> widget_;
  // The last handle given by BM_SETIMAGE, kept for BM_GETIMAGE and never freed here.
  HANDLE image_ = nullptr;
};

}  // namespace

void registerButtonClass() {
  // Builds the widget for each new Button window from its creation style. The kind picks the
  // widget class once; a later BM_SETSTYLE changes the style bits but not the widget.
  registerWidgetClass(WC_BUTTON, [](WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
    const DWORD kind = kindOf(static_cast<DWORD>(cs.style));
    // lpszName may be a resource ordinal rather than a string; in that case the text starts empty.
    const QString text = cs.lpszName && !IS_INTRESOURCE(cs.lpszName) ? QString::fromUtf16(cs.lpszName) : QString();
    const HWND hwnd = host.hwnd;
    QWidget* w = nullptr;
    if (kind == BS_GROUPBOX) {
      auto* group = new GroupBox(hwnd, parent);
      group->text = text;
      w = group;
    } else if (kind == BS_OWNERDRAW) {
      w = new OwnerDrawButton(hwnd, parent);
    } else {
      QAbstractButton* button;
      if (isCheck(kind)) {
        auto* check = new CheckBox(hwnd, parent);
        // Only the two three-state kinds get a tristate box.
        check->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
        button = check;
      } else if (isRadio(kind)) {
        button = new RadioButton(hwnd, parent);
      } else {
        auto* push = new PushButton(parent);
        push->setDefault(kind == BS_DEFPUSHBUTTON);
        // With autoDefault off, focus alone never makes a push button the default; only
        // BS_DEFPUSHBUTTON does.
        push->setAutoDefault(false);
        button = push;
      }
      button->setText(text);
      button->setMouseTracking(true);
      // Every kind, automatic or plain, reports its clicks as BN_CLICKED; the connection ends with
      // the button.
      QObject::connect(button, &QAbstractButton::clicked, button, [hwnd] { notifyParent(hwnd, BN_CLICKED); });
      w = button;
    }
    applyCreationGeometry(w, cs);
    host.widget = w;
    // The behaviour holds the widget through a QPointer, so messages arriving after the widget is
    // gone fall back to its null checks.
    host.behaviour = std::make_unique<ButtonBehaviour>(w);
  });
}

}  // namespace kv::ui
