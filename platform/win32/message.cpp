/*
 * Implements posting, sending, peeking and dispatching on per-thread MessageQueue objects. A post
 * appends to the target queue's posted list under its lock and signals it. A send to a window of
 * the calling thread calls its procedure directly; to another thread it enqueues a SentMessage and
 * blocks in awaitReply; to another process it goes through remote:: on a detached helper thread.
 * peek serves every waiting sent message before it returns a posted message, WM_QUIT or a timer.
 * Handles not found locally are treated as remote windows when IsWindow accepts them.
 */
#include "platform/win32/message.h"

#include <cstring>
#include <thread>

#include "platform/win32/error.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/remote_window.h"
#include "platform/win32/thread.h"

namespace kv::win32 {
namespace {

// As on Windows, a queue holds at most this many posted messages, so a
// runaway poster fails instead of eating the memory.
constexpr size_t kPostedLimit = 10000;

// The (HWND)-1 filter value, which matches only messages that were posted without a window.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));

// Messages whose parameters point into the sender's memory: they can be
// sent within the process, never posted, and only WM_COPYDATA (whose bytes
// are copied) crosses to another process.
bool carriesPointer(UINT msg) {
  return msg == WM_CREATE || msg == WM_NCCREATE || msg == WM_SETTEXT || msg == WM_GETTEXT || msg == WM_COPYDATA;
}

bool inRange(UINT msg, UINT filterMin, UINT filterMax) {
  // A range is inclusive: WM_USER..WM_APP passes 0x0400 through 0x8000, while 0, 0 passes
  // everything.
  return (filterMin == 0 && filterMax == 0) || (msg >= filterMin && msg <= filterMax);
}

bool forWindow(HWND messageWindow, HWND filter) {
  if (!filter) return true;
  if (filter == kThreadMessagesOnly) return messageWindow == nullptr;
  return messageWindow == filter;
}

bool postTo(MessageQueue& queue, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard g(queue.lock);
  if (queue.closed) {
    // The error reported for a closed queue depends on whether the post named a window or only a
    // thread.
    SetLastError(hwnd ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_THREAD_ID);
    return false;
  }
  // Checked before the push, so a queue never holds more than kPostedLimit posted messages.
  if (queue.posted.size() >= kPostedLimit) {
    SetLastError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  // The time comes from GetTickCount and the point is always 0, 0.
  queue.posted.push_back(MSG{hwnd, msg, wParam, lParam, GetTickCount(), POINT{0, 0}});
  queue.signalLocked(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
  return true;
}

// A send to another process: the round trip runs on a helper thread while
// this thread waits as for a cross-thread send, serving what is sent to it.
bool sendRemote(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, LRESULT& result) {
  remote::Message m{msg, wParam, lParam, {}};
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // A null struct, or a nonzero size with null data, is refused; zero bytes with a null pointer
    // is allowed.
    if (!cds || (cds->cbData && !cds->lpData)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return false;
    }
    // The pointer means nothing in the other process, so lParam carries dwData and the bytes
    // travel in m.data.
    m.lParam = static_cast<LPARAM>(cds->dwData);
    auto* bytes = static_cast<const BYTE*>(cds->lpData);
    m.data.assign(bytes, bytes + cds->cbData);
  } else if (carriesPointer(msg)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  auto self = currentThreadQueue();
  auto pending = std::make_shared<SentMessage>();
  pending->replyTo = self;
  // pending is shared by value, so it stays alive for the helper even when this thread stops
  // waiting after a timeout.
  std::thread([pending, hwnd, m = std::move(m), timeoutMs] {
    LRESULT r = 0;
    bool ok = remote::sendMessage(hwnd, m, timeoutMs, r);
    // The error is taken from the helper thread's own last error and handed back through pending.
    completeSent(*pending, r, ok ? 0 : GetLastError());
  }).detach();
  if (!awaitReply(*self, *pending, timeoutMs, !(flags & SMTO_BLOCK))) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  if (pending->error) {
    SetLastError(pending->error);
    return false;
  }
  result = pending->result;
  return true;
}

bool send(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, DWORD timeoutMs, LRESULT& result) {
  WindowTarget target;
  if (!localWindowTarget(hwnd, target)) {
    if (!IsWindow(hwnd)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    return sendRemote(hwnd, msg, wParam, lParam, flags, timeoutMs, result);
  }
  // On the owning thread the procedure runs at once, with no queueing and no timeout.
  if (target.threadId == GetCurrentThreadId()) {
    result = callWindowProcedure(hwnd, msg, wParam, lParam);
    return true;
  }
  auto self = currentThreadQueue();
  auto message = std::make_shared<SentMessage>();
  message->hwnd = hwnd;
  message->msg = msg;
  message->wParam = wParam;
  message->lParam = lParam;
  message->replyTo = self;
  // A refused enqueue is reported as a vanished window.
  if (!enqueueSent(*target.queue, message)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  if (!awaitReply(*self, *message, timeoutMs, !(flags & SMTO_BLOCK))) {
    SetLastError(ERROR_TIMEOUT);
    return false;
  }
  // Unlike sendRemote, the reply fields are read under the sender's own queue lock.
  std::lock_guard g(self->lock);
  if (message->error) {
    SetLastError(message->error);
    return false;
  }
  result = message->result;
  return true;
}

// Takes the first message that passes the filter: sent messages are handled
// on the way, then posted ones, WM_QUIT, WM_TIMER.
bool peek(MessageQueue& queue, MSG& out, HWND hwnd, UINT filterMin, UINT filterMax, bool remove) {
  // The scan starts over after each sent message, because serving it releases the lock and the
  // queue may change meanwhile.
  for (;;) {
    std::unique_lock g(queue.lock);
    if (!queue.sent.empty()) {
      // Serving runs a window procedure, which may post to this same queue and so needs its lock
      // free.
      g.unlock();
      serveOneSent(queue);
      continue;
    }
    // Looking at the queue clears the new-input bits that GetQueueStatus and the waits report.
    queue.newBits = 0;
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
      if (!forWindow(it->hwnd, hwnd) || !inRange(it->message, filterMin, filterMax)) continue;
      out = *it;
      if (remove) {
        // The iterator is invalid after the erase, which is why the function returns immediately.
        queue.posted.erase(it);
        queue.drainFdIfEmptyLocked();
      }
      return true;
    }
    // WM_QUIT matches only an unfiltered or thread-only window filter and is returned only once no
    // posted message passes the filter.
    if (queue.quitPending && (!hwnd || hwnd == kThreadMessagesOnly) && inRange(WM_QUIT, filterMin, filterMax)) {
      out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), POINT{0, 0}};
      if (remove) {
        queue.quitPending = false;
        queue.drainFdIfEmptyLocked();
      }
      return true;
    }
    // Timers come last; a timer's ready flag allows at most one pending WM_TIMER per timer.
    if (inRange(WM_TIMER, filterMin, filterMax)) {
      for (auto& t : queue.timers) {
        if (!t.ready || !forWindow(t.hwnd, hwnd)) continue;
        // lParam carries the procedure, and DispatchMessageW calls it only after matching it
        // against this thread's timer table.
        out = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), POINT{0, 0}};
        if (remove) {
          t.ready = false;
          queue.drainFdIfEmptyLocked();
        }
        return true;
      }
    }
    // Reached when nothing passed the filter; the fd drain call is made on this path and on every
    // path that removed something.
    queue.drainFdIfEmptyLocked();
    return false;
  }
}

}  // namespace

