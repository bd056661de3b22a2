// Message maps: each window class lists the messages it handles, with its
// own member functions, in a static table that chains to its base class's;
// a window object walks the tables from its own class down to CWnd and
// calls the first entry that matches. Commands and notifications match by
// control id and code, as the dialog programs' tables read:
//
//   KV_BEGIN_MESSAGE_MAP(CPhoneditDlg, CBkgndDialog)
//   KV_ON_BN_CLICKED(1001, &CPhoneditDlg::OnAdd)
//   KV_ON_NOTIFY(NM_CLICK, 1000, &CPhoneditDlg::OnClickList)
//   KV_ON_WM_SYSCOMMAND()
//   KV_END_MESSAGE_MAP()
//
// (The entries are the kv::ui::on... makers below with a comma after each.)
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/controls/control_messages.h"

class CWnd;

namespace kv::ui {

struct MessageEntry {
  UINT message = 0;  // WM_COMMAND and WM_NOTIFY match code and id too
  UINT code = 0;
  UINT firstId = 0, lastId = 0;
  // Handles the message; false lets the search go on.
  std::function<bool(CWnd& wnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)> call;
};

struct MessageMap {
  const MessageMap* base = nullptr;
  std::vector<MessageEntry> entries;
};

template <class T>
T& as(CWnd& wnd) {
  return static_cast<T&>(wnd);
}

// WM_COMMAND from a menu item or a button (code 0).
template <class T>
MessageEntry onCommand(UINT id, void (T::*fn)()) {
  return {WM_COMMAND, 0, id, id, [fn](CWnd& w, UINT, WPARAM, LPARAM, LRESULT&) {
            (as<T>(w).*fn)();
            return true;
          }};
}
template <class T>
MessageEntry onCommandRange(UINT first, UINT last, void (T::*fn)(UINT)) {
  return {WM_COMMAND, 0, first, last, [fn](CWnd& w, UINT, WPARAM wp, LPARAM, LRESULT&) {
            (as<T>(w).*fn)(LOWORD(wp));
            return true;
          }};
}
// WM_COMMAND with a control's notification code (EN_CHANGE, CBN_SELCHANGE...).
template <class T>
MessageEntry onControl(WORD code, UINT id, void (T::*fn)()) {
  return {WM_COMMAND, code, id, id, [fn](CWnd& w, UINT, WPARAM, LPARAM, LRESULT&) {
            (as<T>(w).*fn)();
            return true;
          }};
}
template <class T>
MessageEntry onBnClicked(UINT id, void (T::*fn)()) {
  return onControl(BN_CLICKED, id, fn);
}
// WM_NOTIFY of a control.
template <class T>
MessageEntry onNotify(UINT code, UINT id, void (T::*fn)(NMHDR*, LRESULT*)) {
  return {WM_NOTIFY, code, id, id, [fn](CWnd& w, UINT, WPARAM, LPARAM lp, LRESULT& r) {
            (as<T>(w).*fn)(reinterpret_cast<NMHDR*>(lp), &r);
            return true;
          }};
}
// Any message, with its two parameters.
template <class T>
MessageEntry onMessage(UINT msg, LRESULT (T::*fn)(WPARAM, LPARAM)) {
  return {msg, 0, 0, 0, [fn](CWnd& w, UINT, WPARAM wp, LPARAM lp, LRESULT& r) {
            r = (as<T>(w).*fn)(wp, lp);
            return true;
          }};
}

// The common messages with the arguments their handlers take.
template <class T>
MessageEntry onTimer(void (T::*fn)(UINT_PTR)) {
  return {WM_TIMER, 0, 0, 0, [fn](CWnd& w, UINT, WPARAM wp, LPARAM, LRESULT&) {
            (as<T>(w).*fn)(wp);
            return true;
          }};
}
template <class T>
MessageEntry onSysCommand(void (T::*fn)(UINT, LPARAM)) {
  return {WM_SYSCOMMAND, 0, 0, 0, [fn](CWnd& w, UINT, WPARAM wp, LPARAM lp, LRESULT&) {
            (as<T>(w).*fn)(static_cast<UINT>(wp), lp);
            return true;
          }};
}
template <class T>
MessageEntry onPaint(void (T::*fn)()) {
  return {WM_PAINT, 0, 0, 0, [fn](CWnd& w, UINT, WPARAM, LPARAM, LRESULT&) {
            (as<T>(w).*fn)();
            return true;
          }};
}
template <class T>
MessageEntry onEraseBkgnd(BOOL (T::*fn)(HDC)) {
  return {WM_ERASEBKGND, 0, 0, 0, [fn](CWnd& w, UINT, WPARAM wp, LPARAM, LRESULT& r) {
            r = (as<T>(w).*fn)(reinterpret_cast<HDC>(wp));
            return true;
          }};
}
// Every WM_CTLCOLOR* message: the DC, the control, and its kind (CTLCOLOR_*).
constexpr UINT kCtlColorAny = 0xFFFF0001;
template <class T>
MessageEntry onCtlColor(HBRUSH (T::*fn)(HDC, HWND, UINT)) {
  return {kCtlColorAny, 0, 0, 0, [fn](CWnd& w, UINT msg, WPARAM wp, LPARAM lp, LRESULT& r) {
            r = reinterpret_cast<LRESULT>(
                (as<T>(w).*fn)(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp), msg - WM_CTLCOLORMSGBOX));
            return true;
          }};
}
template <class T>
MessageEntry onMouse(UINT msg, void (T::*fn)(UINT flags, POINT point)) {
  return {msg, 0, 0, 0, [fn](CWnd& w, UINT, WPARAM wp, LPARAM lp, LRESULT&) {
            (as<T>(w).*fn)(static_cast<UINT>(wp), POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
            return true;
          }};
}
template <class T>
MessageEntry onDestroy(void (T::*fn)()) {
  return {WM_DESTROY, 0, 0, 0, [fn](CWnd& w, UINT, WPARAM, LPARAM, LRESULT&) {
            (as<T>(w).*fn)();
            return true;
          }};
}
template <class T>
MessageEntry onSize(void (T::*fn)(UINT, int, int)) {
  return {WM_SIZE, 0, 0, 0, [fn](CWnd& w, UINT, WPARAM wp, LPARAM lp, LRESULT&) {
            (as<T>(w).*fn)(static_cast<UINT>(wp), LOWORD(static_cast<DWORD>(lp)), HIWORD(static_cast<DWORD>(lp)));
            return true;
          }};
}

// The kinds of WM_CTLCOLOR* (nCtlColor).
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

}  // namespace kv::ui

