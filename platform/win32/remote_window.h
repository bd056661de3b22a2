// Windows of the machine root's other processes.
//
// Design. A process that owns top-level windows (not message-only) publishes
// them in <objects>/windows/:
//   <pid>.lock  held with an exclusive flock for the life of the process; a
//               reader that can take the lock knows the owner is dead, and
//               treats (and removes) its files as absent;
//   <pid>.list  the windows (number, thread, show flags, class, title,
//               properties), rewritten through a temp file and rename after
//               every change;
// and serves an abstract Unix-domain socket named after the root's tag and
// its pid. A thread of its own accepts requests (post, send, show, bring to
// the foreground, ask whether minimised) and runs each on a short-lived thread
// that hands it to the window's thread through the ordinary in-process calls,
// so a send waits for the owner like any cross-thread send. Only peers of the
// same user are served. WM_COPYDATA travels with its bytes; other messages
// carry their two parameters as plain numbers, and messages known to carry
// pointers are refused.
// Window numbers come in blocks from the counter file <objects>/windows/
// next-handle, taken under flock, so they are unique across the root's
// processes and are not reused soon.
#pragma once

#include <string_view>
#include <vector>

#include "platform/win32/types.h"
#include "platform/win32/window.h"

namespace kv::win32::remote {

// A window number not handed out before in this root (0x10000..0x7FFFFFFF).
DWORD allocateWindowNumber();

// Rewrites this process's list after a change to a top-level window; starts
// the request server with the first published window.
void publishWindows();

// The published windows of the root's other live processes.
std::vector<PublishedWindow> otherProcessWindows();
// One of them by number.
bool findWindow(DWORD number, PublishedWindow& window);

// Requests to another process's window. Each returns false with the last
// error set (ERROR_INVALID_WINDOW_HANDLE when the window or its process is
// gone) or true with the answer.
bool postMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// A message to send. For WM_COPYDATA, lParam is the COPYDATASTRUCT's dwData
// and `data` its bytes; the receiver gets a COPYDATASTRUCT of its own.
struct Message {
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::vector<BYTE> data;
};
// Blocks the calling thread for the round trip; the message layer runs it
// on a helper thread so that the sender keeps serving its own sent messages.
bool sendMessage(HWND hwnd, const Message& message, DWORD timeoutMs, LRESULT& result);
bool showWindow(HWND hwnd, int showCmd, BOOL& wasVisible);
bool setForegroundWindow(HWND hwnd);
bool isIconic(HWND hwnd, BOOL& iconic);

// The number of a registered window message name (compared without case),
// the same in every process of the root: 0xC000..0xFFFF, 0 when all are
// taken. Names are kept in <objects>/windows/messages under flock.
UINT registerMessageName(std::u16string_view name);

}  // namespace kv::win32::remote