bool runOnWindowThread(HWND hwnd, const std::function<void()>& task) {
  WindowTarget target;
  // There is no remote fallback here, so windows of other processes also give false.
  if (!localWindowTarget(hwnd, target)) return false;
  if (target.threadId == GetCurrentThreadId()) {
    task();
    return true;
  }
  auto message = std::make_shared<SentMessage>();
  message->hwnd = hwnd;
  message->task = task;
  // A task message has no replyTo, so nobody waits for it.
  return enqueueSent(*target.queue, std::move(message));
}

void forgetWindowMessages(const std::shared_ptr<MessageQueue>& queue, HWND hwnd) {
  if (!queue) return;
  std::lock_guard g(queue->lock);
  // Only posted messages and timers are dropped; sent messages already queued for the window stay.
  std::erase_if(queue->posted, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
  std::erase_if(queue->timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
  queue->drainFdIfEmptyLocked();
}

}  // namespace kv::win32

using namespace kv::win32;

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Pointer-carrying messages are refused even when the post targets the calling thread.
  if (carriesPointer(msg)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  // A null window posts a thread message to the caller's own queue.
  if (!hwnd) return postTo(*currentThreadQueue(), nullptr, msg, wParam, lParam) ? TRUE : FALSE;
  WindowTarget target;
  if (localWindowTarget(hwnd, target)) return postTo(*target.queue, hwnd, msg, wParam, lParam) ? TRUE : FALSE;
  // Any handle that is not local is passed to the remote side without an IsWindow check.
  return remote::postMessage(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return PostMessageW(hwnd, msg, wParam, lParam); }

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (carriesPointer(msg)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  auto queue = queueOfThread(threadId);
  if (!queue) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return FALSE;
  }
  return postTo(*queue, nullptr, msg, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode) {
  auto queue = currentThreadQueue();
  std::lock_guard g(queue->lock);
  // Quit is a flag rather than a queued message, so a later call replaces the exit code.
  queue->quitPending = true;
  queue->quitCode = exitCode;
  queue->signalLocked(QS_POSTMESSAGE | QS_ALLPOSTMESSAGE);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // A failed send returns 0, which only the last error tells apart from a procedure that answered
  // 0.
  return send(hwnd, msg, wParam, lParam, SMTO_NORMAL, INFINITE, result) ? result : 0;
}

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(hwnd, msg, wParam, lParam);
}

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
  LRESULT r = 0;
  // Returns 1 on success whatever the procedure answered; the answer goes only to *result.
  if (!send(hwnd, msg, wParam, lParam, flags, timeoutMs, r)) return 0;
  if (result) *result = static_cast<DWORD_PTR>(r);
  return 1;
}

