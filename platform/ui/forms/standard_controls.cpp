/*
 * Implements the standard form controls as child windows created through the Win32-style window
 * API that this platform layers over Qt widgets. Each control builds its window in makeWindow.
 * Properties set before the window exists are kept in members (value_, pending_, pendingIndex_,
 * picture_) and applied when the window is made or in afterCreate. Notifications the parent
 * receives (WM_COMMAND, WM_CTLCOLOR*) arrive at notification(), and the control's own messages
 * arrive at message() with a handled flag. Both turn these into the controls' events such as
 * Click, Change and MouseMove. Timers ride on the container's window and identify themselves by
 * the id the container hands out.
 */
#include "platform/ui/forms/standard_controls.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>
#include <cmath>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/input_route.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/forms/form.h"
#include "platform/ui/gdi/gdi_qt.h"

namespace kv::ui::forms {
namespace {

// WS_CHILD is always added. The result is the new window, or null if it could not be created.
HWND childWindow(const char16_t* cls, const std::u16string& text, DWORD style, HWND parent, const QRect& r) {
  return CreateWindowExW(0, cls, text.c_str(), WS_CHILD | style, r.x(), r.y(), r.width(), r.height(), parent, nullptr,
                         GetModuleHandleW(nullptr), nullptr);
}

// CS_DBLCLKS makes double clicks arrive as their own messages. DefWindowProcW does the default
// handling, because the control handles its own messages through message().
void registerClass(const char16_t* name) {
  WNDCLASSW wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

// Calls a function whenever a widget changes size.
class ResizeWatch final : public QObject {
 public:
  // The watcher is parented to the widget, so it is deleted with it. Returning false lets the
  // resize still reach the widget.
  ResizeWatch(QWidget* w, std::function<void()> f) : QObject(w), f_(std::move(f)) { w->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Resize) f_();
    return false;
  }

 private:
  std::function<void()> f_;
};

}  // namespace

// --- TextControl ---

TextControl::~TextControl() {
  // The window is ended before the font and brush it may still use are deleted.
  endWindow();
  if (hfont_) DeleteObject(hfont_);
  if (brush_) DeleteObject(brush_);
}

void TextControl::setFont(const StdFont& font) {
  font_ = font;
  if (!created()) return;
  // The new font is handed to the window before the old one is deleted, so the window never refers
  // to a deleted font. Before creation only font_ changes, and afterCreate applies it.
  HFONT previous = hfont_;
  hfont_ = font_.create();
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(hfont_), TRUE);
  if (previous) DeleteObject(previous);
}

void TextControl::setForeColor(LONG color) {
  foreColor_ = color;
  if (created()) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TextControl::setBackColor(LONG color) {
  backColor_ = color;
  // The brush is dropped here and rebuilt lazily with the new color the next time the parent asks
  // for colors.
  if (brush_) DeleteObject(brush_);
  brush_ = nullptr;
  if (created()) InvalidateRect(hwnd_, nullptr, TRUE);
}

void TextControl::afterCreate() { setFont(font_); }

bool TextControl::notification(UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
  // Only the parent's color queries are handled here. For these, wParam is the device context the
  // control is about to paint with.
  if (msg < WM_CTLCOLORMSGBOX || msg > WM_CTLCOLORSTATIC) return false;
  HDC dc = reinterpret_cast<HDC>(wParam);
  SetTextColor(dc, kv::ui::translateColor(foreColor_));
  if (transparent()) {
    SetBkMode(dc, TRANSPARENT);
    // A hollow brush leaves the background unpainted, so whatever lies behind shows through.
    result = reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
    return true;
  }
  SetBkColor(dc, kv::ui::translateColor(backColor_));
  // The brush belongs to the control and is reused until the back color changes or the control
  // ends.
  if (!brush_) brush_ = CreateSolidBrush(kv::ui::translateColor(backColor_));
  result = reinterpret_cast<LRESULT>(brush_);
  return true;
}

// --- Label ---

HWND Label::makeWindow(HWND parent, const QRect& r) {
  // Alignment 1 is right and 2 is centered, and any other value is left. SS_NOTIFY makes the
  // static window report clicks and double clicks.
  const DWORD align = Alignment == 2 ? SS_CENTER : Alignment == 1 ? SS_RIGHT : SS_LEFT;
  return childWindow(WC_STATIC, caption_, align | SS_NOTIFY, parent, r);
}

void Label::setCaption(std::u16string caption) {
  caption_ = std::move(caption);
  if (created()) SetWindowTextW(hwnd_, caption_.c_str());
}

bool Label::notification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_COMMAND) {
    const WORD code = HIWORD(static_cast<DWORD>(wParam));
    if (code == STN_CLICKED) Click();
    if (code == STN_DBLCLK) DblClick();
    // Every WM_COMMAND is consumed, including codes other than the two click codes.
    return true;
  }
  return TextControl::notification(msg, wParam, lParam, result);
}

