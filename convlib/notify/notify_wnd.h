// CNotifyWnd: a hidden window that carries notices from worker threads to the
// thread that owns a COM object, so that the object fires its events on its
// own apartment thread. The object makes the window on its thread (Create)
// and destroys it with itself; a subclass overrides OnNotify to fire events.
//
// A notice is a kind and two 32-bit values. Senders that address the window
// directly deliver it as WM_COMMAND messages:
//   wParam 0x401 (kSetKind): lParam becomes the pending kind, nothing else;
//   any other wParam: OnNotify(wParam, lParam), which reads PendingKind().
// PostNotice and SendNotice deliver a notice as one message that carries its
// kind with its values (a posted notice: kPostedNotice, the kind in the high
// half of wParam; a sent one: kSentNotice). The window makes that kind the
// pending kind for that OnNotify only, on its own thread, so notices posted
// and sent by several threads at once each keep their own kind, and a kind
// set by kSetKind keeps its place. Posting never waits; sending waits until
// OnNotify has returned. A worker whose owner may be waiting for it must
// post, never send.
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
  // The window's own message for a sent notice (lParam: the notice).
  static constexpr UINT kSentNotice = WM_USER + 0x102;
  // The window's own message for a posted notice: wParam = the kind << 32 |
  // the notice's wParam, lParam = the notice's lParam.
  static constexpr UINT kPostedNotice = WM_USER + 0x103;

  CNotifyWnd() = default;
  // Destroys the window when it owns it (on the thread that made it).
  virtual ~CNotifyWnd();
  CNotifyWnd(const CNotifyWnd&) = delete;
  CNotifyWnd& operator=(const CNotifyWnd&) = delete;

  // Makes the window once, on the calling thread, and returns its handle (the
  // same one on later calls); null when it cannot be made.
  HWND Create();
  HWND GetSafeHwnd() const { return hWnd_; }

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

  LONG PendingKind() const { return pendingKind_.load(std::memory_order_acquire); }
  void SetPendingKind(LONG kind) { pendingKind_.store(kind, std::memory_order_release); }

 protected:
  // The window's command handler: kSetKind stores the kind, anything else
  // goes to OnNotify. Answers 0, so the default handling follows.
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  // OnWindowMessage first, then the notices, the command routing and the
  // class's own procedure.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // OnNotify(wParam, lParam) with `kind` pending while it runs.
  void NotifyWithKind(LONG kind, WPARAM wParam, LPARAM lParam);

  HWND hWnd_ = nullptr;
  std::atomic<LONG> pendingKind_{0};
  LONG ownsWindow_ = 1;

 private:
  static LRESULT Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  struct SentNotice {
    LONG kind;
    WPARAM wParam;
    LPARAM lParam;
  };

  WNDPROC classProc_ = nullptr;
};
