// CWavQueue: the WAV queue of the speech engine core. Its workers
// (CWavThread) render each request into its WAV file segment by segment:
// one segment at a time across all workers and synchronous renders (the
// render lock). A worker takes at most TaskMax requests; the next request
// starts another worker, which runs beside the first. A text of several
// segments is rendered into numbered part files ("<file>-001.wav", ...)
// that are joined into the file at the end.
//
// Settings (HKEY_CURRENT_USER\Software\Korvale\Sonaline V3, read when the
// queue is made): TaskMax (default 1500, at least 1) and ThBreakTm, the
// longest a break waits for the workers in milliseconds (default 10000).
//
// Notices: kProgress after each rendered segment; kWavStatus with the code
// when a request fails (unless a stop or break is already set); kWavStatus
// with 0 when the last worker ends, and after a synchronous render when no
// worker is listed. A worker thread that ends sends B with kWavThreadEnd.
#pragma once

#include <string_view>

#include "wrapper/core/speak_params.h"
#include "wrapper/core/text_segmenter.h"
#include "wrapper/core/worker_queue.h"

class CWavQueue;

class CWavThread : public CQueueWorker {
 public:
  explicit CWavThread(CWavQueue& queue);
  DWORD Run(void* param) override;
  bool Running() const { return m_running.load(); }

 private:
  CWavQueue& m_wavQueue;
  std::atomic<bool> m_running{false};
  CWavSegmenter m_segmenter;
};

class CWavQueue : public CWorkerQueue {
 public:
  static constexpr LONG kDefaultTaskMax = 1500;
  static constexpr LONG kDefaultBreakMs = 10000;

  explicit CWavQueue(CTtsEngine& engine);
  ~CWavQueue() override;

  // Queues (text, file); dropped while a break is pending.
  void Enqueue(std::u16string_view text, std::u16string_view file, INoticeOwner* owner);
  // Renders (text, file) now on the calling thread with `params`, as a
  // worker would, and ends like a worker: the code of the render.
  LONG RenderNow(std::u16string_view text, std::u16string_view file, const SpeakParams& params, INoticeOwner* owner);
  // Unless idle: sets break and handles the calling thread's messages until
  // the workers have ended (which clears it) or ThBreakTm has passed. The
  // segments being rendered run to their end.
  void Break();
  // Sets break unless idle, without waiting: true when it was set.
  bool RaiseBreak();

  // Renders every segment of `text` into `file` with `segmenter`, joining
  // the parts this render wrote (also after a failure or break): 0, the
  // failing code, or -42 when the parts could not be joined.
  LONG RenderRequest(CWavSegmenter& segmenter, std::u16string_view text, std::u16string_view file);

  LONG TaskMax() const { return m_taskMax; }
  DWORD BreakWaitMs() const { return m_breakMs; }

 protected:
  std::unique_ptr<CQueueWorker> MakeWorker() override;

 private:
  LONG m_taskMax = kDefaultTaskMax;
  DWORD m_breakMs = kDefaultBreakMs;
  CSyncBundle m_render{CSyncBundle::kCriticalSection};
};

// The name of part `n` (from 1) of a WAV file: "<file>-001.wav", ...
std::u16string WavPartPath(std::u16string_view file, int n);
