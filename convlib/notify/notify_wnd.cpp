#include "convlib/notify/notify_wnd.h"

#include <exception>

#include "platform/base/diagnostics.h"

CNotifyWnd::~CNotifyWnd() {
  if (ownsWindow_ && hWnd_) {
    // Messages still queued for the window are dropped with it; none can
    // reach this object once its pointer is gone from the window.
    SetWindowLongPtrW(hWnd_, GWLP_USERDATA, 0);
    DestroyWindow(hWnd_);
  }
  hWnd_ = nullptr;
}

HWND CNotifyWnd::Create() {
  if (hWnd_) return hWnd_;
  HWND hwnd = CreateWindowExW(0, u"static", u"", 0, 1, 1, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (!hwnd) {
    kv::diagnostic("convlib", "the hidden notification window cannot be made");
    return nullptr;
  }
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  classProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CNotifyWnd::Procedure)));
  hWnd_ = hwnd;
  return hWnd_;
}

LRESULT CNotifyWnd::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CNotifyWnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  // A handler's failure must not unwind through the message layer.
  try {
    return self->WindowProc(message, wParam, lParam);
  } catch (const std::exception& e) {
    kv::diagnostic("convlib", std::string("a notice handler failed: ") + e.what());
  } catch (...) {
    kv::diagnostic("convlib", "a notice handler failed");
  }
  return 0;
}

LRESULT CNotifyWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (OnWindowMessage(message, wParam, lParam) == 1) return 0;
  if (message == kSentNotice && lParam) {
    const SentNotice& notice = *reinterpret_cast<const SentNotice*>(lParam);
    NotifyWithKind(notice.kind, notice.wParam, notice.lParam);
    return 0;
  }
  if (message == kPostedNotice) {
    NotifyWithKind(static_cast<LONG>(static_cast<DWORD>(wParam >> 32)), static_cast<DWORD>(wParam), lParam);
    return 0;
  }
  if (message == WM_COMMAND) OnCommand(wParam, lParam);
  if (classProc_) return CallWindowProcW(classProc_, hWnd_, message, wParam, lParam);
  return DefWindowProcW(hWnd_, message, wParam, lParam);
}

BOOL CNotifyWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (wParam == kSetKind) {
    SetPendingKind(static_cast<LONG>(lParam));
  } else {
    OnNotify(wParam, lParam);
  }
  return FALSE;
}

void CNotifyWnd::NotifyWithKind(LONG kind, WPARAM wParam, LPARAM lParam) {
  // The kind holds for this notice only: a kind set by kSetKind and waiting
  // for its values keeps its place, and so does the kind of an outer notice
  // whose handler pumps messages.
  const LONG waiting = PendingKind();
  SetPendingKind(kind);
  OnNotify(wParam, lParam);
  SetPendingKind(waiting);
}

LRESULT CNotifyWnd::SendCommand(WPARAM wParam, LPARAM lParam) {
  return SendMessageW(hWnd_, WM_COMMAND, wParam, lParam);
}

BOOL CNotifyWnd::PostCommand(WPARAM wParam, LPARAM lParam) { return PostMessageW(hWnd_, WM_COMMAND, wParam, lParam); }

LRESULT CNotifyWnd::SendCommandIfWindow(WPARAM wParam, LPARAM lParam) {
  if (!hWnd_ || !IsWindow(hWnd_)) return 0;
  return SendCommand(wParam, lParam);
}

BOOL CNotifyWnd::PostCommandIfWindow(WPARAM wParam, LPARAM lParam) {
  if (!hWnd_ || !IsWindow(hWnd_)) return FALSE;
  return PostCommand(wParam, lParam);
}

// One message per notice: a pair of messages (kind, then values) depends on
// nothing coming between them.
BOOL CNotifyWnd::PostNotice(LONG kind, WPARAM wParam, LPARAM lParam) {
  if (!hWnd_ || !IsWindow(hWnd_)) return FALSE;
  const WPARAM packed = (static_cast<WPARAM>(static_cast<DWORD>(kind)) << 32) | static_cast<DWORD>(wParam);
  return PostMessageW(hWnd_, kPostedNotice, packed, lParam);
}

BOOL CNotifyWnd::SendNotice(LONG kind, WPARAM wParam, LPARAM lParam) {
  if (!hWnd_ || !IsWindow(hWnd_)) return FALSE;
  SentNotice notice{kind, wParam, lParam};
  SendMessageW(hWnd_, kSentNotice, 0, reinterpret_cast<LPARAM>(&notice));
  return TRUE;
}
