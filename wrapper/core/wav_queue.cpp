/*
 * CWavThread::Run takes its worker's requests one at a time, gives its segmenter the engine's
 * current parameters for each request, and renders it through RenderRequest; RenderNow does the
 * same on the caller's thread. RenderRequest speaks one segment at a time under the render lock,
 * which this queue's workers and RenderNow share, and joins the part files at the end. Enqueue
 * passes requests to Dispatch, which starts a new worker once TaskMax requests have gone to the
 * current one. Break sets the break flag and handles the caller's messages until EndOfWork clears
 * it or the wait limit passes.
 */
#include "wrapper/core/wav_queue.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "platform/win32/files.h"
#include "platform/win32/message.h"
#include "platform/win32/thread.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/tts_engine.h"
#include "wrapper/core/wav_join.h"
#include "wrapper/helpers/reg_key_reader.h"

std::u16string WavPartPath(std::u16string_view file, int n) {
  char number[16];
  // The width is a minimum: n=1 gives "-001.wav" and n=1234 gives "-1234.wav"; the ASCII
  // characters are widened one by one.
  std::snprintf(number, sizeof number, "-%03d.wav", n);
  std::u16string path(file);
  for (const char* p = number; *p; ++p) path += static_cast<char16_t>(*p);
  return path;
}

CWavThread::CWavThread(CWavQueue& queue) : CQueueWorker(queue), m_wavQueue(queue) {}

DWORD CWavThread::Run(void*) {
  CTtsEngine& engine = m_queue.Engine();
  m_queue.ClearStop();
  m_running = true;
  TtsRequest request;
  while (NextRequest(request)) {
    // Read afresh for each request, so a parameter change between requests applies to the next
    // one.
    m_segmenter.SetEngine(&engine);
    m_segmenter.SetParams(engine.CurrentParams());
    const LONG result = m_wavQueue.RenderRequest(m_segmenter, request.text, request.file);
    if (result != ttscode::kOk) {
      // A break or an earlier failure already ends the queue's work.
      if (!m_queue.BreakSet() && m_queue.SetStopFirst()) {
        if (engine.ErrorBoxes() == 1) engine.ShowError(result);
        m_queue.Notify(ttsnotice::kWavStatus, result);
      }
      // The worker takes no more requests, so Dispatch gives later ones to a new worker; the
      // requests it still holds are not rendered.
      Close();
      break;
    }
  }
  m_running = false;
  SendClientMessage(0, ttsnotice::kWavThreadEnd, 0);
  return 0;
}

CWavQueue::CWavQueue(CTtsEngine& engine) : CWorkerQueue(engine, ttsnotice::kWavStatus, ttsnotice::kWavThreadEnd) {
  CSettingsKey settings;
  // At least one request per worker, or every request would start a thread.
  m_taskMax = std::max(1, settings.ReadInt(u"TaskMax", kDefaultTaskMax));
  m_breakMs = static_cast<DWORD>(std::max(0, settings.ReadInt(u"ThBreakTm", kDefaultBreakMs)));
}

CWavQueue::~CWavQueue() { WaitAll(); }

std::unique_ptr<CQueueWorker> CWavQueue::MakeWorker() { return std::make_unique<CWavThread>(*this); }

void CWavQueue::Enqueue(std::u16string_view text, std::u16string_view file, INoticeOwner* owner) {
  std::lock_guard g(m_lock);
  if (BreakSet()) return;
  // With TaskMax 1500, requests 1 to 1500 go to the current worker and the 1501st starts another,
  // since m_count restarts at 1 with each new worker.
  Dispatch(TtsRequest{std::u16string(text), std::u16string(file)}, owner, m_count < m_taskMax);
}

LONG CWavQueue::RenderNow(std::u16string_view text, std::u16string_view file, const SpeakParams& params,
                          INoticeOwner* owner) {
  SetOwner(owner);
  // As a new worker would.
  m_stop.store(0);
  m_break.store(0);
  CWavSegmenter segmenter;
  segmenter.SetEngine(&m_engine);
  segmenter.SetParams(params);
  const LONG result = RenderRequest(segmenter, text, file);
  // With no worker listed and stop clear, this sends the status notice with code 0.
  EndOfWork(nullptr);
  return result;
}

LONG CWavQueue::RenderRequest(CWavSegmenter& segmenter, std::u16string_view text, std::u16string_view file) {
  segmenter.SetOutputPath(file);
  const int count = segmenter.Segment(text);
  LONG result = ttscode::kOk;
  int n = 0;
  // The parts this render wrote: only these are joined (a part file left
  // from an earlier render under the same name is not this text's).
  std::vector<std::u16string> parts;
  auto& segments = segmenter.Segments();
  while (!segments.empty() && !StopSet() && !BreakSet()) {
    const SegmentRecord segment = std::move(segments.front());
    segments.pop_front();
    ++n;
    // A text of one segment goes straight into `file`; for more, the parts are numbered from 1.
    const std::u16string part = count == 1 ? std::u16string(file) : WavPartPath(file, n);
    bool rendered = false;
    {
      std::lock_guard render(m_render);
      // Checked again under the lock, since a stop or break may have been set while this thread
      // waited for it.
      if (!StopSet() && !BreakSet()) {
        result = segmenter.SpeakSegment(segment, part);
        rendered = true;
      }
    }
    if (rendered && count > 1) parts.push_back(part);
    // A failed, stopped or broken segment sends no kProgress notice.
    if (result != ttscode::kOk || StopSet() || BreakSet()) break;
    Notify(ttsnotice::kProgress, 0);
  }
  if (count > 1) {
    // A failed segment's part holds nothing of use; it is removed with the
    // others.
    if (result != ttscode::kOk && !parts.empty()) {
      DeleteFileW(parts.back().c_str());
      parts.pop_back();
    }
    // A join failure replaces only a kOk result; a segment's failing code is kept.
    if (!JoinWavParts(file, parts) && result == ttscode::kOk) result = ttscode::kCreateFileFailed;
  }
  return result;
}

bool CWavQueue::RaiseBreak() {
  std::lock_guard g(m_lock);
  // Nothing to break when stop is already set or no worker is listed.
  if (StopSet() || m_workers.empty()) return false;
  m_break.store(1);
  return true;
}

void CWavQueue::Break() {
  if (!RaiseBreak()) return;
  const DWORD start = GetTickCount();
  bool quit = false;
  WPARAM quitCode = 0;
  while (BreakSet()) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Kept for the thread's own loop.
        quit = true;
        quitCode = msg.wParam;
        continue;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Unsigned subtraction stays correct when the tick count wraps.
    const DWORD spent = GetTickCount() - start;
    if (spent > m_breakMs) break;
    // Workers clear the flag without a message: look again soon.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(5, m_breakMs - spent + 1), QS_ALLINPUT);
  }
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}
