/*
 * Drives a top-level window through its life. Load registers the shared window class once, creates
 * the window in pixels converted from the twip fields and binds it so its messages reach
 * message(). It then creates the controls and runs OnLoad. Show loads on demand, places the window
 * by StartUpPosition and records the active form in one process-wide pointer; a modal show
 * disables the owner and runs a modal loop until the window is hidden or gone. close runs
 * QueryUnload and Unload, either of which can cancel, before releasing the DC and ending the
 * window, while windowEnded clears the same state when the window goes another way.
 */
#include "platform/ui/forms/form.h"

#include <QWidget>

#include "platform/ui/controls/control_messages.h"
#include "platform/ui/core/application.h"
#include "platform/ui/core/resources.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/core/window_registry.h"
#include "platform/ui/gdi/gdi_qt.h"
#include "platform/ui/services/tooltip.h"
#include "platform/win32/library.h"
#include "platform/win32/message_box.h"

namespace kv::ui::forms {
namespace {

// Window class name that Load passes to CreateWindowExW for every form; registerFormClass
// registers it under this name.
constexpr const char16_t* kFormClass = u"ThunderRT6FormDC";

// One pointer shared by all forms, naming the form last activated. The destructor, close and
// windowEnded clear it when it names the form being ended.
Form*& activeForm() {
  static Form* form = nullptr;
  return form;
}

void registerFormClass() {
  // The static initialiser runs the registration once per process. The class procedure is
  // DefWindowProcW because bindWindow then replaces the procedure of each window with
  // formsProcedure.
  static bool done = [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = kFormClass;
    RegisterClassW(&wc);
    return true;
  }();
  (void)done;
}

}  // namespace

// The form's input as its events.
class Form::Input final : public InputEvents {
 public:
  // Holds a reference to its form, which owns it through input_.
  explicit Input(Form& f) : f_(f) {}

 protected:
  void inputClick() override { f_.OnClick(); }
  void inputDblClick() override { f_.OnDblClick(); }
  void inputMouseDown(short b, short s, float x, float y) override { f_.OnMouseDown(b, s, x, y); }
  void inputMouseMove(short b, short s, float x, float y) override { f_.OnMouseMove(b, s, x, y); }
  void inputMouseUp(short b, short s, float x, float y) override { f_.OnMouseUp(b, s, x, y); }
  // Key codes pass by reference, so an override of OnKeyDown, OnKeyPress or OnKeyUp can change the
  // value the caller sees afterwards.
  void inputKeyDown(short& k, short s) override { f_.OnKeyDown(k, s); }
  void inputKeyPress(short& k) override { f_.OnKeyPress(k); }
  void inputKeyUp(short& k, short s) override { f_.OnKeyUp(k, s); }