BOOL SendNotifyMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowTarget target;
  // The post path also refuses pointer-carrying messages and tries the remote side.
  if (!localWindowTarget(hwnd, target)) {
    // Across processes the notice travels as a post: nobody waits for it.
    return PostMessageW(hwnd, msg, wParam, lParam);
  }
  // This branch comes before the pointer check, so pointer-carrying messages still work as a
  // direct call on the owning thread.
  if (target.threadId == GetCurrentThreadId()) {
    callWindowProcedure(hwnd, msg, wParam, lParam);
    return TRUE;
  }
  if (carriesPointer(msg)) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  auto message = std::make_shared<SentMessage>();
  message->hwnd = hwnd;
  message->msg = msg;
  message->wParam = wParam;
  message->lParam = lParam;
  // Without replyTo the receiver's answer is dropped and the caller returns at once.
  if (!enqueueSent(*target.queue, std::move(message))) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return TRUE;
}

BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return peek(*currentThreadQueue(), *msg, hwnd, filterMin, filterMax, removeFlags & PM_REMOVE) ? TRUE : FALSE;
}

BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  // A window filter must name a window of the calling thread, else -1.
  if (hwnd && hwnd != kThreadMessagesOnly) {
    WindowTarget target;
    if (!localWindowTarget(hwnd, target) || target.threadId != GetCurrentThreadId()) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
  }
  auto queue = currentThreadQueue();
  for (;;) {
    // Removes the message it returns; between attempts it sleeps until any input or sent message
    // arrives.
    if (peek(*queue, *msg, hwnd, filterMin, filterMax, true)) return msg->message == WM_QUIT ? FALSE : TRUE;
    waitQueueOrObjects(*queue, 0, nullptr, FALSE, INFINITE, QS_ALLINPUT | QS_SENDMESSAGE, false);
  }
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a procedure that this thread's timer was set with is called: the
    // lParam of a message is not trusted as code.
    TIMERPROC proc = nullptr;
    auto queue = currentThreadQueue();
    {
      std::lock_guard g(queue->lock);
      for (auto& t : queue->timers)
        if (t.hwnd == msg->hwnd && t.id == msg->wParam && reinterpret_cast<LPARAM>(t.proc) == msg->lParam)
          proc = t.proc;
    }
    if (proc) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  // Thread messages have no procedure to call and are dropped with 0.
  if (!msg->hwnd) return 0;
  WindowTarget target;
  if (!localWindowTarget(msg->hwnd, target)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  // A message is dispatched only on the thread that owns its window.
  if (target.threadId != GetCurrentThreadId()) {
    SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
    return 0;
  }
  return callWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// No key translation is done; it always reports that nothing was translated.
BOOL TranslateMessage(const MSG*) { return FALSE; }

DWORD GetQueueStatus(UINT flags) {
  auto queue = currentThreadQueue();
  std::lock_guard g(queue->lock);
  // The low word gets the kinds that arrived since the last look and the high word the kinds
  // present now, both cut to 16 bits.
  DWORD fresh = queue->newBits & flags & 0xFFFF;
  DWORD present = queue->contentLocked() & flags & 0xFFFF;
  // Clearing the bits makes the next call report only arrivals after this one.
  queue->newBits = 0;
  return MAKELONG(static_cast<WORD>(fresh), static_cast<WORD>(present));
}

UINT RegisterWindowMessageW(LPCWSTR name) {
  // A null or empty name is refused with 0.
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return remote::registerMessageName(name);
}
