// CWnd: a C++ object bound to a window, shaped as the dialog programs use
// the class library's windows. The object subclasses its window (from the
// window's first message when it creates the window itself); its
// WindowProc dispatches through the message maps (message_map.h), then the
// virtual handlers, and passes the rest to the window's previous procedure.
// Notifications of child controls are offered to the child's object first
// (reflection: an owner-drawn button draws itself in DrawItem).
// Objects made by the program are never deleted by the layer; the
// temporary objects that GetDlgItem and FromHandle hand out belong to the
// layer and live as long as their window.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/core/menu.h"
#include "platform/ui/core/window_api.h"
#include "platform/ui/gdi/gdi.h"
#include "platform/ui/mfc/message_map.h"
#include "platform/win32/message_box.h"

class CWnd {
 public:
  CWnd();
  virtual ~CWnd();
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The object bound to a window, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);
  // The bound object, else a temporary one kept until the window ends.
  static CWnd* FromHandle(HWND hwnd);

  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rc, CWnd* parent,
                UINT id);
  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rc, CWnd* parent, UINT id);
  BOOL SubclassWindow(HWND hwnd);
  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  HWND UnsubclassWindow();
  BOOL Attach(HWND hwnd) { return SubclassWindow(hwnd); }
  HWND Detach() { return UnsubclassWindow(); }
  virtual BOOL DestroyWindow();

  // --- Window state ---
  BOOL ShowWindow(int cmd) { return ::ShowWindow(m_hWnd, cmd); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void SetWindowText(const std::u16string& text) { ::SetWindowTextW(m_hWnd, text.c_str()); }
  std::u16string GetWindowText() const { return kv::ui::windowText(m_hWnd); }
  int GetWindowTextLength() const { return ::GetWindowTextLengthW(m_hWnd); }
  void MoveWindow(int x, int y, int w, int h, BOOL repaint = TRUE) { ::MoveWindow(m_hWnd, x, y, w, h, repaint); }
  void MoveWindow(const RECT& rc, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, repaint);
  }
  BOOL SetWindowPos(const CWnd* after, int x, int y, int cx, int cy, UINT flags);
  void GetWindowRect(LPRECT rc) const { ::GetWindowRect(m_hWnd, rc); }
  void GetClientRect(LPRECT rc) const { ::GetClientRect(m_hWnd, rc); }
  void ScreenToClient(LPPOINT pt) const { ::ScreenToClient(m_hWnd, pt); }
  void ScreenToClient(LPRECT rc) const;
  void ClientToScreen(LPPOINT pt) const { ::ClientToScreen(m_hWnd, pt); }
  void ClientToScreen(LPRECT rc) const;
  void CenterWindow(CWnd* alternateOwner = nullptr);
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void InvalidateRect(const RECT* rc, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rc, erase); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(const RECT* rc = nullptr, UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) {
    return ::RedrawWindow(m_hWnd, rc, nullptr, flags);
  }
  CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
  static CWnd* GetFocus() { return FromHandle(::GetFocus()); }
  CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
  BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }

  // --- Children ---
  CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }
  void SetDlgItemText(int id, const std::u16string& text) { ::SetDlgItemTextW(m_hWnd, id, text.c_str()); }
  std::u16string GetDlgItemText(int id) const { return kv::ui::windowText(::GetDlgItem(m_hWnd, id)); }
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE) { ::SetDlgItemInt(m_hWnd, id, value, isSigned); }
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, id, translated, isSigned);
  }
  void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
  UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
  void CheckRadioButton(int first, int last, int check) { ::CheckRadioButton(m_hWnd, first, last, check); }
  LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
    return ::SendDlgItemMessageW(m_hWnd, id, msg, wp, lp);
  }

  // --- Messages, timers, resources ---
  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::SendMessageW(m_hWnd, msg, wp, lp); }
  BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const { return ::PostMessageW(m_hWnd, msg, wp, lp); }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  void SetFont(HFONT font, BOOL redraw = TRUE) { SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw); }
  HFONT GetFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }
  HICON SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
  }
  HDC GetDC() { return ::GetDC(m_hWnd); }
  int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }
  HMENU GetSystemMenu(BOOL revert) const { return ::GetSystemMenu(m_hWnd, revert); }
  void DragAcceptFiles(BOOL accept = TRUE);
  // Caption null: the application's title.
  int MessageBox(const std::u16string& text, const char16_t* caption = nullptr, UINT type = MB_OK);

  // --- Dispatch ---
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
  // A notification of this control, offered before its parent's map.
  virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  // True for classes whose DrawItem draws their owner-drawn control.
  virtual bool drawsItself() const { return false; }
  virtual LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // The current message passed to DefWindowProc.
  LRESULT Default();
  // After the window ended (WM_NCDESTROY): m_hWnd is null.
  virtual void PostNcDestroy() {}
  virtual const kv::ui::MessageMap* GetMessageMap() const { return messageMap(); }
  static const kv::ui::MessageMap* messageMap();

  // Handlers that message maps of derived classes name; their base forms
  // do what the window would do without them.
  BOOL OnEraseBkgnd(HDC) { return static_cast<BOOL>(Default()); }
  HBRUSH OnCtlColor(HDC, HWND, UINT) { return reinterpret_cast<HBRUSH>(Default()); }

 protected:
  // The next window this thread creates is bound to this object from its
  // first message on; stopObserving() after the creation call.
  void observeCreation();
  static void stopObserving();

  WNDPROC m_pfnSuper = nullptr;

 private:
  friend LRESULT cwndProcedure(HWND, UINT, WPARAM, LPARAM);
  void bind(HWND hwnd, WNDPROC previous);
  void unbind();
  bool temporary_ = false;
};

LRESULT cwndProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