 private:
  Form& f_;
};

// Creates no window: the form stays unloaded, with hwnd_ null, until Load or Show.
Form::Form(std::u16string name) : name_(std::move(name)), input_(std::make_unique<Input>(*this)) {}

// Tears down like close but without QueryUnload or Unload, so it cannot be cancelled. The DC is
// released first because ReleaseDC needs the handle that endWindow clears.
Form::~Form() {
  if (activeForm() == this) activeForm() = nullptr;
  if (hdc_) ReleaseDC(hwnd_, hdc_);
  hdc_ = nullptr;
  endWindow();
}

// BorderStyle 0 gives a captionless popup, 1 a caption without a maximise box or sizing frame, 3 a
// modal-frame popup, 4 a caption with only the system menu, and 2 or any other value the full
// overlapped window. WS_CLIPCHILDREN is in every case, so painting the form leaves its controls
// alone.
DWORD Form::windowStyle() const {
  switch (BorderStyle) {
    case 0:
      return WS_POPUP | WS_CLIPCHILDREN;
    case 1:
      return WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    case 3:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    case 4:
      return WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    default:
      return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  }
}

void Form::Load() {
  // Returns with hwnd_ still null when the UI layer fails to initialise, so callers must check
  // loaded() afterwards.
  if (loaded() || !kv::ui::initialize()) return;
  registerFormClass();
  // Border style 4 takes WS_EX_TOOLWINDOW whatever ShowInTaskbar says; otherwise ShowInTaskbar
  // alone picks WS_EX_APPWINDOW.
  const DWORD exStyle = BorderStyle == 4 ? WS_EX_TOOLWINDOW : (ShowInTaskbar ? WS_EX_APPWINDOW : 0);
  // Twips become pixels with rounding: the default 4800 by 3600 twips gives 320 by 240 pixels at
  // 15 twips per pixel.
  const int w = static_cast<int>(std::lround(width_ / kTwipsPerPixel)),
            h = static_cast<int>(std::lround(height_ / kTwipsPerPixel));
  HWND hwnd = CreateWindowExW(exStyle, kFormClass, caption_.c_str(), windowStyle(),
                              static_cast<int>(std::lround(left_ / kTwipsPerPixel)),
                              static_cast<int>(std::lround(top_ / kTwipsPerPixel)), w, h,
                              owner_ ? owner_->hWnd() : nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // On failure nothing is bound, no control is created and OnLoad does not run.
  if (!hwnd) return;
  // From here the window's messages go through message(), before the controls exist and before
  // OnLoad runs.
  bindWindow(hwnd);
  // Fills the host's persistent surface with the back colour, so drawing starts on the background.
  if (auto host = kv::ui::hostOf(hwnd)) {
    host->surface().image.fill(kv::ui::toQRgb(kv::ui::translateColor(backColor_)));
    host->invalidate(true);
  }
  if (icon_) SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
  // Controls and timers declared before the window existed get their windows now, so OnLoad can
  // use them.
  createControls();
  OnLoad();
}

void Form::Show(int modal, Form* owner) {
  // A null owner keeps the one stored by an earlier call.
  if (owner) owner_ = owner;
  Load();
  if (!loaded()) return;
  // Style 2 centres on the screen, and so does style 1 when there is no owner. Example: a 320 by
  // 240 window on a 1920 by 1080 screen goes to (800, 420).
  if (StartUpPosition == 2 || (StartUpPosition == 1 && !owner_)) {
    const QSize screen = kv::ui::screenSize();
    RECT rc;
    GetWindowRect(hwnd_, &rc);
    SetWindowPos(hwnd_, nullptr, (screen.width() - (rc.right - rc.left)) / 2,
                 (screen.height() - (rc.bottom - rc.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else if (StartUpPosition == 1 && owner_ && owner_->loaded()) {
    // Centres on the owner's window rectangle. With an owner that is not loaded, neither branch
    // runs and the window stays where Load put it.
    RECT o, rc;
    GetWindowRect(owner_->hWnd(), &o);
    GetWindowRect(hwnd_, &rc);
    SetWindowPos(hwnd_, nullptr, o.left + ((o.right - o.left) - (rc.right - rc.left)) / 2,
                 o.top + ((o.bottom - o.top) - (rc.bottom - rc.top)) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ShowWindow(hwnd_, SW_SHOW);
  SetForegroundWindow(hwnd_);
  // Raises Activate now; when WM_ACTIVATE arrives later for the same form, activated() finds it
  // already active and raises nothing.
  activated();
  // A modeless show ends here with the window visible.
  if (modal != vbModal) return;
  HWND owner_hwnd = owner_ ? owner_->hWnd() : nullptr;
  // The owner is disabled during the loop and enabled again after it only if its window still
  // exists.
  if (owner_hwnd) EnableWindow(owner_hwnd, FALSE);
  if (QWidget* w = kv::ui::widgetOf(hwnd_)) w->setWindowModality(Qt::ApplicationModal);
  // The handle is copied because unloading during the loop nulls hwnd_; the predicate still tests
  // the old handle and sees it gone.
  const HWND self = hwnd_;
  // Hide and close call wakeModalLoop, so the predicate is tested again after either.
  kv::ui::runModalLoop([self] { return !IsWindow(self) || !IsWindowVisible(self); });
  if (owner_hwnd && IsWindow(owner_hwnd)) EnableWindow(owner_hwnd, TRUE);
}

void Form::Hide() {
  if (loaded()) ShowWindow(hwnd_, SW_HIDE);
  // Wakes the loop even when the form is not loaded, so a modal Show waiting on this form checks
  // its condition again.
  kv::ui::wakeModalLoop();
}

// Unload and WM_CLOSE both go through close; only the mode handed to OnQueryUnload differs.
bool Form::Unload(int mode) { return close(mode); }

bool Form::close(int mode) {
  // Unloading a form that is not loaded succeeds and raises no events.
  if (!loaded()) return true;
  // Either event cancels by setting cancel to a non-zero value. OnUnload starts from 0 because a
  // cancelled QueryUnload has already returned.
  int cancel = 0;
  OnQueryUnload(cancel, mode);
  if (cancel) return false;
  OnUnload(cancel);
  if (cancel) return false;
  if (activeForm() == this) activeForm() = nullptr;
  if (hdc_) ReleaseDC(hwnd_, hdc_);
  hdc_ = nullptr;
  tooltip_ = nullptr;  // goes with the window it is owned by
  // endWindow forgets the window before destroying it. formsProcedure therefore finds no object at
  // WM_NCDESTROY, and windowEnded does not run on this path.
  endWindow();
  kv::ui::wakeModalLoop();
  return true;
}

// Runs from formsProcedure at WM_NCDESTROY when the window is destroyed other than through close
// or endWindow. hwnd_ is already null then, so no DC is released and QueryUnload and Unload do not
// run.
void Form::windowEnded() {
  if (activeForm() == this) activeForm() = nullptr;
  hdc_ = nullptr;
  tooltip_ = nullptr;
}

// The previous form gets Deactivate after the pointer already names the new one, then the new form
// gets Activate. Activating the active form again raises nothing.
void Form::activated() {
  Form*& active = activeForm();
  if (active == this) return;
  Form* previous = active;
  active = this;
  if (previous) previous->OnDeactivate();
  OnActivate();
}

void Form::setCaption(std::u16string caption) {
  caption_ = std::move(caption);
  if (loaded()) SetWindowTextW(hwnd_, caption_.c_str());
}

void Form::setBackColor(LONG color) {
  backColor_ = color;
  // Erasing repaints the background in the new colour when AutoRedraw is off; the persistent
  // surface keeps its old fill until Cls.
  if (loaded()) InvalidateRect(hwnd_, nullptr, TRUE);
}

// Client width in the form's scale. Before Load, the stored window width in pixels stands in for
// it. Example: a loaded 304-pixel client area gives 4560 in twips.
double Form::ScaleWidth() const {
  RECT rc{0, 0, static_cast<LONG>(std::lround(width_ / kTwipsPerPixel)), 0};
  if (loaded()) GetClientRect(hwnd_, &rc);
  return scaleMode_ == ScaleMode::Pixels ? rc.right : rc.right * kTwipsPerPixel;
}

double Form::ScaleHeight() const {
  RECT rc{0, 0, 0, static_cast<LONG>(std::lround(height_ / kTwipsPerPixel))};
  if (loaded()) GetClientRect(hwnd_, &rc);
  return scaleMode_ == ScaleMode::Pixels ? rc.bottom : rc.bottom * kTwipsPerPixel;
}

// Left, Top, Width and Height are in twips. A loaded form reads its live window, so moves by the
// user show up; an unloaded form returns the stored field.
double Form::Left() const {
  if (!loaded()) return left_;
  RECT rc;
  GetWindowRect(hwnd_, &rc);
  return rc.left * kTwipsPerPixel;
}

double Form::Top() const {
  if (!loaded()) return top_;
  RECT rc;
  GetWindowRect(hwnd_, &rc);
  return rc.top * kTwipsPerPixel;
}

double Form::Width() const {
  if (!loaded()) return width_;
  RECT rc;
  GetWindowRect(hwnd_, &rc);
  return (rc.right - rc.left) * kTwipsPerPixel;
}

double Form::Height() const {
  if (!loaded()) return height_;
  RECT rc;
  GetWindowRect(hwnd_, &rc);
  return (rc.bottom - rc.top) * kTwipsPerPixel;
}

// A NaN top, width or height keeps its stored value. The fields change even while unloaded, so a
// later Load uses them.
void Form::Move(double left, double top, double width, double height) {
  left_ = left;
  if (!std::isnan(top)) top_ = top;
  if (!std::isnan(width)) width_ = width;
  if (!std::isnan(height)) height_ = height;
  if (!loaded()) return;
  MoveWindow(hwnd_, static_cast<int>(std::lround(left_ / kTwipsPerPixel)),
             static_cast<int>(std::lround(top_ / kTwipsPerPixel)),
             static_cast<int>(std::lround(width_ / kTwipsPerPixel)),
             static_cast<int>(std::lround(height_ / kTwipsPerPixel)), TRUE);
}

// Minimised wins if both bits are set; a form that is not loaded reports normal.
int Form::WindowState() const {
  if (!loaded()) return vbNormal;
  const LONG_PTR style = GetWindowLongPtrW(hwnd_, GWL_STYLE);
  return (style & WS_MINIMIZE) ? vbMinimized : (style & WS_MAXIMIZE) ? vbMaximized : vbNormal;
}

// Any state other than minimised or maximised restores. The call is ignored before Load, so the
// state is not kept for it.
void Form::setWindowState(int state) {
  if (!loaded()) return;
  ShowWindow(hwnd_, state == vbMinimized ? SW_MINIMIZE : state == vbMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

bool Form::Visible() const { return loaded() && IsWindowVisible(hwnd_); }

HDC Form::hDC() {
  // Gets one DC on first use and keeps it until close, the destructor or windowEnded clears it;
  // before Load it returns null.
  if (!hdc_ && loaded()) hdc_ = GetDC(hwnd_);
  return hdc_;
}

void Form::Cls() {
  if (!loaded()) return;
  // Without a host there is no persistent surface, and nothing is cleared.
  if (auto host = kv::ui::hostOf(hwnd_)) {
    host->surface().image.fill(kv::ui::toQRgb(kv::ui::translateColor(backColor_)));
    host->surface().changed();
  }
}

void Form::Refresh() {
  if (!loaded()) return;
  // Erases only when AutoRedraw is off, since the surface is the background otherwise.
  // UpdateWindow then paints at once instead of waiting for the queue.
  InvalidateRect(hwnd_, nullptr, !AutoRedraw);
  UpdateWindow(hwnd_);
}

void Form::setIcon(HICON icon) {
  // Kept so that a later Load sets the icon too.
  icon_ = icon;
  if (loaded()) SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
}

void Form::setTool(HWND control, const std::u16string& text) {
  if (!loaded()) return;
  // The tooltip window is made on the first non-empty text and owned by the form.
  if (!tooltip_ && !text.empty())
    tooltip_ = CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
  if (!tooltip_) return;
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  // TTF_IDISHWND makes uId the control's handle; TTF_SUBCLASS lets the tooltip take the control's
  // mouse messages itself.
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = control;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  // Deleting first makes new text replace the old; empty text only removes the tool.
  SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
  if (text.empty()) return;
  std::u16string copy = text;
  // lpszText takes a non-const pointer, hence the local copy.
  info.lpszText = copy.data();
  SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void Form::removeTool(HWND control) {
  // Does nothing without a live tooltip window; the tool is found by the same hwnd and uId pair
  // that setTool uses.
  if (!tooltip_ || !IsWindow(tooltip_)) return;
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = control;
  info.uId = reinterpret_cast<UINT_PTR>(control);
  SendMessageW(tooltip_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT Form::message(UINT msg, WPARAM wParam, LPARAM lParam, bool& handled) {
  LRESULT result = 0;
  // A control that handles its own notification keeps it from the form's cases below.
  if (routeToChild(msg, wParam, lParam, result)) {
    handled = true;
    return result;
  }
  // Cases that return keep handled true. Cases that break fall through to the end, which clears it
  // so the previous procedure runs too.
  handled = true;
  switch (msg) {
    case WM_CLOSE:
      // The default procedure never sees WM_CLOSE, so a cancelled unload leaves the window open.
      close(vbFormControlMenu);
      return 0;
    case WM_ERASEBKGND: {
      if (AutoRedraw) return 1;  // the persistent image is the background
      // Fills the client area on the DC passed in wParam; returning 1 stops the default erase from
      // painting over it.
      RECT rc;
      GetClientRect(hwnd_, &rc);
      HBRUSH brush = CreateSolidBrush(kv::ui::translateColor(backColor_));
      FillRect(reinterpret_cast<HDC>(wParam), &rc, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint validate the region even when AutoRedraw skips OnPaint, so
      // WM_PAINT does not come again.
      BeginPaint(hwnd_, &ps);
      if (!AutoRedraw) OnPaint();
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SIZE:
      OnResize();
      break;
    case WM_ACTIVATE:
      // Deactivate comes only from another form's activation in activated(), never from
      // WA_INACTIVE.
      if (LOWORD(static_cast<DWORD>(wParam)) != WA_INACTIVE) activated();
      break;
    case WM_TIMER:
      // A timer id the container does not know goes on to the previous procedure.
      if (routeTimer(wParam)) return 0;
      break;
    default: {
      bool swallow = false;
      // Mouse coordinates reach the events in the form's scale: 1 unit per pixel in pixel mode, 15
      // in twips.
      const double unitsPerPixel = scaleMode_ == ScaleMode::Pixels ? 1.0 : kTwipsPerPixel;
      // The message stops here only when the input layer took it and asked to swallow it.
      if (input_->dispatchInput(hwnd_, msg, wParam, lParam, unitsPerPixel, swallow) && swallow) return 0;
      break;
    }
  }
  handled = false;
  return 0;
}

std::u16string App::Title() { return kv::ui::applicationTitle(); }
void App::setTitle(std::u16string title) { kv::ui::setApplicationTitle(std::move(title)); }

std::u16string App::Path() {
  WCHAR buffer[MAX_PATH * 2] = {};
  // A failed call returns 0, which gives an empty path and then an empty result.
  const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH * 2);
  std::u16string path(buffer, n);
  // The cut is at the last backslash or slash, whichever comes later.
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// A 1920-pixel-wide screen gives 28800 twips.
double Screen::Width() { return kv::ui::screenSize().width() * static_cast<double>(kTwipsPerPixel); }
double Screen::Height() { return kv::ui::screenSize().height() * static_cast<double>(kTwipsPerPixel); }

int MsgBox(const std::u16string& prompt, UINT buttons, const std::u16string& title) {
  const std::u16string caption = title.empty() ? App::Title() : title;
  // Only on the UI thread is the active window made the owner; elsewhere the box has none.
  HWND owner = kv::ui::isUiThread() ? GetActiveWindow() : nullptr;
  return MessageBoxW(owner, prompt.c_str(), caption.c_str(), buttons);
}

}  // namespace kv::ui::forms
