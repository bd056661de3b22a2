// Waits that keep a thread's messages moving: MsgWaitForMultipleObjects, and
// the two waits the suite's components use while blocking on a handle from a
// thread that owns windows.
#include "platform/win32/error.h"
#include "platform/win32/message_queue.h"

namespace kv::win32 {
namespace {

// Wait masks name kinds of input; a sent message counts for QS_SENDMESSAGE,
// a posted one (WM_QUIT included) for either posted bit.
DWORD effectiveMask(DWORD wakeMask) {
  DWORD mask = wakeMask & (QS_ALLINPUT | QS_SENDMESSAGE);
  if (mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE)) mask |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  return mask;
}

// Waits for `handle`, doing `serve` whenever input of `mask` arrives.
template <class Serve>
DWORD waitServing(HANDLE handle, DWORD timeoutMs, Serve serve, DWORD& mask) {
  auto queue = currentThreadQueue();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
  for (;;) {
    serve(*queue);
    DWORD r = waitQueueOrObjects(*queue, 1, &handle, FALSE, remainingMs(timeoutMs, deadline), mask, false);
    if (r != WAIT_OBJECT_0 + 1) return r;
  }
}

}  // namespace

DWORD waitDispatchingSent(HANDLE handle, DWORD timeoutMs) {
  DWORD mask = QS_SENDMESSAGE;
  return waitServing(
      handle, timeoutMs,
      [](MessageQueue& queue) {
        // Posted messages wait for the thread's own loop.
        while (serveOneSent(queue)) {
        }
      },
      mask);
}

DWORD waitPumping(HANDLE handle, DWORD timeoutMs) {
  DWORD mask = QS_ALLINPUT | QS_SENDMESSAGE;
  bool quit = false;
  int quitCode = 0;
  DWORD r = waitServing(
      handle, timeoutMs,
      [&](MessageQueue&) {
        MSG msg;
        while (!quit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          if (msg.message == WM_QUIT) {
            // From now on only sent messages are handled, so the quit can be
            // posted again for the loop that asked for it.
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            mask = QS_SENDMESSAGE;
            break;
          }
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
        if (quit) {
          while (serveOneSent(*currentThreadQueue())) {
          }
        }
      },
      mask);
  if (quit) PostQuitMessage(quitCode);
  return r;
}

}  // namespace kv::win32

using namespace kv::win32;

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD timeoutMs, DWORD wakeMask, DWORD flags) {
  auto queue = currentThreadQueue();
  return waitQueueOrObjects(*queue, count, handles, (flags & MWMO_WAITALL) ? TRUE : FALSE, timeoutMs,
                            effectiveMask(wakeMask), (flags & MWMO_INPUTAVAILABLE) != 0);
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs, DWORD wakeMask) {
  return MsgWaitForMultipleObjectsEx(count, handles, timeoutMs, wakeMask, waitAll ? MWMO_WAITALL : 0);
}
