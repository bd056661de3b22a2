// CWorkerQueue: what the sound-card queue (CSpeakQueue) and the WAV queue
// (CWavQueue) share: the listed workers and the current one, the requests
// each worker holds, the stop and break flags, the owning object that
// receives the queue's notices, and the threads to wait for.
//
// A worker takes its requests one at a time. When it finds none left (or a
// stop or break), it stops taking requests under the queue's lock, so a
// request that arrives while it is leaving goes to a new worker instead of
// being lost with it. The queue keeps a handle of every thread it started
// until that thread has ended, so waits and the engine's destruction never
// miss a worker that is still finishing.
//
// Flags: stop is set by a failing request and cleared when a worker starts;
// break is set by the engine's break and cleared when a worker is made or
// the queue finishes. When the last listed worker leaves and stop is clear,
// the queue has finished: unless a break is pending, its status notice goes
// to the owner and the client (code 0).
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/unknown.h"
#include "wrapper/core/notices.h"
#include "wrapper/core/sync_bundle.h"
#include "wrapper/core/tts_thread.h"

class CTtsEngine;
class CWorkerQueue;

// A request: the text and (WAV queue) the output file.
struct TtsRequest {
  std::u16string text;
  std::u16string file;
};

class CQueueWorker : public CTtsThread {
 public:
  explicit CQueueWorker(CWorkerQueue& queue);

  // Leaves the queue (and ends it when this was the last worker).
  void OnExit() override;
  LONG Number() const { return m_number; }

 protected:
  // The next request; false when none is left or a stop or break is set,
  // and from then on the worker takes no more requests.
  bool NextRequest(TtsRequest& request);
  // Takes no more requests (after a failure).
  void Close();

  CWorkerQueue& m_queue;

 private:
  friend class CWorkerQueue;
  std::list<TtsRequest> m_requests;  // guarded by the queue's lock
  bool m_accepting = true;           // guarded by the queue's lock
  LONG m_number = 0;
};

class CWorkerQueue {
 public:
  // `statusKind`: the notice and client code of a finished or failed
  // request; `threadEnd`: wParam of the client message when a worker ends.
  CWorkerQueue(CTtsEngine& engine, LONG statusKind, WPARAM threadEnd);
  // Waits for every thread the queue started (break the queue first).
  virtual ~CWorkerQueue();
  CWorkerQueue(const CWorkerQueue&) = delete;
  CWorkerQueue& operator=(const CWorkerQueue&) = delete;

  CTtsEngine& Engine() const { return m_engine; }
  // Stop flag set, or no worker listed.
  bool IsIdle() const;
  // Waits until every thread the queue started has ended, handling the
  // messages sent to the calling thread meanwhile (workers send to the
  // client window, which may belong to it).
  void WaitAll();
  size_t ListedWorkers() const;

  bool StopSet() const { return m_stop.load() != 0; }
  bool BreakSet() const { return m_break.load() != 0; }
  void ClearStop() { m_stop.store(0); }
  // Sets stop; true when it was clear (the caller reports the failure).
  bool SetStopFirst() { return m_stop.exchange(1) == 0; }

  kv::com::ComPtr<INoticeOwner> Owner() const;
  // A notice to the owner (posted) and to the client window (sent, with
  // `code` as lParam).
  void Notify(LONG kind, LPARAM code) const;
  WPARAM ThreadEndCode() const { return m_threadEnd; }
  LONG StatusKind() const { return m_statusKind; }

 protected:
  virtual std::unique_ptr<CQueueWorker> MakeWorker() = 0;
  // Called with the lock held when the queue has finished.
  virtual void OnFinished(INoticeOwner* /*owner*/) {}

  // Under the lock: takes over `owner` and gives `request` to the current
  // worker when it still takes requests and `mayAppend`, else to a new
  // worker (clearing stop and break). Returns false when no worker could
  // be started.
  bool Dispatch(TtsRequest request, INoticeOwner* owner, bool mayAppend);
  // The end of a worker (`worker` unlinked) or of a synchronous render
  // (null): finishes the queue when no worker remains and stop is clear.
  void EndOfWork(CQueueWorker* worker);
  void SetOwner(INoticeOwner* owner);
  // Closes the handles of threads that have ended.
  void ReapThreads();

  CTtsEngine& m_engine;
  const LONG m_statusKind;
  const WPARAM m_threadEnd;
  mutable CSyncBundle m_lock{CSyncBundle::kCriticalSection};
  std::list<CQueueWorker*> m_workers;  // listed, in start order
  CQueueWorker* m_current = nullptr;
  LONG m_count = 0;  // requests given to the current worker
  std::vector<HANDLE> m_threads;
  kv::com::ComPtr<INoticeOwner> m_owner;
  std::atomic<LONG> m_stop{0};
  std::atomic<LONG> m_break{0};

 private:
  friend class CQueueWorker;
};
