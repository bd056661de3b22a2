/*
 * Keeps one message queue per thread, made on the thread's first use and registered by thread id
 * so other threads can find it while it lives. Senders add SentMessage records with enqueueSent.
 * The target thread takes them in serveOneSent and runs the task or window procedure, and
 * completeSent stores the answer under the sender's lock and wakes the sender with
 * QS_REPLY_INTERNAL, which awaitReply waits for. signalLocked records the kinds of input that
 * arrive, wakes the thread's own wait when its mask matches, and raises the eventfd for an outside
 * event loop. When the thread ends, its thread_local holder closes the queue and answers every
 * pending sender with an error.
 */
#include "platform/win32/message_queue.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_map>

#include "platform/base/diagnostics.h"
#include "platform/win32/error.h"
#include "platform/win32/thread.h"

namespace kv::win32 {
namespace {

struct Registry {
  std::mutex lock;
  // Weak references, because the thread's holder owns the queue; a lookup whose queue is already
  // destroyed yields null.
  std::unordered_map<DWORD, std::weak_ptr<MessageQueue>> queues;
};

Registry& registry() {
  static Registry* r = new Registry;  // used by thread-exit code after static destruction
  return *r;
}

// Ends a queue when its thread ends: its windows vanish, waiting senders get
// their answer (not handled), nothing can be queued any more.
void closeQueue(const std::shared_ptr<MessageQueue>& queue) {
  // Pending senders are taken out under the queue lock and answered only after it is released,
  // because completeSent takes each sender's own lock; closed is set first so enqueueSent refuses
  // anything new.
  std::deque<std::shared_ptr<SentMessage>> pending;
  {
    std::lock_guard g(queue->lock);
    queue->closed = true;
    pending.swap(queue->sent);
    queue->posted.clear();
    queue->timers.clear();
  }
  for (auto& message : pending) completeSent(*message, 0, ERROR_INVALID_WINDOW_HANDLE);
  {
    auto& r = registry();
    std::lock_guard g(r.lock);
    r.queues.erase(queue->threadId);
  }
  dropThreadWindows(queue->threadId);
}

struct QueueHolder {
  std::shared_ptr<MessageQueue> queue;
  ~QueueHolder() {
    if (queue) closeQueue(queue);
  }
};

// Its destructor runs at thread exit, which is what closes the thread's queue.
thread_local QueueHolder holder;

}  // namespace

MessageQueue::MessageQueue(DWORD id) : threadId(id) {
  fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (fd < 0) kv::diagnosticf("windows", "eventfd for a message queue: %s", std::strerror(errno));
}

MessageQueue::~MessageQueue() {
  if (fd >= 0) close(fd);
}

void MessageQueue::signalLocked(DWORD bits) {
  newBits |= bits;
  if (waitMask & bits) wake.notify();
  // fdSignalled keeps the eventfd to one write; drainFdIfEmptyLocked reads it back only once
  // contentLocked reports nothing left, so the descriptor stays readable while any input remains.
  if (!fdSignalled && fd >= 0) {
    std::uint64_t one = 1;
    if (write(fd, &one, sizeof one) == sizeof one) fdSignalled = true;
  }
}

DWORD MessageQueue::contentLocked() const {
  DWORD bits = 0;
  if (!posted.empty() || quitPending) bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
  if (!sent.empty()) bits |= QS_SENDMESSAGE;
  for (auto& t : timers)
    if (t.ready) bits |= QS_TIMER;
  return bits;
}

void MessageQueue::drainFdIfEmptyLocked() {
  if (!fdSignalled || contentLocked() != 0) return;
  std::uint64_t count = 0;
  if (read(fd, &count, sizeof count) == sizeof count) fdSignalled = false;
}

std::shared_ptr<MessageQueue> currentThreadQueue() {
  if (!holder.queue) {
    auto queue = std::make_shared<MessageQueue>(GetCurrentThreadId());
    auto& r = registry();
    std::lock_guard g(r.lock);
    r.queues[queue->threadId] = queue;
    holder.queue = std::move(queue);
  }
  return holder.queue;
}

std::shared_ptr<MessageQueue> queueOfThread(DWORD threadId) {
  auto& r = registry();
  std::lock_guard g(r.lock);
  auto it = r.queues.find(threadId);
  return it == r.queues.end() ? nullptr : it->second.lock();
}

int queueWakeFd() { return currentThreadQueue()->fd; }

bool enqueueSent(MessageQueue& target, std::shared_ptr<SentMessage> message) {
  std::lock_guard g(target.lock);
  if (target.closed) return false;
  target.sent.push_back(std::move(message));
  target.signalLocked(QS_SENDMESSAGE);
  return true;
}

void completeSent(SentMessage& message, LRESULT result, DWORD error) {
  // A message without replyTo has nobody waiting, so its answer is dropped.
  if (!message.replyTo) return;
  auto& sender = *message.replyTo;
  std::lock_guard g(sender.lock);
  message.result = result;
  message.error = error;
  message.done = true;
  sender.signalLocked(QS_REPLY_INTERNAL);
}

bool serveOneSent(MessageQueue& self) {
  std::shared_ptr<SentMessage> message;
  {
    std::lock_guard g(self.lock);
    if (self.sent.empty()) return false;
    message = std::move(self.sent.front());
    self.sent.pop_front();
  }
  if (message->task) {
    message->task();
    completeSent(*message, 0, 0);
    return true;
  }
  WindowTarget target;
  // A window that is gone or belongs to another thread is answered as not handled rather than
  // called here.
  if (!localWindowTarget(message->hwnd, target) || target.threadId != self.threadId) {
    completeSent(*message, 0, ERROR_INVALID_WINDOW_HANDLE);
    return true;
  }
  LRESULT result = callWindowProcedure(message->hwnd, message->msg, message->wParam, message->lParam);
  completeSent(*message, result, 0);
  return true;
}

DWORD remainingMs(DWORD timeoutMs, std::chrono::steady_clock::time_point deadline) {
  if (timeoutMs == INFINITE) return INFINITE;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  // A deadline 250 ms ahead gives 250 and a passed one gives 0; the cap at INFINITE - 1 keeps a
  // finite wait from turning infinite.
  return left.count() <= 0 ? 0 : static_cast<DWORD>(std::min<long long>(left.count(), INFINITE - 1));
}

bool awaitReply(MessageQueue& self, SentMessage& message, DWORD timeoutMs, bool serveSent) {
  // With INFINITE the deadline is unused, since remainingMs returns INFINITE.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs == INFINITE ? 0 : timeoutMs);
  const DWORD mask = QS_REPLY_INTERNAL | (serveSent ? QS_SENDMESSAGE : 0);
  for (;;) {
    {
      std::unique_lock g(self.lock);
      if (message.done) return true;
      if (serveSent && !self.sent.empty()) {
        g.unlock();
        serveOneSent(self);
        continue;
      }
      // A notification left over from an earlier wait must not end this one
      // early; what arrives from now on is seen through the mask.
      self.wake.clear();
      self.waitMask = mask;
    }
    DWORD r = waitForObjectsOrWake(0, nullptr, FALSE, remainingMs(timeoutMs, deadline), &self.wake);
    std::lock_guard g(self.lock);
    self.waitMask = 0;
    // The answer is checked before the wait result, so a reply that lands as the timeout expires
    // still counts.
    if (message.done) return true;
    if (r == WAIT_TIMEOUT || r == WAIT_FAILED) return false;
  }
}

DWORD waitQueueOrObjects(MessageQueue& self, DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs,
                         DWORD mask, bool inputAvailable) {
  {
    std::lock_guard g(self.lock);
    self.wake.clear();
    self.waitMask = mask;
    // A sent message counts until it is handled, however old it is.
    const DWORD content = self.contentLocked();
    // Without inputAvailable, a posted message already present but absent from newBits does not
    // end the wait, while any queued sent message does.
    DWORD present = (inputAvailable ? content : self.newBits & ~QS_SENDMESSAGE) | (content & QS_SENDMESSAGE);
    // Objects are looked at first, so the latch only marks the input.
    if (present & mask) self.wake.notify();
  }
  DWORD r = waitForObjectsOrWake(count, handles, waitAll, timeoutMs, &self.wake);
  std::lock_guard g(self.lock);
  self.waitMask = 0;
  return r;
}

}  // namespace kv::win32