LRESULT Label::message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (msg == WM_MOUSEMOVE) {
    // Only the left button is reported. The pixel coordinates go through the container's scale.
    short button = (wParam & MK_LBUTTON) ? vbLeftButton : 0;
    short shift = shiftState();
    float x = static_cast<float>(container_.fromPixels(GET_X_LPARAM(lParam)));
    float y = static_cast<float>(container_.fromPixels(GET_Y_LPARAM(lParam)));
    MouseMove(button, shift, x, y);
  }
  // The move still goes on to default processing.
  handled = false;
  return 0;
}

// --- CheckBox ---

HWND CheckBox::makeWindow(HWND parent, const QRect& r) {
  HWND hwnd = childWindow(WC_BUTTON, caption_, BS_AUTOCHECKBOX | WS_TABSTOP, parent, r);
  // Shows a value that was set before the window existed.
  if (hwnd) SendMessageW(hwnd, BM_SETCHECK, static_cast<WPARAM>(value_), 0);
  return hwnd;
}

void CheckBox::setCaption(std::u16string caption) {
  caption_ = std::move(caption);
  if (created()) SetWindowTextW(hwnd_, caption_.c_str());
}

// Once the window exists, it holds the live state, since an auto check box toggles itself.
int CheckBox::Value() const { return created() ? static_cast<int>(SendMessageW(hwnd_, BM_GETCHECK, 0, 0)) : value_; }

void CheckBox::setValue(int value) {
  // 0, 1 and 2 are unchecked, checked and grayed. Anything else is ignored with no event.
  if (value < 0 || value > 2) return;
  const int previous = Value();
  value_ = value;
  if (created()) SendMessageW(hwnd_, BM_SETCHECK, static_cast<WPARAM>(value), 0);
  // Click fires only on a real change. For example, setValue(1) on a box that is already checked
  // raises nothing.
  if (value != previous) Click();
}

bool CheckBox::notification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_COMMAND) {
    if (HIWORD(static_cast<DWORD>(wParam)) == BN_CLICKED) {
      // BN_CLICKED arrives after the box has toggled itself, so the cached value is refreshed
      // before the event runs.
      value_ = Value();
      Click();
    }
    return true;
  }
  return TextControl::notification(msg, wParam, lParam, result);
}

LRESULT CheckBox::message(UINT msg, WPARAM wParam, LPARAM, bool& handled) {
  handled = false;
  if (msg == WM_KEYDOWN) {
    short key = static_cast<short>(wParam);
    short shift = shiftState();
    KeyDown(key, shift);
    // handled is set only when the key code is 0 after KeyDown. Otherwise the keystroke goes on as
    // usual.
    if (key == 0) handled = true;
  }
  return 0;
}

// --- ComboBox ---

HWND ComboBox::makeWindow(HWND parent, const QRect& r) {
  // Style 2 gives a list with no editing. Any other style gives an editable drop-down.
  return childWindow(WC_COMBOBOX, u"", (Style == 2 ? CBS_DROPDOWNLIST : CBS_DROPDOWN) | WS_TABSTOP | WS_VSCROLL, parent,
                     r);
}

