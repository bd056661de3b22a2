// CNotifyWnd: a hidden window that carries notices from worker threads to the
// thread that owns a COM object, so that the object fires its events on its
// own apartment thread. The object makes the window on its thread (Create)
// and destroys it with itself; a subclass overrides OnNotify to fire events.
//
// A notice is a kind and two 32-bit values. The window understands two
// forms of it:
//   - one kNoticeMessage that carries all three (the kind in the high half of
//     wParam): the window makes the kind pending and calls OnNotify with the
//     values. PostNotice and SendNotice deliver notices this way, so a
//     notice never depends on another message: notices posted or sent by
//     several threads at once each keep their own kind.
//   - WM_COMMAND pairs, for senders that address the window directly:
//     wParam 0x401 (kSetKind) makes lParam the pending kind, nothing else;
//     any other wParam calls OnNotify(wParam, lParam), which reads
//     PendingKind().
// PostNotice never waits; SendNotice waits until OnNotify returned. A worker
// whose owner may be waiting for it must post, never send. While OnNotify
// runs, PendingKind() is its notice's kind, also after a nested notice was
// handled inside it.
//
// The window is message-only: it is never shown, enumerated or seen by other
// processes, which is all a notice carrier needs. Used by the conversion
// library and the speech wrapper (static library kvnotifywnd).
#pragma once

#include <atomic>

#include "platform/win32/message.h"
#include "platform/win32/types.h"
#include "platform/win32/window.h"

class CNotifyWnd {
 public:
  // The command that sets the pending kind; never the wParam of a notice.
  static constexpr WPARAM kSetKind = WM_USER + 1;
  // The one-message notice: wParam = kind << 32 | the notice's wParam,
  // lParam = the notice's lParam.
  static constexpr UINT kNoticeMessage = WM_APP + 0x401;

  CNotifyWnd() = default;
  // Destroys the window when it owns it (on the thread that made it).
  virtual ~CNotifyWnd();
  CNotifyWnd(const CNotifyWnd&) = delete;
  CNotifyWnd& operator=(const CNotifyWnd&) = delete;

  // Makes the window once, on the calling thread, and returns its handle (the
  // same one on later calls); null when it cannot be made.
  HWND Create();
  HWND GetSafeHwnd() const { return m_hWnd; }

  // WM_COMMAND (wParam, lParam) to the window; the platform's result. The
  // IfWindow forms first check that the handle still names a window and do
  // nothing (result 0) otherwise.
  virtual LRESULT SendCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL PostCommand(WPARAM wParam, LPARAM lParam);
  virtual LRESULT SendCommandIfWindow(WPARAM wParam, LPARAM lParam);
  virtual BOOL PostCommandIfWindow(WPARAM wParam, LPARAM lParam);
  // Receives every notice on the window's thread; the base does nothing.
  virtual LONG OnNotify(WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }
  // Sees every message first; 1 finishes the message with result 0.
  virtual LONG OnWindowMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) { return 0; }

  // The two ways of delivering a notice (see above). False when the window
  // is gone or the message could not be queued.
  BOOL PostNotice(LONG kind, WPARAM wParam, LPARAM lParam);
  BOOL SendNotice(LONG kind, WPARAM wParam, LPARAM lParam);

  LONG PendingKind() const { return m_pendingKind.load(std::memory_order_acquire); }
  void SetPendingKind(LONG kind) { m_pendingKind.store(kind, std::memory_order_release); }

 protected:
  // The window's command handler: kSetKind stores the kind, anything else
  // goes to OnNotify. Answers 0, so the default handling follows.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // OnWindowMessage first, then the notice and command routing and the
  // class's own procedure.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Makes `kind` pending for the length of OnNotify(wParam, lParam).
  void Deliver(LONG kind, WPARAM wParam, LPARAM lParam);

  HWND m_hWnd = nullptr;
  std::atomic<LONG> m_pendingKind{0};
  LONG m_ownsWindow = 1;

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  WNDPROC m_classProc = nullptr;
  int m_notifyDepth = 0;  // OnNotify calls running (window thread only)
};