#define KV_DECLARE_MESSAGE_MAP()                 \
 public:                                         \
  static const kv::ui::MessageMap* messageMap(); \
  const kv::ui::MessageMap* GetMessageMap() const override { return messageMap(); }

// The table between these two, one KV_ON_... entry a line (no separators).
#define KV_BEGIN_MESSAGE_MAP(Class, Base)         \
  const kv::ui::MessageMap* Class::messageMap() { \
    using ThisClass [[maybe_unused]] = Class;     \
    static const kv::ui::MessageMap map {         \
      Base::messageMap(), {
#define KV_END_MESSAGE_MAP() \
  }                          \
  }                          \
  ;                          \
  return &map;               \
  }

// Entries naming their handler.
#define KV_ON_COMMAND(id, fn) kv::ui::onCommand(id, fn),
#define KV_ON_COMMAND_RANGE(first, last, fn) kv::ui::onCommandRange(first, last, fn),
#define KV_ON_CONTROL(code, id, fn) kv::ui::onControl(code, id, fn),
#define KV_ON_BN_CLICKED(id, fn) kv::ui::onBnClicked(id, fn),
#define KV_ON_NOTIFY(code, id, fn) kv::ui::onNotify(code, id, fn),
#define KV_ON_MESSAGE(msg, fn) kv::ui::onMessage(msg, fn),
// Entries whose handler has the message's usual name in the class.
#define KV_ON_WM_TIMER() kv::ui::onTimer(&ThisClass::OnTimer),
#define KV_ON_WM_SYSCOMMAND() kv::ui::onSysCommand(&ThisClass::OnSysCommand),
#define KV_ON_WM_PAINT() kv::ui::onPaint(&ThisClass::OnPaint),
#define KV_ON_WM_ERASEBKGND() kv::ui::onEraseBkgnd(&ThisClass::OnEraseBkgnd),
#define KV_ON_WM_CTLCOLOR() kv::ui::onCtlColor(&ThisClass::OnCtlColor),
#define KV_ON_WM_DESTROY() kv::ui::onDestroy(&ThisClass::OnDestroy),
#define KV_ON_WM_SIZE() kv::ui::onSize(&ThisClass::OnSize),
#define KV_ON_WM_MOUSEMOVE() kv::ui::onMouse(WM_MOUSEMOVE, &ThisClass::OnMouseMove),
#define KV_ON_WM_LBUTTONDOWN() kv::ui::onMouse(WM_LBUTTONDOWN, &ThisClass::OnLButtonDown),
#define KV_ON_WM_LBUTTONUP() kv::ui::onMouse(WM_LBUTTONUP, &ThisClass::OnLButtonUp),
#define KV_ON_WM_LBUTTONDBLCLK() kv::ui::onMouse(WM_LBUTTONDBLCLK, &ThisClass::OnLButtonDblClk),
#define KV_ON_WM_RBUTTONDOWN() kv::ui::onMouse(WM_RBUTTONDOWN, &ThisClass::OnRButtonDown),
#define KV_ON_WM_RBUTTONUP() kv::ui::onMouse(WM_RBUTTONUP, &ThisClass::OnRButtonUp),