void ComboBox::afterCreate() {
  // The base applies the font first. Then items queued before creation are added in order, each
  // with its data, at the position CB_ADDSTRING returns.
  TextControl::afterCreate();
  for (const auto& [text, data] : pending_) {
    const LRESULT at = SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(hwnd_, CB_SETITEMDATA, static_cast<WPARAM>(at), data);
  }
  pending_.clear();
  // A selection made before creation is applied once the items exist.
  if (pendingIndex_ >= 0) SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(pendingIndex_), 0);
}

void ComboBox::AddItem(const std::u16string& item, int index) {
  if (!created()) {
    // Before creation, a negative or too-large index appends, and the queued item gets data 0.
    if (index < 0 || index >= static_cast<int>(pending_.size()))
      pending_.emplace_back(item, 0);
    else
      pending_.insert(pending_.begin() + index, {item, 0});
    return;
  }
  // After creation, a negative index appends and any other index inserts at that position.
  SendMessageW(hwnd_, index < 0 ? CB_ADDSTRING : CB_INSERTSTRING, static_cast<WPARAM>(index < 0 ? 0 : index),
               reinterpret_cast<LPARAM>(item.c_str()));
}

void ComboBox::RemoveItem(int index) {
  if (!created()) {
    // Before creation, an out-of-range index is ignored.
    if (index >= 0 && index < static_cast<int>(pending_.size())) pending_.erase(pending_.begin() + index);
    return;
  }
  SendMessageW(hwnd_, CB_DELETESTRING, static_cast<WPARAM>(index), 0);
}

void ComboBox::Clear() {
  // The queued selection is reset too, so a later afterCreate selects nothing.
  pending_.clear();
  pendingIndex_ = -1;
  if (created()) SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
}

int ComboBox::ListCount() const {
  return created() ? static_cast<int>(SendMessageW(hwnd_, CB_GETCOUNT, 0, 0)) : static_cast<int>(pending_.size());
}

