#include "convlib/unibig5/task_pool.h"

#include "convlib/helpers/sync_handles.h"
#include "platform/win32/handle.h"
#include "platform/win32/message_box.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

namespace {

DWORD threadProc(LPVOID parameter) { return static_cast<CThreadBase*>(parameter)->Run(); }

void closeHandle(HANDLE& handle) {
  if (handle) CloseHandle(handle);
  handle = nullptr;
}

bool isBreak(char16_t c) { return c == u'\a' || c == u'\n' || c == u'\r'; }

}  // namespace

// ---- CThreadBase

CThreadBase::~CThreadBase() { Join(); }

BOOL CThreadBase::Start() {
  if (m_thread) {
    DWORD code = 0;
    if (GetExitCodeThread(m_thread, &code) && code == STILL_ACTIVE) return FALSE;
    Join();
  }
  m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  m_thread = CreateThread(nullptr, 0, &threadProc, this, 0, &m_threadId);
  if (!m_thread) closeHandle(m_stopEvent);
  return m_thread != nullptr;
}

BOOL CThreadBase::IsStopSignalled() const {
  return m_stopEvent && WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0;
}

BOOL CThreadBase::Stop(BOOL wait) {
  if (!m_stopEvent || !SetEvent(m_stopEvent)) return FALSE;
  if (wait) Join();
  return TRUE;
}

void CThreadBase::Join() {
  if (m_thread) WaitForSingleObject(m_thread, INFINITE);
  closeHandle(m_thread);
  closeHandle(m_stopEvent);
}

// ---- CWorkerThread

CWorkerThread::CWorkerThread() : m_wakeEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CWorkerThread::~CWorkerThread() {
  Shutdown();
  closeHandle(m_wakeEvent);
}

void CWorkerThread::Shutdown() {
  m_quit.store(true, std::memory_order_release);
  m_abort.store(true, std::memory_order_release);
  Wake();
  Join();
}

DWORD CWorkerThread::Run() {
  OnThreadStart();
  for (;;) {
    if (!m_wakeEvent || WaitForSingleObject(m_wakeEvent, INFINITE) != WAIT_OBJECT_0) return 1;
    if (m_quit.load(std::memory_order_acquire)) return 0;
    if (!m_busy.load(std::memory_order_acquire)) continue;  // a wake without work
    if (DoWork() != 0) return 0;
    AfterWork();
  }
}

BOOL CWorkerThread::IsStopRequested() const {
  return m_abort.load(std::memory_order_acquire) || IsStopSignalled();
}

BOOL CWorkerThread::Stop(BOOL wait) {
  if (!m_quit.load(std::memory_order_acquire)) return TRUE;
  return CThreadBase::Stop(wait);
}

void CWorkerThread::Wake() {
  if (m_wakeEvent) SetEvent(m_wakeEvent);
}

// No wake here: a worker that ends its range early must not run it again.
void CWorkerThread::Abort() { m_abort.store(true, std::memory_order_release); }

// ---- CTaskThread

CTaskThread::~CTaskThread() { Shutdown(); }

void CTaskThread::Assign(CTaskPool* pool, LONG begin, LONG end) {
  {
    std::lock_guard guard(m_assignLock);
    m_pool = pool;
    m_begin = begin;
    m_end = end;
    m_abort.store(false, std::memory_order_release);
    m_busy.store(true, std::memory_order_release);
  }
  Wake();
}

DWORD CTaskThread::DoWork() {
  CTaskPool* pool;
  LONG begin, end;
  {
    std::lock_guard guard(m_assignLock);
    pool = m_pool;
    begin = m_begin;
    end = m_end;
  }
  if (!pool) return 0;
  m_result = pool->ConvertRange(*this, begin, end);
  pool->OnChunkDone(*this);
  return 0;
}

void CTaskThread::OnThreadStart() {
  std::lock_guard guard(m_assignLock);
  if (m_pool) m_pool->OnThreadStart();
}

// ---- CTaskPool

CTaskPool::CTaskPool() : m_doneEvent(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
  SetWorkerCount(1);
}

CTaskPool::~CTaskPool() {
  StopAll(false);
  ReleaseWorkers();
  closeHandle(m_doneEvent);
}

