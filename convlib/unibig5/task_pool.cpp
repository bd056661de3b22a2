/*
 * Implements the thread framework and the line pool. A CTaskThread sleeps on an auto-reset wake
 * event. Assign stores a range under the assignment lock, marks the worker busy and wakes it, and
 * DoWork then runs ConvertRange followed by OnChunkDone. StartConversion counts lines with
 * ForEachLine, splits them into contiguous ranges, resets the manual-reset done event and assigns
 * the ranges. The last worker to finish calls OnAllDone, which joins the results in worker order,
 * reports them and sets the event that WaitUntilDone blocks on.
 */
#include "convlib/unibig5/task_pool.h"

#include "convlib/helpers/sync_handles.h"
#include "platform/win32/handle.h"
#include "platform/win32/message_box.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

// The parameter is the CThreadBase that Start passed in, and Run's return value becomes the
// thread's exit code.
DWORD threadProc(LPVOID parameter) { return static_cast<CThreadBase*>(parameter)->Run(); }

void closeHandle(HANDLE& handle) {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}

// ForEachLine skips runs of these three characters after a line's end, even when IsLineBreak has
// been overridden.
bool isBreak(char16_t c) { return c == u'\a' || c == u'\n' || c == u'\r'; }

}  // namespace

// ---- CThreadBase

CThreadBase::~CThreadBase() { Join(); }

// A thread whose exit code is still STILL_ACTIVE makes Start fail. An ended thread is joined
// first, so its handles close before new ones replace them. The stop event is manual-reset, so
// once it is set it stays set for every later poll.
BOOL CThreadBase::Start() {
  if (thread_) {
    DWORD code = 0;
    if (GetExitCodeThread(thread_, &code) && code == STILL_ACTIVE) return FALSE;
    Join();
  }
  stopEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  thread_ = CreateThread(nullptr, 0, &threadProc, this, 0, &threadId_);
  if (!thread_) closeHandle(stopEvent_);
  return thread_ != nullptr;
}

BOOL CThreadBase::IsStopSignalled() const { return stopEvent_ && WaitForSingleObject(stopEvent_, 0) == WAIT_OBJECT_0; }

BOOL CThreadBase::Stop(BOOL wait) {
  if (!stopEvent_ || !SetEvent(stopEvent_)) return FALSE;
  if (wait) Join();
  return TRUE;
}

// Both handles are closed even when no thread was made, so Start can run again.
void CThreadBase::Join() {
  if (thread_) WaitForSingleObject(thread_, INFINITE);
  closeHandle(thread_);
  closeHandle(stopEvent_);
}

// ---- CWorkerThread

CWorkerThread::CWorkerThread() : wakeEvent_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CWorkerThread::~CWorkerThread() {
  Shutdown();
  closeHandle(wakeEvent_);
}

// quit_ ends the Run loop, and abort_ ends a range at its next check. Wake is needed because Run
// blocks on the wake event; Join then waits for the thread.
void CWorkerThread::Shutdown() {
  quit_.store(true, std::memory_order_release);
  abort_.store(true, std::memory_order_release);
  Wake();
  Join();
}

DWORD CWorkerThread::Run() {
  OnThreadStart();
  for (;;) {
    // The wake event is auto-reset, so each SetEvent lets exactly one pass through this wait.
    if (!wakeEvent_ || WaitForSingleObject(wakeEvent_, INFINITE) != WAIT_OBJECT_0) return 1;
    // quit_ is checked before busy_, so Shutdown ends the loop even while an assignment is
    // pending.
    if (quit_.load(std::memory_order_acquire)) return 0;
    if (!busy_.load(std::memory_order_acquire)) continue;  // a wake without work
    if (DoWork() != 0) return 0;
    AfterWork();
  }
}

BOOL CWorkerThread::IsStopRequested() const { return abort_.load(std::memory_order_acquire) || IsStopSignalled(); }

BOOL CWorkerThread::Stop(BOOL wait) {
  if (!quit_.load(std::memory_order_acquire)) return TRUE;
  return CThreadBase::Stop(wait);
}

void CWorkerThread::Wake() {
  if (wakeEvent_) SetEvent(wakeEvent_);
}

// No wake here: a worker that ends its range early must not run it again.
void CWorkerThread::Abort() { abort_.store(true, std::memory_order_release); }

// ---- CTaskThread

CTaskThread::~CTaskThread() { Shutdown(); }

