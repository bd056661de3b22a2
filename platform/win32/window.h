// Windows without a display: window classes and a process-wide table of
// windows. A window is a record (class, procedure, title, styles, properties,
// show state) owned by the thread that created it; its messages go through
// that thread's queue (message.h). HWND values are 32-bit numbers that are
// unique across the processes of one machine root and not reused soon, so a
// stale handle fails with ERROR_INVALID_WINDOW_HANDLE. Top-level windows are
// also visible to the root's other processes (remote_window.h). Nothing is
// drawn here: the UI layer binds a real widget to a window through a
// WindowHost.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

using ATOM = WORD;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

struct WNDCLASSEXW {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

// lParam of WM_NCCREATE and WM_CREATE.
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// A class name given as an atom rather than a text.
inline LPCWSTR MAKEINTATOM(WORD atom) { return reinterpret_cast<LPCWSTR>(static_cast<std::uintptr_t>(atom)); }

// The parent that makes a window message-only: never enumerated, never seen
// by other processes, it only receives messages.
inline HWND const HWND_MESSAGE = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-3));

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_MAXIMIZE = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

ATOM RegisterClassW(const WNDCLASSW* wc);
ATOM RegisterClassExW(const WNDCLASSEXW* wc);
BOOL UnregisterClassW(LPCWSTR className, HINSTANCE instance);
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR className, WNDCLASSW* wc);
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR className, WNDCLASSEXW* wc);
int GetClassNameW(HWND hwnd, LPWSTR buffer, int size);

// The class "static" and the dialog class "#32770" exist from the start, with
// DefWindowProcW as their procedure.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
// Texts in the ANSI code page.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                          HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  return CreateWindowExW(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// Only the thread that owns the window may destroy it. Sends WM_DESTROY, then
// destroys the child and owned windows, then sends WM_NCDESTROY; the handle
// is dead afterwards.
BOOL DestroyWindow(HWND hwnd);
LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);
HWND GetParent(HWND hwnd);

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index);
LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value);
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);

// Text through WM_SETTEXT / WM_GETTEXT for windows of this process, so a
// window procedure can answer them; the published title for other processes.
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);
int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size);
int GetWindowTextLengthW(HWND hwnd);

// Properties: names compare without case. Other processes can read the
// properties of a top-level window but not set them.
BOOL SetPropW(HWND hwnd, LPCWSTR name, HANDLE value);
HANDLE GetPropW(HWND hwnd, LPCWSTR name);
HANDLE RemovePropW(HWND hwnd, LPCWSTR name);

// Top-level windows, this process's first (most recently activated first),
// then those of the root's other processes. Class and title compare without
// case; a null text matches any.
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);
HWND FindWindowA(LPCSTR className, LPCSTR windowName);
BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam);

// Show state kept as flags; a WindowHost makes it real. Calls made from a
// thread other than the owner run on the owner's thread.
BOOL ShowWindow(HWND hwnd, int showCmd);
BOOL IsIconic(HWND hwnd);
BOOL SetForegroundWindow(HWND hwnd);
HWND GetForegroundWindow();
HWND GetLastActivePopup(HWND hwnd);

namespace kv::win32 {

// The UI layer's side of a window: told of state changes on the window's own
// thread, after the flags have changed. One per window, set by the UI layer.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual void showStateChanged(HWND, int /*showCmd*/) {}
  virtual void activated(HWND) {}
  virtual void textChanged(HWND, std::u16string_view) {}
  virtual void destroyed(HWND) {}
};
BOOL setWindowHost(HWND hwnd, std::shared_ptr<WindowHost> host);
std::shared_ptr<WindowHost> windowHost(HWND hwnd);

// The UI layer's part in creating windows: called on the creating thread for
// every window that is not message-only, once it stands in the table and
// before WM_NCCREATE, so that a widget can stand behind it from its first
// message on (the hook sets the window's host). One hook per process.
using WindowCreationHook = void (*)(HWND hwnd, const CREATESTRUCTW& cs);
void setWindowCreationHook(WindowCreationHook hook);

// The UI layer's default handling, asked first by DefWindowProcW for every
// message: drawing, input and the standard controls' messages. When it
// leaves `handled` false, DefWindowProcW goes on with its own defaults.
using DefaultProcedureHook = LRESULT (*)(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool& handled);
void setDefaultProcedureHook(DefaultProcedureHook hook);

// Windows of other programs on the display, outside the machine root's
// table. The UI layer names them by handles of its own, with the top bit of
// the number set (table numbers stay below it), and answers for them here.
constexpr DWORD kForeignWindowBit = 0x80000000u;
class ForeignWindows {
 public:
  virtual ~ForeignWindows() = default;
  virtual bool exists(HWND hwnd) = 0;
  virtual bool setForeground(HWND hwnd) = 0;
  // The display's active window: one of ours, a foreign one, or null when
  // the display cannot tell (then the table's own foreground answers).
  virtual HWND foreground() = 0;
};
void setForeignWindows(std::shared_ptr<ForeignWindows> windows);
std::shared_ptr<ForeignWindows> foreignWindows();
inline bool isForeignWindow(HWND hwnd);

// The number a window handle stands for, and back.
inline DWORD windowNumber(HWND hwnd) {
  auto value = reinterpret_cast<std::uintptr_t>(hwnd);
  return value > 0xFFFFFFFFu ? 0 : static_cast<DWORD>(value);
}
inline HWND windowFromNumber(DWORD number) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(number)); }
inline bool isForeignWindow(HWND hwnd) { return (windowNumber(hwnd) & kForeignWindowBit) != 0; }

// --- Used by the message layer and the cross-process part. ---

class MessageQueue;

// Where a local window's messages go. False for a dead or foreign handle.
struct WindowTarget {
  DWORD threadId = 0;
  std::shared_ptr<MessageQueue> queue;
};
bool localWindowTarget(HWND hwnd, WindowTarget& target);

// Calls the window's current procedure on the calling thread (the owner).
// Sets ERROR_INVALID_WINDOW_HANDLE and returns 0 when the window is gone.
LRESULT callWindowProcedure(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// A thread has ended: its windows vanish without messages.
void dropThreadWindows(DWORD threadId);

// What other processes see of a top-level window.
struct PublishedWindow {
  DWORD number = 0;
  DWORD processId = 0;
  DWORD threadId = 0;
  bool visible = false;
  bool iconic = false;
  std::u16string className;
  std::u16string title;
  std::vector<std::pair<std::u16string, std::uint64_t>> props;
};
// This process's top-level windows (not message-only), most recent first.
std::vector<PublishedWindow> localTopLevelWindows();

}  // namespace kv::win32