void CTaskPool::ReleaseWorkers() {
  std::vector<std::unique_ptr<CTaskThread>> workers;
  {
    std::lock_guard guard(m_lock);
    workers.swap(m_workers);
  }
  workers.clear();  // each waits for its thread
}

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
  std::lock_guard guard(m_lock);
  m_workers.swap(workers);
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

void CTaskPool::StartConversion(std::u16string_view text) {
  if (text.empty()) {
    if (!m_workers.empty()) RunEmpty(*m_workers.front());
    return;
  }
  m_text.assign(text);
  LONG total = 0;
  ForEachLine(m_text, [&](LONG, size_t, size_t) {
    ++total;
    return true;
  });
  struct Range {
    LONG begin, end;
  };
  std::vector<Range> ranges;
  const LONG workers = static_cast<LONG>(m_workers.size());
  LONG chunk = workers > 0 ? total / workers : total;
  if (chunk == 0) chunk = total;
  for (LONG i = 0, begin = 0; i < workers && begin < total; ++i) {
    const LONG end = i == workers - 1 || begin + chunk > total ? total : begin + chunk;
    ranges.push_back({begin, end});
    begin = end;
  }
  {
    std::lock_guard guard(m_lock);
    m_total = total;
    m_doneCount = 0;
    m_finished = 0;
    m_assigned = ranges.size();
    m_running = true;
    ResetEvent(m_doneEvent);
  }
  for (size_t i = 0; i < ranges.size(); ++i)
    m_workers[i]->Assign(this, ranges[i].begin, ranges[i].end);
}

std::u16string CTaskPool::ConvertRange(CTaskThread& worker, LONG begin, LONG end) {
  const LONG total = m_total;
  if (total == 0) return RunEmpty(worker);
  if (begin == -1) begin = 0;
  if (end == -1) end = total;
  OnProgress(-1, total);
  std::u16string result;
  OnRangeStart(result);
  OnTextSet(m_text);
  const std::u16string_view text = m_text;
  ForEachLine(text, [&](LONG line, size_t start, size_t stop) {
    PumpOneMessage();
    if (worker.IsStopRequested() || line >= end) return false;
    if (line < begin || stop == start) return true;
    if (!result.empty()) result += Separator();
    LONG done;
    {
      std::lock_guard guard(m_lock);
      done = ++m_doneCount;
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

std::u16string CTaskPool::ConvertOne(std::u16string_view line, CTaskThread& worker) {
  std::u16string out;
  size_t i = 0;
  auto ownPiece = [](char16_t c) {
    return c < 0x00FF || (c >= 0x3001 && c <= 0x303F) || c >= 0xFF01;
  };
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

void CTaskPool::OnChunkDone(CTaskThread& /*worker*/) {
  bool all;
  {
    std::lock_guard guard(m_lock);
    all = ++m_finished == m_assigned;
  }
  if (all) OnAllDone();
}

void CTaskPool::OnAllDone() {
  std::u16string joined;
  LONG total;
  {
    std::lock_guard guard(m_lock);
    for (size_t i = 0; i < m_assigned && i < m_workers.size(); ++i)
      joined += m_workers[i]->Result();
    total = m_total;
  }
  OnProgress(total, total);
  OnResult(joined);
  {
    std::lock_guard guard(m_lock);
    m_running = false;
    SetEvent(m_doneEvent);
  }
}

bool CTaskPool::AllIdle() const {
  std::lock_guard guard(m_lock);
  for (const auto& w : m_workers)
    if (w->IsBusy()) return false;
  return true;
}

bool CTaskPool::IsRunning() const {
  std::lock_guard guard(m_lock);
  return m_running;
}

void CTaskPool::WaitUntilDone() {
  if (m_doneEvent) WaitForSingleObject(m_doneEvent, INFINITE);
}

void CTaskPool::StopAll(bool ask) {
  if (AllIdle()) return;
  if (ask && MessageBoxW(nullptr, u"Task Abort\uFF08Y/N\uFF09?", u"", MB_YESNO) != IDYES) return;
  std::lock_guard guard(m_lock);
  for (const auto& w : m_workers) w->Abort();
}