// abort_ is cleared because an earlier Abort would otherwise end the new range at its first line.
// busy_ is set before Wake, so Run does not treat the wake as one without work.
void CTaskThread::Assign(CTaskPool* pool, LONG begin, LONG end) {
  {
    std::lock_guard guard(assignLock_);
    pool_ = pool;
    begin_ = begin;
    end_ = end;
    abort_.store(false, std::memory_order_release);
    busy_.store(true, std::memory_order_release);
  }
  Wake();
}

// Copies the assignment under the lock, then converts without holding it. result_ is written
// before OnChunkDone, so OnAllDone reads the finished text.
DWORD CTaskThread::DoWork() {
  CTaskPool* pool;
  LONG begin, end;
  {
    std::lock_guard guard(assignLock_);
    pool = pool_;
    begin = begin_;
    end = end_;
  }
  if (!pool) return 0;
  result_ = pool->ConvertRange(*this, begin, end);
  pool->OnChunkDone(*this);
  return 0;
}

void CTaskThread::OnThreadStart() {
  std::lock_guard guard(assignLock_);
  if (pool_) pool_->OnThreadStart();
}

// ---- CTaskPool

CTaskPool::CTaskPool() : doneEvent_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) { SetWorkerCount(1); }

// StopAll comes before ReleaseWorkers so that running ranges end at their next line rather than
// being joined in full.
CTaskPool::~CTaskPool() {
  StopAll(false);
  ReleaseWorkers();
  closeHandle(doneEvent_);
}

// The workers are destroyed after the lock is released. Each destructor joins its thread, and a
// thread that is finishing a range takes this lock in OnChunkDone and OnAllDone.
void CTaskPool::ReleaseWorkers() {
  std::vector<std::unique_ptr<CTaskThread>> workers;
  {
    std::lock_guard guard(lock_);
    workers.swap(workers_);
  }
  workers.clear();  // each waits for its thread
}

// A negative n such as -1 becomes 4294967295 and is capped at 100. All old workers end before any
// new one starts. If a Start fails, the pool keeps only the workers made before it.
void CTaskPool::SetWorkerCount(LONG n) {
  unsigned count = static_cast<unsigned>(n);
  if (count > kMaxWorkers) count = kMaxWorkers;
  if (count == 0) count = 1;
  ReleaseWorkers();
  std::vector<std::unique_ptr<CTaskThread>> workers;
  for (unsigned i = 0; i < count; ++i) {
    auto worker = std::make_unique<CTaskThread>();
    // The thread starts only once its object is whole.
    if (!worker->Start()) break;
    workers.push_back(std::move(worker));
  }
  std::lock_guard guard(lock_);
  workers_.swap(workers);
}

template <class Visit>
void CTaskPool::ForEachLine(std::u16string_view text, Visit&& visit) const {
  size_t pos = 0;
  LONG line = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    while (pos < text.size() && !IsLineBreak(text[pos]) && !IsKeptBreak(text[pos])) ++pos;
    const size_t end = pos;
    const bool kept = pos < text.size() && IsKeptBreak(text[pos]);
    if (!visit(line++, start, kept ? end + 1 : end)) return;
    if (pos >= text.size()) return;
    ++pos;
    while (pos < text.size() && isBreak(text[pos])) ++pos;
  }
}

// An empty text runs RunEmpty on the first worker, on the caller's thread. It touches neither the
// counts nor the done event, so no OnResult follows.
void CTaskPool::StartConversion(std::u16string_view text) {
  if (text.empty()) {
    if (!workers_.empty()) RunEmpty(*workers_.front());
    return;
  }
  text_.assign(text);
  LONG total = 0;
  ForEachLine(text_, [&](LONG, size_t, size_t) {
    ++total;
    return true;
  });
  struct Range {
    LONG begin, end;
  };
  std::vector<Range> ranges;
  const LONG workers = static_cast<LONG>(workers_.size());
  // Example: 10 lines over 3 workers give chunk 3 and ranges [0,3), [3,6) and [6,10), the last
  // range taking the rest. 2 lines over 4 workers give chunk 0, which is taken as 2, so there is
  // one range [0,2) and assigned_ is 1.
  LONG chunk = workers > 0 ? total / workers : total;
  if (chunk == 0) chunk = total;
  for (LONG i = 0, begin = 0; i < workers && begin < total; ++i) {
    const LONG end = i == workers - 1 || begin + chunk > total ? total : begin + chunk;
    ranges.push_back({begin, end});
    begin = end;
  }
  {
    std::lock_guard guard(lock_);
    total_ = total;
    doneCount_ = 0;
    finished_ = 0;
    // assigned_ counts ranges, not workers, so completion waits only for the workers that got a
    // range.
    assigned_ = ranges.size();
    running_ = true;
    ResetEvent(doneEvent_);
  }
  for (size_t i = 0; i < ranges.size(); ++i) workers_[i]->Assign(this, ranges[i].begin, ranges[i].end);
}

