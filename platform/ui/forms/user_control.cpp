/*
 * Runs a user control in a window of its own class, whose messages message() turns into the
 * author's On... hooks. afterCreate paints the background, runs the initialise and property hooks,
 * then applies the mask, cursor and access keys before the first OnResize. Each setter stores its
 * value and reapplies it only when a window, widget or DC exists, so setters may run before the
 * window is made. Drawing goes to the host's persistent surface image, both through Cls and
 * through the DC that hDC takes lazily.
 */
#include "platform/ui/forms/user_control.h"

#include <QBitmap>
#include <QCursor>
#include <QPainter>
#include <QShortcut>
#include <QWidget>

#include "platform/ui/core/application.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/forms/form.h"
#include "platform/ui/gdi/gdi_qt.h"

namespace kv::ui::forms {
namespace {

constexpr const char16_t* kUserControlClass = u"ThunderRT6UserControlDC";

void registerClass() {
  // The static initialiser registers the class once per process, the first time a window is made;
  // CS_DBLCLKS asks for double-click messages.
  static bool done = [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kUserControlClass;
    RegisterClassW(&wc);
    return true;
  }();
  (void)done;
}

// Any value without a case, vbDefault and vbCustom included, gives the arrow; applyCursor handles
// those two before calling here.
Qt::CursorShape shapeOf(int pointer) {
  switch (pointer) {
    case vbCrosshair:
      return Qt::CrossCursor;
    case vbIbeam:
      return Qt::IBeamCursor;
    case vbHourglass:
      return Qt::WaitCursor;
    case vbNoDrop:
      return Qt::ForbiddenCursor;
    case vbSizeAll:
      return Qt::SizeAllCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

// Forwards each decoded input callback to its On... hook; key codes pass by reference so the hook
// can change them.
class UserControl::Input final : public InputEvents {
 public:
  explicit Input(UserControl& c) : c_(c) {}

 protected:
  void inputClick() override { c_.OnClick(); }
  void inputDblClick() override { c_.OnDblClick(); }
  void inputMouseDown(short b, short s, float x, float y) override { c_.OnMouseDown(b, s, x, y); }
  void inputMouseMove(short b, short s, float x, float y) override { c_.OnMouseMove(b, s, x, y); }
  void inputMouseUp(short b, short s, float x, float y) override { c_.OnMouseUp(b, s, x, y); }
  void inputKeyDown(short& k, short s) override { c_.OnKeyDown(k, s); }
  void inputKeyPress(short& k) override { c_.OnKeyPress(k); }
  void inputKeyUp(short& k, short s) override { c_.OnKeyUp(k, s); }

 private:
  UserControl& c_;
};

// input_ is made here, so message() can dereference it at any time.
UserControl::UserControl(Container& container, std::u16string name, std::optional<PropertyBag> saved)
    : Control(container, std::move(name)), saved_(std::move(saved)), input_(std::make_unique<Input>(*this)) {}

// The DC is released before the font is deleted, because DeleteObject refuses a font still
// selected into a DC, and applyDcState selects hfont_.
UserControl::~UserControl() {
  if (hdc_ && hwnd_) ReleaseDC(hwnd_, hdc_);
  hdc_ = nullptr;
  if (hfont_) DeleteObject(hfont_);
  hfont_ = nullptr;
  endWindow();
}

HWND UserControl::makeWindow(HWND parent, const QRect& r) {
  registerClass();
  return CreateWindowExW(0, kUserControlClass, nullptr, WS_CHILD | WS_CLIPCHILDREN, r.x(), r.y(), r.width(), r.height(),
                         parent, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The saved bag is copied, so OnReadProperties may change its bag while saved_ stays as it was.
// Mask, cursor and access keys are applied after the hooks, which may have set them before any
// widget existed. The final invalidate asks for no erase, so the WM_ERASEBKGND path does not run
// Cls over what the hooks drew.
void UserControl::afterCreate() {
  Cls();
  OnInitialize();
  if (saved_) {
    PropertyBag bag = *saved_;
    OnReadProperties(bag);
  } else {
    OnInitProperties();
  }
  createControls();
  applyMask();
  applyCursor();
  setAccessKeys(accessKeys_);
  OnResize();
  InvalidateRect(hwnd_, nullptr, FALSE);
}

// The DC is forgotten, not released, once the window has ended. The QShortcut pointers are dropped
// without delete; each was made with the widget as its Qt parent.
void UserControl::windowEnded() {
  hdc_ = nullptr;
  shortcuts_.clear();
  OnTerminate();
}

// The client width in pixels times the units per pixel. In Pixels mode a 200-pixel client gives
// 200; without a window it gives 0.
double UserControl::ScaleWidth() const {
  RECT rc{0, 0, 0, 0};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  return rc.right * unitsPerPixel();
}

double UserControl::ScaleHeight() const {
  RECT rc{0, 0, 0, 0};
  if (hwnd_) GetClientRect(hwnd_, &rc);
  return rc.bottom * unitsPerPixel();
}

// Invalidating with erase makes WM_ERASEBKGND run Cls with the new colour, unless AutoRedraw is
// on.
void UserControl::setBackColor(LONG color) {
  backColor_ = color;
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void UserControl::setForeColor(LONG color) {
  foreColor_ = color;
  applyDcState();
}

void UserControl::setBackStyle(int style) {
  backStyle_ = style;
  applyMask();
}

void UserControl::setMaskPicture(Picture picture) {
  maskPicture_ = std::move(picture);
  applyMask();
}

void UserControl::setMaskColor(LONG color) {
  maskColor_ = color;
  applyMask();
}

void UserControl::setPicture(Picture picture) {
  picture_ = std::move(picture);
  if (hwnd_) InvalidateRect(hwnd_, nullptr, TRUE);
}

void UserControl::applyMask() {
  QWidget* w = hwnd_ ? kv::ui::widgetOf(hwnd_) : nullptr;
  if (!w) return;
  if (backStyle_ != 0 || maskPicture_.isNothing()) {
    w->clearMask();
    return;
  }
  // Shown, and hit by the mouse, only where the mask picture is not the mask
  // colour; beyond the picture nothing shows.
  const QImage mask = maskPicture_.image();
  const QRgb key = kv::ui::toQRgb(kv::ui::translateColor(maskColor_));
  // As a bitmap, the mask image of MaskInColor leaves out exactly the
  // pixels of the colour.
  w->setMask(QBitmap::fromImage(mask.createMaskFromColor(key, Qt::MaskInColor)));
}

// The stock font is selected first, so the old font is no longer in the DC and DeleteObject
// accepts it. The new font is made even without a window and is selected when hDC is first taken.
void UserControl::setFont(const StdFont& font) {
  font_ = font;
  if (hfont_) {
    if (hdc_) SelectObject(hdc_, GetStockObject(SYSTEM_FONT));
    DeleteObject(hfont_);
  }
  hfont_ = font_.create();
  applyDcState();
}

// translateColor turns a negative value, such as the default colours, into the system colour its
// low byte indexes.
void UserControl::applyDcState() {
  if (!hdc_) return;
  if (hfont_) SelectObject(hdc_, hfont_);
  SetTextColor(hdc_, kv::ui::translateColor(foreColor_));
  SetBkColor(hdc_, kv::ui::translateColor(backColor_));
}

// Old shortcuts are deleted before new ones are made. Each character gives one Alt shortcut on its
// upper case, so "ab" makes Alt+A and Alt+B. The keys are stored even without a widget, so
// afterCreate can apply them. The shortcut is the connection's context, so the lambda cannot
// outlive it, and a disabled control ignores the key.
void UserControl::setAccessKeys(std::u16string keys) {
  accessKeys_ = std::move(keys);
  for (QShortcut* s : shortcuts_) delete s;
  shortcuts_.clear();
  QWidget* w = hwnd_ ? kv::ui::widgetOf(hwnd_) : nullptr;
  if (!w) return;
  for (char16_t c : accessKeys_) {
    const QChar key = QChar(c).toUpper();
    auto* shortcut = new QShortcut(QKeySequence(QString("Alt+") + key), w);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, shortcut, [this, key] {
      if (Enabled()) OnAccessKeyPress(static_cast<short>(key.unicode()));
    });
    shortcuts_.push_back(shortcut);
  }
}

void UserControl::setMousePointer(int pointer) {
  mousePointer_ = pointer;
  applyCursor();
}

void UserControl::setMouseIcon(Picture icon) {
  mouseIcon_ = std::move(icon);
  applyCursor();
}

// vbCustom without an icon falls through to shapeOf, which gives the arrow.
void UserControl::applyCursor() {
  QWidget* w = hwnd_ ? kv::ui::widgetOf(hwnd_) : nullptr;
  if (!w) return;
  if (mousePointer_ == vbCustom && !mouseIcon_.isNothing())
    w->setCursor(QCursor(QPixmap::fromImage(mouseIcon_.image())));
  else if (mousePointer_ == vbDefault)
    w->unsetCursor();
  else
    w->setCursor(shapeOf(mousePointer_));
}

// Returns null without a window. The first call takes the DC and selects the font and colours into
// it; later calls return the same DC until the window ends.
HDC UserControl::hDC() {
  if (!hdc_ && hwnd_) {
    hdc_ = GetDC(hwnd_);
    applyDcState();
  }
  return hdc_;
}

// Fills the whole surface image with the back colour, draws the picture unscaled at the top left,
// then reports the change. Without a host it does nothing.
void UserControl::Cls() {
  if (!hwnd_) return;
  if (auto host = kv::ui::hostOf(hwnd_)) {
    QImage& image = host->surface().image;
    image.fill(kv::ui::toQRgb(kv::ui::translateColor(backColor_)));
    if (!picture_.isNothing()) {
      QPainter p(&image);
      p.drawImage(0, 0, picture_.image());
    }
    host->surface().changed();
  }
}

// A negative source size means the picture's own size, and a negative destination size means the
// source size. In Pixels mode, a 32 x 32 picture with width and height 64 is stretched to twice
// its size. The memory DC gets its old object back before DeleteDC, so the bitmap is not left
// selected.
void UserControl::PaintPicture(const Picture& picture, double x, double y, double width, double height, double srcX,
                               double srcY, double srcWidth, double srcHeight, DWORD opcode) {
  HBITMAP bitmap = picture.bitmap();
  HDC target = hDC();
  if (!bitmap || !target) return;
  const QSize size = picture.pixelSize();
  auto px = [&](double v) { return static_cast<int>(std::lround(v / unitsPerPixel())); };
  const int sw = srcWidth < 0 ? size.width() : px(srcWidth), sh = srcHeight < 0 ? size.height() : px(srcHeight);
  const int dw = width < 0 ? sw : px(width), dh = height < 0 ? sh : px(height);
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ old = SelectObject(source, bitmap);
  StretchBlt(target, px(x), px(y), dw, dh, source, px(srcX), px(srcY), sw, sh, opcode);
  SelectObject(source, old);
  DeleteDC(source);
}

// Takes twips. For a Pixels container the twips are divided into pixels before Move.
void UserControl::Size(double width, double height) {
  const double w = container_.containerScaleMode() == ScaleMode::Pixels ? width / kTwipsPerPixel : width;
  const double h = container_.containerScaleMode() == ScaleMode::Pixels ? height / kTwipsPerPixel : height;
  Move(Left(), Top(), w, h);
}

void UserControl::PropertyChanged(std::u16string_view name) { changed_.insert(std::u16string(name)); }

// changed_ is cleared after the hook writes, so changedProperties then lists only later
// PropertyChanged calls.
PropertyBag UserControl::WriteProperties() {
  PropertyBag bag;
  OnWriteProperties(bag);
  changed_.clear();
  return bag;
}

// Constituent controls get the message first. Every case that breaks reaches handled = false, so
// default processing runs after the focus hooks and after unmatched timers or input.
LRESULT UserControl::message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  LRESULT result = 0;
  if (routeToChild(msg, wParam, lParam, result)) {
    handled = true;
    return result;
  }
  handled = true;
  switch (msg) {
    case WM_ERASEBKGND:
      if (!autoRedraw_) Cls();
      return 1;
    // BeginPaint and EndPaint run even when AutoRedraw skips OnPaint, so the update region is
    // always validated.
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd_, &ps);
      if (!autoRedraw_) OnPaint();
      EndPaint(hwnd_, &ps);
      return 0;
    }
    // lParam holds the new client width in its low word and height in its high word. Growing from
    // 100 x 50 to 120 x 50 keeps the old drawing and fills the new 20-pixel strip with the back
    // colour; an empty size leaves the image alone.
    case WM_SIZE:
      if (autoRedraw_) {
        // The persistent image keeps its drawing; new room takes the back colour.
        if (auto host = kv::ui::hostOf(hwnd_)) {
          QImage& image = host->surface().image;
          const QSize size(LOWORD(static_cast<DWORD>(lParam)), HIWORD(static_cast<DWORD>(lParam)));
          if (image.size() != size && size.isValid() && !size.isEmpty()) {
            QImage next(size, QImage::Format_RGB32);
            next.fill(kv::ui::toQRgb(kv::ui::translateColor(backColor_)));
            QPainter p(&next);
            p.drawImage(0, 0, image);
            p.end();
            image = next;
          }
        }
      }
      OnResize();
      handled = false;
      return 0;
    case WM_TIMER:
      if (routeTimer(wParam)) return 0;
      break;
    case WM_SETFOCUS:
      OnEnterFocus();
      break;
    case WM_KILLFOCUS:
      OnExitFocus();
      break;
    // A message returns 0 here only when dispatchInput both handled it and asked to swallow it.
    default: {
      bool swallow = false;
      if (input_->dispatchInput(hwnd_, msg, wParam, lParam, unitsPerPixel(), swallow) && swallow) return 0;
      break;
    }
  }
  handled = false;
  return result;
}

}  // namespace kv::ui::forms
