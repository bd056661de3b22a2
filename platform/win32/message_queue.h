// The per-thread message queue behind message.h: posted messages, messages
// sent from other threads, the quit flag, timers, and the wake machinery (a
// WakeSource for the thread's own waits, an eventfd for a UI event loop).
// Internal to the message layer.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/message.h"
#include "platform/win32/waiting.h"

namespace kv::win32 {

// A wake bit of our own besides the QS_ ones: the answer to a message this
// thread sent has arrived.
constexpr DWORD QS_REPLY_INTERNAL = 0x40000000;

// A message sent to another thread (or a task to run there), and its answer.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::function<void()> task;  // runs instead of the window procedure when set
  // The sender's queue, woken with the answer; null when nobody waits.
  std::shared_ptr<MessageQueue> replyTo;
  // Guarded by replyTo->lock.
  bool done = false;
  LRESULT result = 0;
  DWORD error = 0;  // nonzero: the message was not handled
};

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  std::chrono::milliseconds interval{0};
  TIMERPROC proc = nullptr;
  std::chrono::steady_clock::time_point due;
  bool ready = false;  // a WM_TIMER is waiting to be taken
};

class MessageQueue {
 public:
  explicit MessageQueue(DWORD threadId);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Under `lock`: records input of the kinds in `bits` and wakes whoever
  // waits for it (the thread's wait if its mask matches, the eventfd).
  void signalLocked(DWORD bits);
  // Under `lock`: the QS_ bits of what the queue holds now.
  DWORD contentLocked() const;
  // Under `lock`: the eventfd goes quiet when the queue is empty.
  void drainFdIfEmptyLocked();

  const DWORD threadId;
  std::mutex lock;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  bool quitPending = false;
  int quitCode = 0;
  std::vector<Timer> timers;
  bool closed = false;
  DWORD newBits = 0;   // input that arrived since the thread last looked
  DWORD waitMask = 0;  // what wakes the thread's current wait
  WakeSource wake;
  int fd = -1;
  bool fdSignalled = false;
};

// The queue of a thread, or null when it has none (or it ended).
std::shared_ptr<MessageQueue> queueOfThread(DWORD threadId);

// Adds a sent message to a queue; false when the queue's thread has ended.
bool enqueueSent(MessageQueue& target, std::shared_ptr<SentMessage> message);
// Handles one message sent to the calling thread's queue `self`; false when
// none was waiting.
bool serveOneSent(MessageQueue& self);
// Answers a sent message and wakes its sender.
void completeSent(SentMessage& message, LRESULT result, DWORD error);
// Waits in the calling thread (whose queue is `self`) for the answer,
// handling messages sent to this thread meanwhile unless `serveSent` is
// false. False on timeout.
bool awaitReply(MessageQueue& self, SentMessage& message, DWORD timeoutMs, bool serveSent);

// Waits for the handles or for input of `mask` arriving in `self`. Input
// already there counts when `inputAvailable`, else only input that arrived
// since the thread last looked at its queue.
DWORD waitQueueOrObjects(MessageQueue& self, DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs,
                         DWORD mask, bool inputAvailable);

// Milliseconds left until `deadline` for a wait, INFINITE stays INFINITE.
DWORD remainingMs(DWORD timeoutMs, std::chrono::steady_clock::time_point deadline);

}  // namespace kv::win32
