/*
 * Dispatch, under the queue's lock, either appends a request to the current worker or makes a new
 * one with MakeWorker, lists it and starts its thread, keeping a handle of that thread. The worker
 * pulls its requests through NextRequest. Its OnExit stops it taking more and calls EndOfWork,
 * which unlists it and finishes the queue when none is left. The lock guards the lists, the owner
 * and each worker's requests and accepting flag; stop and break are atomics read without it.
 */
#include "wrapper/core/worker_queue.h"

#include <mutex>

#include "platform/win32/handle.h"
#include "platform/win32/message.h"
#include "platform/win32/sync.h"

CQueueWorker::CQueueWorker(CWorkerQueue& queue) : m_queue(queue) {
  // A new worker starts with a clean slate.
  queue.m_stop.store(0);
  queue.m_break.store(0);
}

// Once this returns false, m_accepting stays false, and Dispatch checks it under the same lock, so
// no request is added to a worker that is leaving.
bool CQueueWorker::NextRequest(TtsRequest& request) {
  std::lock_guard g(m_queue.m_lock);
  if (m_accepting && !m_requests.empty() && !m_queue.StopSet() && !m_queue.BreakSet()) {
    request = std::move(m_requests.front());
    m_requests.pop_front();
    return true;
  }
  m_accepting = false;
  return false;
}

void CQueueWorker::Close() {
  std::lock_guard g(m_queue.m_lock);
  m_accepting = false;
}

// CTtsThread calls this also when Run threw, so a failed worker still leaves the list.
void CQueueWorker::OnExit() {
  Close();
  m_queue.EndOfWork(this);
}

CWorkerQueue::CWorkerQueue(CTtsEngine& engine, LONG statusKind, WPARAM threadEnd)
    : m_engine(engine), m_statusKind(statusKind), m_threadEnd(threadEnd) {}

CWorkerQueue::~CWorkerQueue() {
  WaitAll();
  for (HANDLE h : m_threads) CloseHandle(h);
}

bool CWorkerQueue::IsIdle() const {
  std::lock_guard g(m_lock);
  return StopSet() || m_workers.empty();
}

size_t CWorkerQueue::ListedWorkers() const {
  std::lock_guard g(m_lock);
  return m_workers.size();
}

kv::com::ComPtr<INoticeOwner> CWorkerQueue::Owner() const {
  std::lock_guard g(m_lock);
  return m_owner;
}

void CWorkerQueue::SetOwner(INoticeOwner* owner) {
  std::lock_guard g(m_lock);
  m_owner = kv::com::ComPtr<INoticeOwner>(owner);
}

void CWorkerQueue::Notify(LONG kind, LPARAM code) const {
  // The owner is copied under the lock and notified outside it.
  if (kv::com::ComPtr<INoticeOwner> owner = Owner()) owner->PostNotice(kind);
  SendClientMessage(static_cast<UINT>(kind), 0, code);
}

bool CWorkerQueue::Dispatch(TtsRequest request, INoticeOwner* owner, bool mayAppend) {
  std::lock_guard g(m_lock);
  m_owner = kv::com::ComPtr<INoticeOwner>(owner);
  ReapThreads();
  if (m_current && m_current->m_accepting && mayAppend) {
    m_current->m_requests.push_back(std::move(request));
    ++m_count;
    return true;
  }
  // The count restarts for the new worker.
  m_count = 0;
  std::unique_ptr<CQueueWorker> worker = MakeWorker();
  CQueueWorker* raw = worker.get();
  raw->m_requests.push_back(std::move(request));
  m_workers.push_back(raw);
  // The list size at start, so a number can repeat once earlier workers have left.
  raw->m_number = static_cast<LONG>(m_workers.size());
  // The thread cannot take the request before the lock is released.
  HANDLE thread = nullptr;
  // The thread's first NextRequest waits on the lock held here, so the worker is listed and
  // current before it takes anything.
  if (!CTtsThread::Start(std::move(worker), nullptr, &thread)) {
    // Start destroyed the worker: it never ran.
    m_workers.remove(raw);
    return false;
  }
  if (thread) m_threads.push_back(thread);
  m_current = raw;
  ++m_count;
  return true;
}

void CWorkerQueue::EndOfWork(CQueueWorker* worker) {
  bool notify = false;
  kv::com::ComPtr<INoticeOwner> owner;
  {
    std::lock_guard g(m_lock);
    if (worker) {
      m_workers.remove(worker);
      if (m_current == worker) m_current = nullptr;
    }
    // A set stop leaves the flags as they are and sends no notice; a pending break is cleared
    // without a notice.
    if (m_workers.empty() && !StopSet()) {
      notify = !BreakSet();
      m_break.store(0);
      owner = m_owner;
      if (notify) OnFinished(owner.get());
    }
  }
  // Outside the lock: the client may be waiting for it.
  if (notify) {
    if (owner) owner->PostNotice(m_statusKind);
    SendClientMessage(static_cast<UINT>(m_statusKind), 0, 0);
  }
}

void CWorkerQueue::ReapThreads() {
  for (auto it = m_threads.begin(); it != m_threads.end();) {
    // A zero timeout only polls: handles of threads still running are kept.
    if (WaitForSingleObject(*it, 0) == WAIT_OBJECT_0) {
      CloseHandle(*it);
      it = m_threads.erase(it);
    } else {
      ++it;
    }
  }
}

// Duplicates are waited on outside the lock, because an ending worker's EndOfWork needs the lock;
// holding it here would block those workers for good.
void CWorkerQueue::WaitAll() {
  std::vector<HANDLE> threads;
  {
    std::lock_guard g(m_lock);
    for (HANDLE h : m_threads) {
      HANDLE copy = nullptr;
      if (DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, FALSE, 0)) threads.push_back(copy);
    }
  }
  for (HANDLE h : threads) {
    kv::win32::waitDispatchingSent(h, INFINITE);
    CloseHandle(h);
  }
  std::lock_guard g(m_lock);
  ReapThreads();
}
