#include "wrapper/core/speak_queue.h"

#include <mutex>

#include "platform/win32/message.h"
#include "platform/win32/thread.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/sapi_voice.h"
#include "wrapper/core/tts_engine.h"

namespace {

// Handles the calling thread's messages for `ms` milliseconds.
void pumpFor(DWORD ms) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const DWORD spent = GetTickCount() - start;
    if (spent >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - spent, QS_ALLINPUT);
  }
}

// Workers give the engine's voices a short breath before each segment.
constexpr DWORD kPauseBeforeSegmentMs = 20;

}  // namespace

CSpeakThread::CSpeakThread(CSpeakQueue& queue) : CQueueWorker(queue), m_speakQueue(queue) {}

DWORD CSpeakThread::Run(void*) {
  CTtsEngine& engine = m_queue.Engine();
  m_queue.ClearStop();
  m_running = true;
  TtsRequest request;
  while (NextRequest(request)) {
    m_segmenter.SetEngine(&engine);
    m_segmenter.SetParams(engine.CurrentParams());
    const LONG result = SpeakRequest(request.text);
    if (result != ttscode::kOk) {
      // Reported once, whatever other workers or a break do meanwhile.
      if (m_queue.SetStopFirst()) {
        if (engine.ErrorBoxes() == 1) engine.ShowError(result);
        m_queue.Notify(ttsnotice::kSoundStatus, result);
      }
      Close();
      break;
    }
  }
  m_running = false;
  SendClientMessage(0, ttsnotice::kSoundThreadEnd, 0);
  return 0;
}

LONG CSpeakThread::SpeakRequest(const std::u16string& text) {
  CTtsEngine& engine = m_queue.Engine();
  m_segmenter.Segment(text);
  LONG result = ttscode::kOk;
  auto& segments = m_segmenter.Segments();
  while (!segments.empty() && !m_queue.StopSet() && !m_queue.BreakSet()) {
    const SegmentRecord segment = std::move(segments.front());
    segments.pop_front();
    m_speakQueue.m_speaking.WaitSemaphore();
    pumpFor(kPauseBeforeSegmentMs);
    // A break that came while this worker waited: nothing more is spoken.
    result = m_queue.BreakSet() ? ttscode::kOk : m_segmenter.SpeakSegment(segment);
    if (engine.UseSAPI() == 1) {
      if (kv::com::ComPtr<INoticeOwner> owner = m_queue.Owner())
        owner->AdvanceWordBase(static_cast<LONG>(segment.text.size()));
    }
    m_speakQueue.m_speaking.ReleaseSemaphore();
    if (result != ttscode::kOk || m_queue.StopSet() || m_queue.BreakSet()) break;
    m_queue.Notify(ttsnotice::kProgress, 0);
  }
  return result;
}

CSpeakQueue::CSpeakQueue(CTtsEngine& engine)
    : CWorkerQueue(engine, ttsnotice::kSoundStatus, ttsnotice::kSoundThreadEnd) {}

CSpeakQueue::~CSpeakQueue() { WaitAll(); }

std::unique_ptr<CQueueWorker> CSpeakQueue::MakeWorker() { return std::make_unique<CSpeakThread>(*this); }

void CSpeakQueue::Enqueue(std::u16string_view text, INoticeOwner* owner) {
  std::lock_guard g(m_lock);
  if (!m_workers.empty() && BreakSet()) return;
  m_break.store(0);
  // The first worker of a quiet queue opens the speaking semaphore (it
  // never holds more than one).
  if (m_workers.empty()) m_speaking.ReleaseSemaphore();
  Dispatch(TtsRequest{std::u16string(text), {}}, owner, true);
}

void CSpeakQueue::Stop() {
  {
    std::lock_guard g(m_lock);
    if (StopSet() || m_workers.empty()) return;
    // Before the purge: a worker whose segment the purge cuts must find the
    // break, or it would report progress and start its next segment.
    m_break.store(1);
  }
  m_engine.ChineseVoice().Purge();
  m_engine.EnglishVoice().Purge();
}

void CSpeakQueue::OnFinished(INoticeOwner* owner) {
  if (owner) owner->ResetWordBase();
}