// A begin or end of -1 means the first line or one past the last. Lines outside [begin, end) and
// empty lines are skipped without being counted. Each converted line raises doneCount_ under the
// pool lock, and its progress is reported after the lock is released.
std::u16string CTaskPool::ConvertRange(CTaskThread& worker, LONG begin, LONG end) {
  const LONG total = total_;
  if (total == 0) return RunEmpty(worker);
  if (begin == -1) begin = 0;
  if (end == -1) end = total;
  OnProgress(-1, total);
  std::u16string result;
  OnRangeStart(result);
  OnTextSet(text_);
  const std::u16string_view text = text_;
  ForEachLine(text, [&](LONG line, size_t start, size_t stop) {
    PumpOneMessage();
    // Stops at the first line past the range or once a stop is requested, keeping what has been
    // converted so far.
    if (worker.IsStopRequested() || line >= end) return false;
    if (line < begin || stop == start) return true;
    if (!result.empty()) result += Separator();
    LONG done;
    {
      std::lock_guard guard(lock_);
      done = ++doneCount_;
    }
    OnProgress(done, total);
    result += ConvertOne(text.substr(start, stop - start), worker);
    return true;
  });
  OnRangeEnd(result);
  worker.EndRange();
  return result;
}

std::u16string CTaskPool::RunEmpty(CTaskThread& worker) {
  std::u16string scratch;
  OnRangeStart(scratch);
  ConvertOne(u"", worker);
  OnRangeEnd(scratch);
  worker.EndRange();
  return {};
}

// Example: 'a', then a run of two ideographs, then 'b' gives 'a', Separator, ConvertWord of the
// run, Separator, 'b'. A stop request cuts the line at the next piece.
std::u16string CTaskPool::ConvertOne(std::u16string_view line, CTaskThread& worker) {
  std::u16string out;
  size_t i = 0;
  auto ownPiece = [](char16_t c) { return c < 0x00FF || (c >= 0x3001 && c <= 0x303F) || c >= 0xFF01; };
  while (i < line.size()) {
    if (worker.IsStopRequested()) break;
    if (!out.empty()) out += Separator();
    if (ownPiece(line[i])) {
      out.push_back(line[i++]);
      continue;
    }
    const size_t start = i;
    while (i < line.size() && !ownPiece(line[i])) ++i;
    out += ConvertWord(line.substr(start, i - start));
  }
  return out;
}

// Only the worker whose increment makes finished_ equal assigned_ calls OnAllDone, so it runs once
// per conversion.
void CTaskPool::OnChunkDone(CTaskThread& /*worker*/) {
  bool all;
  {
    std::lock_guard guard(lock_);
    all = ++finished_ == assigned_;
  }
  if (all) OnAllDone();
}

// Workers 0 to assigned_-1 are the ones given ranges in line order. The event is set only after
// OnResult, so a waiter wakes to a stored result.
void CTaskPool::OnAllDone() {
  std::u16string joined;
  LONG total;
  {
    std::lock_guard guard(lock_);
    for (size_t i = 0; i < assigned_ && i < workers_.size(); ++i) joined += workers_[i]->Result();
    total = total_;
  }
  OnProgress(total, total);
  OnResult(joined);
  {
    std::lock_guard guard(lock_);
    running_ = false;
    SetEvent(doneEvent_);
  }
}

bool CTaskPool::AllIdle() const {
  std::lock_guard guard(lock_);
  for (const auto& w : workers_)
    if (w->IsBusy()) return false;
  return true;
}

bool CTaskPool::IsRunning() const {
  std::lock_guard guard(lock_);
  return running_;
}

// doneEvent_ is created set and reset only by StartConversion, so this returns at once when no
// conversion has started.
void CTaskPool::WaitUntilDone() {
  if (doneEvent_) WaitForSingleObject(doneEvent_, INFINITE);
}

// An idle pool returns before any prompt. No worker is woken; each busy one ends its range at its
// next check.
void CTaskPool::StopAll(bool ask) {
  if (AllIdle()) return;
  if (ask && MessageBoxW(nullptr, u"Task Abort\uFF08Y/N\uFF09?", u"", MB_YESNO) != IDYES) return;
  std::lock_guard guard(lock_);
  for (const auto& w : workers_) w->Abort();
}
