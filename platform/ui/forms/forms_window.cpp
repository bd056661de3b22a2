/*
 * Maps window handles to their objects in one process-wide table and routes every message through
 * formsProcedure, which asks the object first and passes what it leaves to the window's earlier
 * procedure. bindWindow adds the entry and subclasses the window, and endWindow removes the entry
 * before destroying the window. At WM_NCDESTROY the procedure drops any entry still present and
 * calls windowEnded. Container holds control pointers and timer handlers keyed by id, and hands
 * child notifications and WM_TIMER messages on to them.
 */
#include "platform/ui/forms/forms_window.h"

#include <QGuiApplication>
#include <algorithm>
#include <unordered_map>

#include "platform/ui/forms/control.h"
#include "platform/ui/forms/standard_controls.h"

namespace kv::ui::forms {
namespace {

std::unordered_map<HWND, FormsWindow*>& objects() {
  static std::unordered_map<HWND, FormsWindow*> map;
  return map;
}

}  // namespace

LRESULT formsProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = objects().find(hwnd);
  if (it == objects().end()) return DefWindowProcW(hwnd, msg, wParam, lParam);
  FormsWindow* object = it->second;
  // previous_ is read before message() runs, which may end the window and change the object's
  // state.
  const WNDPROC previous = object->previous_;
  bool handled = false;
  LRESULT result = object->message(msg, wParam, lParam, handled);
  if (!handled) result = CallWindowProcW(previous ? previous : DefWindowProcW, hwnd, msg, wParam, lParam);
  // The entry is looked up again after handling. It is dropped only if it still names this object,
  // so a window already ended through endWindow is not ended twice.
  if (msg == WM_NCDESTROY) {
    auto again = objects().find(hwnd);
    if (again != objects().end() && again->second == object) {
      objects().erase(again);
      object->hwnd_ = nullptr;
      object->windowEnded();
    }
  }
  return result;
}

FormsWindow::~FormsWindow() { endWindow(); }

void FormsWindow::bindWindow(HWND hwnd) {
  hwnd_ = hwnd;
  objects()[hwnd] = this;
  previous_ =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(formsProcedure)));
}

void FormsWindow::endWindow() {
  HWND hwnd = hwnd_;
  if (!hwnd) return;
  objects().erase(hwnd);
  hwnd_ = nullptr;
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
}

void Container::addControl(Control* control) { controls_.push_back(control); }

void Container::removeControl(Control* control) { std::erase(controls_, control); }

void Container::createControls() {
  for (Control* c : controls_)
    if (!c->created()) c->create();
  for (auto& [id, timer] : timers_) timer.first->start();
}

bool Container::routeToChild(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND child = nullptr;
  switch (msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
      child = reinterpret_cast<HWND>(lParam);
      break;
    case WM_NOTIFY:
      child = lParam ? reinterpret_cast<const NMHDR*>(lParam)->hwndFrom : nullptr;
      break;
    default:
      // The WM_CTLCOLOR* messages carry the control's handle in lParam as well.
      if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) child = reinterpret_cast<HWND>(lParam);
      break;
  }
  if (!child) return false;
  // The first control with that handle answers; a handle with no control leaves the message to the
  // container's window.
  for (Control* c : controls_)
    if (c->hWnd() == child) return c->notification(msg, wParam, lParam, result);
  return false;
}

UINT_PTR Container::addTimer(Timer* timer, std::function<void()> tick) {
  // Ids only increase from their starting value, so an id is not handed out again after removal.
  const UINT_PTR id = nextTimer_++;
  timers_[id] = {timer, std::move(tick)};
  return id;
}

void Container::removeTimer(UINT_PTR id) {
  timers_.erase(id);
  if (HWND hwnd = containerWindow()) KillTimer(hwnd, id);
}

bool Container::routeTimer(UINT_PTR id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return false;
  auto tick = it->second.second;  // the handler may remove its timer
  tick();
  return true;
}

short shiftState() {
  // Reads the modifiers at the time of the call, not those of the message being handled.
  const Qt::KeyboardModifiers m = QGuiApplication::keyboardModifiers();
  short s = 0;
  if (m & Qt::ShiftModifier) s |= vbShiftMask;
  if (m & Qt::ControlModifier) s |= vbCtrlMask;
  if (m & Qt::AltModifier) s |= vbAltMask;
  return s;
}

}  // namespace kv::ui::forms
