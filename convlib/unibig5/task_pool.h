// A small thread framework and a pool that converts a text line by line on
// worker threads: CTaskPool splits the text into lines, hands each worker a
// contiguous range of them, converts each line through an overridable hook
// (ConvertOne), joins the workers' results in worker order and reports
// progress, the result and completion through further hooks. The
// Unicode-to-Big5 engine is its one subclass.
//
// Threads: the caller's thread makes the pool, starts conversions, stops and
// waits; each worker runs its ranges and the hooks they call. Rules the pool
// keeps, one line each:
// - a pool has 1 to 100 workers (a count of 0 is taken as 1);
// - a conversion ends once, when every range handed out has ended (also when
//   a stop made ranges end early): OnAllDone joins the results then, never
//   while a worker still writes its own;
// - the pool lock guards the counts, the results and the joined text, and is
//   never held while a hook reports (OnProgress, OnResult), so a handler may
//   call back into the pool;
// - workers read the shared text without writing it; a new conversion
//   starts only on an idle pool (the caller stops or waits first);
// - hooks must not wait for the caller's thread (a subclass posts, never
//   sends), so stopping, waiting and destroying never wait on a handler.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/types.h"

class CTaskPool;

// One thread: started by Start, runs Run.
class CThreadBase {
 public:
  CThreadBase() = default;
  virtual ~CThreadBase();
  CThreadBase(const CThreadBase&) = delete;
  CThreadBase& operator=(const CThreadBase&) = delete;

  // Starts the thread when it is not running; false when it runs already or
  // cannot be made.
  BOOL Start();
  virtual DWORD Run() = 0;
  virtual BOOL IsStopSignalled() const;
  // Signals the stop event; with wait, waits until the thread has ended and
  // closes its handles.
  virtual BOOL Stop(BOOL wait);

 protected:
  // Waits until the thread has ended and closes its handles.
  void Join();

  HANDLE thread_ = nullptr;
  HANDLE stopEvent_ = nullptr;
  DWORD threadId_ = 0;
};

// A thread that waits to be woken, does one piece of work, and waits again.
class CWorkerThread : public CThreadBase {
 public:
  CWorkerThread();
  ~CWorkerThread() override;

  DWORD Run() override;
  virtual BOOL IsStopRequested() const;
  // A looping worker is stopped only by its destruction.
  BOOL Stop(BOOL wait) override;
  void Wake();
  // Asks the current work to stop at its next step.
  virtual void Abort();
  bool IsBusy() const { return busy_.load(std::memory_order_acquire); }

 protected:
  virtual DWORD DoWork() = 0;
  virtual void AfterWork() {}
  virtual void OnThreadStart() {}
  // Ends the loop and waits for the thread; every most-derived destructor
  // calls it first, so the thread never runs into a part already destroyed.
  void Shutdown();

  HANDLE wakeEvent_ = nullptr;
  std::mutex assignLock_;  // guards an assignment
  std::atomic<bool> quit_{false};
  std::atomic<bool> busy_{false};
  std::atomic<bool> abort_{false};
};

// A worker of a CTaskPool: converts one range of lines per assignment.
class CTaskThread : public CWorkerThread {
 public:
  CTaskThread() = default;
  ~CTaskThread() override;

  // Gives the worker lines [begin, end) of the pool's text and wakes it.
  void Assign(CTaskPool* pool, LONG begin, LONG end);
  // The result of the last range (read once every range has ended).
  const std::u16string& Result() const { return result_; }
  void EndRange() { busy_.store(false, std::memory_order_release); }

 protected:
  DWORD DoWork() override;
  void OnThreadStart() override;

 private:
  CTaskPool* pool_ = nullptr;
  LONG begin_ = 0;
  LONG end_ = 0;
  std::u16string result_;
};

class CTaskPool {
 public:
  static constexpr unsigned kMaxWorkers = 100;

  CTaskPool();
  virtual ~CTaskPool();
  CTaskPool(const CTaskPool&) = delete;
  CTaskPool& operator=(const CTaskPool&) = delete;

  // n read as unsigned, capped at kMaxWorkers; 0 counts as 1. Only on an
  // idle pool.
  void SetWorkerCount(LONG n);
  LONG GetWorkerCount() const { return static_cast<LONG>(workers_.size()); }
  // Counts the lines and hands the ranges out; an empty text ends at once
  // (RunEmpty) with no other hook. The pool must be idle.
  void StartConversion(std::u16string_view text);
  // Waits until the conversion under way has ended (at once when none runs).
  void WaitUntilDone();
  // Asks every busy worker to end its range at the next line; ask shows a
  // Yes/No box first and stops only on Yes.
  void StopAll(bool ask);
  // No conversion under way.
  bool IsRunning() const;

  void SetSynchronous(bool sync) { sync_.store(sync, std::memory_order_release); }
  bool IsSynchronous() const { return sync_.load(std::memory_order_acquire); }
  LONG GetTotal() const { return total_; }

  // ---- Hooks (the worker's thread calls them unless said otherwise).
  virtual bool AllIdle() const;
  virtual void OnThreadStart() {}
  // BEL, LF and CR end a line.
  virtual bool IsLineBreak(char16_t c) const { return c == u'\a' || c == u'\n' || c == u'\r'; }
  // A break kept at the end of its line's text; none by default.
  virtual bool IsKeptBreak(char16_t /*c*/) const { return false; }
  virtual void OnTextSet(std::u16string_view /*text*/) {}
  virtual std::u16string RunEmpty(CTaskThread& worker);
  // One line's conversion. By default: characters below U+00FF and those of
  // U+3001..U+303F and U+FF01..U+FFFF each on their own, runs of the others
  // through ConvertWord, all joined with Separator.
  virtual std::u16string ConvertOne(std::u16string_view line, CTaskThread& worker);
  virtual std::u16string ConvertWord(std::u16string_view /*word*/) { return {}; }
  virtual std::u16string Separator() const { return u","; }
  virtual void OnRangeStart(std::u16string& /*result*/) {}
  virtual void OnRangeEnd(std::u16string& /*result*/) {}
  virtual std::u16string ConvertRange(CTaskThread& worker, LONG begin, LONG end);
  // A worker's range has ended.
  virtual void OnChunkDone(CTaskThread& worker);
  // Every range has ended: join, report, finish.
  virtual void OnAllDone();
  virtual void OnProgress(LONG /*current*/, LONG /*total*/) {}
  virtual void OnResult(const std::u16string& /*text*/) {}

 protected:
  // Ends and destroys every worker; the most-derived destructor calls it
  // first (with StopAll), so no hook runs into a destroyed part.
  void ReleaseWorkers();
  // The text's lines as [start, end) offsets, as both the count and the
  // workers see them: a run of breaks ends one line, a last line without a
  // break counts, nothing counts after the final breaks.
  template <class Visit>
  void ForEachLine(std::u16string_view text, Visit&& visit) const;

  mutable std::mutex lock_;  // the pool lock
  std::u16string text_;      // the text of the conversion under way

 private:
  std::atomic<bool> sync_{true};
  LONG doneCount_ = 0;    // lines handed to ConvertOne (pool lock)
  size_t assigned_ = 0;   // ranges handed out (pool lock)
  size_t finished_ = 0;   // ranges ended (pool lock)
  bool running_ = false;  // pool lock
  LONG total_ = 0;
  HANDLE doneEvent_ = nullptr;  // manual reset: set while no conversion runs
  std::vector<std::unique_ptr<CTaskThread>> workers_;
};
