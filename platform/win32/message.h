// Message queues: one per thread, made on first use. Posted messages keep
// their order; a message sent to a window of another thread waits in that
// thread's queue until the thread takes messages (GetMessage, PeekMessage or
// one of the waits below) and blocks its sender until handled, while the
// sender keeps handling messages sent to itself, so threads that send to each
// other both finish. Sent messages are handled before posted ones, then
// WM_QUIT, then WM_TIMER. Each queue also exposes an eventfd that is readable
// while it may hold something, for the UI layer's event loop.
#pragma once

#include <functional>

#include "platform/win32/types.h"
#include "platform/win32/window.h"

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

// lParam of WM_COPYDATA; wParam is the sending window. Across processes the
// bytes are copied; the receiver must not keep the pointer.
struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  LPVOID lpData;
};

using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_ALLPOSTMESSAGE = 0x0100;
constexpr DWORD QS_INPUT = 0x0407;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_HOTKEY = 0x0080;
constexpr DWORD QS_ALLEVENTS = 0x04BF;
constexpr DWORD QS_ALLINPUT = 0x04FF;

constexpr DWORD MWMO_WAITALL = 0x0001;
constexpr DWORD MWMO_ALERTABLE = 0x0002;
constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

constexpr UINT SMTO_NORMAL = 0x0000;
constexpr UINT SMTO_BLOCK = 0x0001;
constexpr UINT SMTO_ABORTIFHUNG = 0x0002;

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The A forms carry numbers as the W forms do; text-carrying messages are not
// converted.
BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// 0 with ERROR_TIMEOUT when the window's thread has not answered in time.
LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result);
// Sends without waiting for the answer (to another thread); same thread: a
// direct call.
BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// hwnd null: any message of the thread; (HWND)-1: thread messages only. A
// filter range of 0, 0 takes every message.
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// 0 for WM_QUIT, -1 on a bad window filter, else nonzero.
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
LRESULT DispatchMessageW(const MSG* msg);
BOOL TranslateMessage(const MSG* msg);
DWORD GetQueueStatus(UINT flags);

// One number per name (case-insensitive) for the whole machine root, in
// 0xC000..0xFFFF.
UINT RegisterWindowMessageW(LPCWSTR name);

// Timers post WM_TIMER to the window's thread when due (one pending at a
// time); with a TIMERPROC, DispatchMessage calls it instead of the window.
// hwnd null makes a thread timer whose new id is returned.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Waits for the handles or for input of the wake mask in the calling thread's
// queue (WAIT_OBJECT_0 + count). Input counts when it arrived since the
// thread last looked at its queue, or with MWMO_INPUTAVAILABLE when any is
// there.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask);
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags);

namespace kv::win32 {

// Waits for a handle while handling the messages sent to the calling thread
// (posted ones stay queued). Returns what WaitForSingleObject would.
DWORD waitDispatchingSent(HANDLE handle, DWORD timeoutMs);
// The same, also dispatching the thread's posted messages; a WM_QUIT taken on
// the way is posted again for the thread's own loop.
DWORD waitPumping(HANDLE handle, DWORD timeoutMs);

// The calling thread's queue eventfd: readable when something arrived since
// the queue was last found empty. A UI event loop watches it and then calls
// PeekMessageW with PM_REMOVE until it returns FALSE, which drains the fd.
int queueWakeFd();

// Runs `task` on the thread that owns the window: at once when that is the
// calling thread, else queued among that thread's sent messages without
// waiting. False when the window is gone or its thread ended.
bool runOnWindowThread(HWND hwnd, const std::function<void()>& task);

// --- Used by the window table. ---

// The calling thread's queue, made on first use.
std::shared_ptr<MessageQueue> currentThreadQueue();
// Drops the window's posted messages and timers.
void forgetWindowMessages(const std::shared_ptr<MessageQueue>& queue, HWND hwnd);

}  // namespace kv::win32