std::u16string ComboBox::List(int index) const {
  if (!created())
    return index >= 0 && index < static_cast<int>(pending_.size()) ? pending_[static_cast<size_t>(index)].first : u"";
  const LRESULT length = SendMessageW(hwnd_, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  // CB_ERR (-1) for a bad index gives an empty string.
  if (length < 0) return {};
  // One extra unit holds the terminator the message writes, and it is trimmed off afterwards.
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(hwnd_, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

int ComboBox::ListIndex() const {
  return created() ? static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0)) : pendingIndex_;
}

void ComboBox::setListIndex(int index) {
  // -1 clears the selection and other out-of-range values are ignored. Click fires even when the
  // index does not change.
  if (index < -1 || index >= ListCount()) return;
  if (!created())
    pendingIndex_ = index;
  else
    SendMessageW(hwnd_, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  Click();
}

// Before creation, with no queued selection, List(-1) gives an empty string.
std::u16string ComboBox::Text() const { return created() ? kv::ui::windowText(hwnd_) : List(pendingIndex_); }

void ComboBox::setText(const std::u16string& text) {
  // Before creation the text is not kept.
  if (created()) SetWindowTextW(hwnd_, text.c_str());
}

void ComboBox::setItemData(int index, LONG data) {
  if (!created()) {
    if (index >= 0 && index < static_cast<int>(pending_.size())) pending_[static_cast<size_t>(index)].second = data;
    return;
  }
  SendMessageW(hwnd_, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}

LONG ComboBox::ItemData(int index) const {
  if (!created())
    return index >= 0 && index < static_cast<int>(pending_.size()) ? pending_[static_cast<size_t>(index)].second : 0;
  return static_cast<LONG>(SendMessageW(hwnd_, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

bool ComboBox::notification(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_COMMAND) {
    // A selection change raises Click, an edit raises Change, and opening the list raises
    // DropDown. Other codes are consumed silently.
    switch (HIWORD(static_cast<DWORD>(wParam))) {
      case CBN_SELCHANGE:
        Click();
        break;
      case CBN_EDITCHANGE:
        Change();
        break;
      case CBN_DROPDOWN:
        DropDown();
        break;
    }
    return true;
  }
  return TextControl::notification(msg, wParam, lParam, result);
}

// --- PictureBox ---

class PictureBox::Input final : public InputEvents {
 public:
  // Turns the input decoder's callbacks into the picture box's own events.
  explicit Input(PictureBox& p) : p_(p) {}

 protected:
  void inputClick() override { p_.Click(); }
  void inputDblClick() override { p_.DblClick(); }
  void inputMouseDown(short b, short s, float x, float y) override { p_.MouseDown(b, s, x, y); }
  void inputMouseMove(short b, short s, float x, float y) override { p_.MouseMove(b, s, x, y); }
  void inputMouseUp(short b, short s, float x, float y) override { p_.MouseUp(b, s, x, y); }

 private:
  PictureBox& p_;
};

PictureBox::PictureBox(Container& container, std::u16string name)
    : Control(container, std::move(name)), input_(std::make_unique<Input>(*this)) {}

PictureBox::~PictureBox() {
  // The cached DC from hDC() is released while the window still exists, before endWindow destroys
  // it.
  if (hdc_ && hwnd_) ReleaseDC(hwnd_, hdc_);
  hdc_ = nullptr;
  endWindow();
}

HWND PictureBox::makeWindow(HWND parent, const QRect& r) {
  // The class is registered once per process, on the first picture box made.
  static bool registered = (registerClass(u"ThunderRT6PictureBoxDC"), true);
  (void)registered;
  // WS_CLIPCHILDREN keeps the box's drawing off the controls placed inside it.
  return childWindow(u"ThunderRT6PictureBoxDC", u"", WS_CLIPCHILDREN, parent, r);
}

void PictureBox::afterCreate() {
  // The surface is filled before the child controls are created on top of it.
  Cls();
  createControls();
}

void PictureBox::setPicture(Picture picture) {
  picture_ = std::move(picture);
  if (created()) {
    InvalidateRect(hwnd_, nullptr, TRUE);
    // With AutoRedraw, erasing no longer clears the surface, so the new picture is drawn into it
    // here.
    if (AutoRedraw) Cls();
  }
}

void PictureBox::setBackColor(LONG color) {
  backColor_ = color;
  if (created()) InvalidateRect(hwnd_, nullptr, TRUE);
}

double PictureBox::ScaleWidth() const {
  RECT rc{0, 0, 0, 0};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  // The client width in pixels times the box's scale. The result is 0 before the window exists.
  return rc.right * unitsPerPixel();
}

double PictureBox::ScaleHeight() const {
  RECT rc{0, 0, 0, 0};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  return rc.bottom * unitsPerPixel();
}

HDC PictureBox::hDC() {
  // The DC is taken once and kept until the destructor releases it.
  if (!hdc_ && hwnd_) hdc_ = GetDC(hwnd_);
  return hdc_;
}

void PictureBox::Cls() {
  if (!hwnd_) return;
  if (auto host = kv::ui::hostOf(hwnd_)) {
    QImage& image = host->surface().image;
    // Drawing goes straight into the host's surface image: first the back color, then the picture
    // at its own size at the top left. changed() makes the result show.
    image.fill(kv::ui::toQRgb(kv::ui::translateColor(backColor_)));
    if (!picture_.isNothing()) {
      QPainter p(&image);
      p.drawImage(0, 0, picture_.image());
    }
    host->surface().changed();
  }
}

void PictureBox::PaintPicture(const Picture& picture, double x, double y, double width, double height, double srcX,
                              double srcY, double srcWidth, double srcHeight, DWORD opcode) {
  HBITMAP bitmap = picture.bitmap();
  HDC target = hDC();
  if (!bitmap || !target) return;
  const QSize size = picture.pixelSize();
  auto px = [&](double v) { return static_cast<int>(std::lround(v / unitsPerPixel())); };
  // A negative size means the picture's full size. For example, a 100×50 pixel picture with both
  // widths at -1 copies 100×50 unscaled. Other values are in the box's scale; at 15 twips per
  // pixel, 1500 becomes 100 pixels.
  const int sw = srcWidth < 0 ? size.width() : px(srcWidth), sh = srcHeight < 0 ? size.height() : px(srcHeight);
  const int dw = width < 0 ? sw : px(width), dh = height < 0 ? sh : px(height);
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(source, bitmap);
  StretchBlt(target, px(x), px(y), dw, dh, source, px(srcX), px(srcY), sw, sh, opcode);
  // The original bitmap goes back into the memory DC before it is deleted, as GDI requires.
  SelectObject(source, old);
  DeleteDC(source);
}

LRESULT PictureBox::message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  LRESULT result = 0;
  // Messages for child controls are passed on before the box's own handling.
  if (routeToChild(msg, wParam, lParam, result)) {
    handled = true;
    return result;
  }
  handled = true;
  switch (msg) {
    case WM_ERASEBKGND:
      // Returning 1 tells the window that the background is erased. With AutoRedraw, the kept
      // surface is not cleared.
      if (!AutoRedraw) Cls();
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint always run, so the update region is validated even when AutoRedraw
      // skips Paint.
      BeginPaint(hwnd_, &ps);
      if (!AutoRedraw) Paint();
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SIZE:
      // Resize fires, but the message is still reported as unhandled.
      Resize();
      break;
    case WM_TIMER:
      if (routeTimer(wParam)) return 0;
      break;
    default: {
      bool swallow = false;
      // The message counts as handled only when the decoder recognized it and asked to swallow it.
      if (input_->dispatchInput(hwnd_, msg, wParam, lParam, unitsPerPixel(), swallow) && swallow) return 0;
      break;
    }
  }
  handled = false;
  return 0;
}

// --- Image ---

namespace {

// The widget of an image: its picture and nothing else.
class ImageWidget final : public kv::ui::Routed<QWidget> {
 public:
  using Routed<QWidget>::Routed;
  // The picture is drawn as it is. A null image draws nothing.
  QImage picture;
  bool stretch = false;

 protected:
  void paintEvent(QPaintEvent*) override {
    if (picture.isNull()) return;
    QPainter p(this);
    // Stretch scales the picture to the widget's rectangle. Without it, the picture keeps its
    // pixel size at the top left.
    if (stretch)
      p.drawImage(rect(), picture);
    else
      p.drawImage(0, 0, picture);
  }
};

void registerImageClass() {
  // The lambda runs once, so the class is registered on the first image made.
  static bool done = [] {
    kv::ui::registerWidgetClass(
        u"ThunderRT6Image",
        [](kv::ui::WidgetHost& host, const CREATESTRUCTW& cs, QWidget* parent) {
          auto* w = new ImageWidget(parent);
          // Mouse tracking delivers moves even with no button held.
          w->setMouseTracking(true);
          kv::ui::applyCreationGeometry(w, cs);
          host.widget = w;
        },
        CS_DBLCLKS);
    return true;
  }();
  (void)done;
}

}  // namespace

class Image::Input final : public InputEvents {
 public:
  explicit Input(Image& i) : i_(i) {}

 protected:
  void inputClick() override { i_.Click(); }
  void inputDblClick() override { i_.DblClick(); }
  void inputMouseDown(short b, short s, float x, float y) override { i_.MouseDown(b, s, x, y); }
  void inputMouseMove(short b, short s, float x, float y) override { i_.MouseMove(b, s, x, y); }
  void inputMouseUp(short b, short s, float x, float y) override { i_.MouseUp(b, s, x, y); }

 private:
  Image& i_;
};

Image::Image(Container& container, std::u16string name)
    : Control(container, std::move(name)), input_(std::make_unique<Input>(*this)) {}

Image::~Image() { endWindow(); }

HWND Image::makeWindow(HWND parent, const QRect& r) {
  registerImageClass();
  HWND hwnd = childWindow(u"ThunderRT6Image", u"", 0, parent, r);
  // The widget gets the picture and Stretch when it is made. Later Stretch values reach it only
  // through setPicture.
  if (auto* w = dynamic_cast<ImageWidget*>(kv::ui::widgetOf(hwnd))) {
    w->picture = picture_.image();
    w->stretch = Stretch;
  }
  return hwnd;
}

void Image::setPicture(Picture picture) {
  picture_ = std::move(picture);
  if (auto* w = created() ? dynamic_cast<ImageWidget*>(kv::ui::widgetOf(hwnd_)) : nullptr) {
    w->picture = picture_.image();
    w->stretch = Stretch;
    w->update();
  }
}

LRESULT Image::message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  bool swallow = false;
  // Pointer positions are reported in pixels when the container's scale mode is Pixels, and in
  // twips otherwise.
  const double unitsPerPixel = container_.containerScaleMode() == ScaleMode::Pixels ? 1.0 : kTwipsPerPixel;
  input_->dispatchInput(hwnd_, msg, wParam, lParam, unitsPerPixel, swallow);
  // The message counts as handled only when the decoder swallowed it. The result is always 0.
  handled = swallow;
  return 0;
}

// --- StatusBar ---

StatusBar::StatusBar(Container& container, std::u16string name) : Control(container, std::move(name)) {
  // A status bar starts with one panel.
  panels_.emplace_back();
}

HWND StatusBar::makeWindow(HWND parent, const QRect&) {
  // The given rectangle is not used, and the window starts at 10×10.
  HWND hwnd = childWindow(STATUSCLASSNAME, u"", 0, parent, QRect(0, 0, 10, 10));
  // The watcher recomputes the panels on every resize and is owned by the widget.
  if (QWidget* w = kv::ui::widgetOf(hwnd)) new ResizeWatch(w, [this] { Refresh(); });
  return hwnd;
}

StatusBar::Panel& StatusBar::Panels(int index) {
  static Panel none;
  // Panels are numbered from 1. An out-of-range index gives a shared panel reset to its defaults
  // on each such call, so writes to it change nothing shown.
  if (index < 1 || index > static_cast<int>(panels_.size())) return none = Panel{};
  return panels_[static_cast<size_t>(index - 1)];
}

void StatusBar::AddPanel(Panel panel) {
  panels_.push_back(std::move(panel));
  Refresh();
}

void StatusBar::Refresh() {
  if (!created()) return;
  RECT rc;
  GetClientRect(hwnd_, &rc);
  int fixed = 0;
  for (const Panel& p : panels_)
    if (!p.AutoSize) fixed += static_cast<int>(std::lround(p.Width / kTwipsPerPixel));
  std::vector<int> rights;
  int x = 0;
  for (const Panel& p : panels_) {
    // Each entry is a panel's right edge. For example, a 400-pixel bar with a 1500-twip panel and
    // an auto-sized one gives edges 100 and 400. Every auto-sized panel gets the whole remaining
    // width.
    x += p.AutoSize ? std::max(0, static_cast<int>(rc.right) - fixed)
                    : static_cast<int>(std::lround(p.Width / kTwipsPerPixel));
    rights.push_back(x);
  }
  SendMessageW(hwnd_, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data()));
  for (size_t i = 0; i < panels_.size(); ++i)
    SendMessageW(hwnd_, SB_SETTEXTW, i, reinterpret_cast<LPARAM>(panels_[i].Text.c_str()));
}

LRESULT StatusBar::message(UINT, WPARAM, LPARAM, bool& handled) {
  handled = false;
  return 0;
}

// --- Timer ---

Timer::Timer(Container& container, std::u16string name, UINT interval, bool enabled)
    : container_(container), name_(std::move(name)), interval_(interval), enabled_(enabled) {
  // The container supplies the timer id and calls Tick when it fires. The timer starts at once if
  // it is enabled.
  id_ = container_.addTimer(this, [this] { Tick(); });
  start();
}

// The container stops routing ticks to this timer before it is destroyed.
Timer::~Timer() { container_.removeTimer(id_); }

void Timer::setInterval(UINT ms) {
  interval_ = ms;
  start();
}

void Timer::setEnabled(bool enabled) {
  enabled_ = enabled;
  start();
}

void Timer::start() {
  HWND window = container_.containerWindow();
  // Without a container window, nothing is set or killed until start() is called again.
  if (!window) return;
  // SetTimer with an id already in use replaces that timer, so a new interval takes effect. An
  // interval of 0 or a disabled timer stops it.
  if (enabled_ && interval_ > 0)
    SetTimer(window, id_, interval_, nullptr);
  else
    KillTimer(window, id_);
}

}  // namespace kv::ui::forms
