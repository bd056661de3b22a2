// CSpeakQueue: the sound-card queue of the speech engine core. Its workers
// (CSpeakThread) speak their requests segment by segment through the
// default audio output; one segment at a time is spoken across all of them
// (the shared speaking semaphore). Requests arrive from the client thread
// and return at once.
//
// Notices: after each spoken segment kProgress; a failing request ends its
// worker with kSoundStatus carrying the code (once); when the last worker
// ends without a failure or break, kSoundStatus with 0 and the owner's word
// base goes back to 0. A worker thread that ends sends the client message
// B with kSoundThreadEnd.
#pragma once

#include <string_view>

#include "wrapper/core/text_segmenter.h"
#include "wrapper/core/worker_queue.h"

class CSpeakQueue;

class CSpeakThread : public CQueueWorker {
 public:
  explicit CSpeakThread(CSpeakQueue& queue);
  DWORD Run(void* param) override;
  bool Running() const { return m_running.load(); }

 private:
  // Speaks every segment of one request: 0 or the failing segment's code.
  LONG SpeakRequest(const std::u16string& text);

  CSpeakQueue& m_speakQueue;
  std::atomic<bool> m_running{false};
  CAudioSegmenter m_segmenter;
};

class CSpeakQueue : public CWorkerQueue {
 public:
  explicit CSpeakQueue(CTtsEngine& engine);
  ~CSpeakQueue() override;

  // Queues `text` for the current worker, or a new one. While a break is
  // pending and a worker is still listed, the request is dropped.
  void Enqueue(std::u16string_view text, INoticeOwner* owner);
  // The engine's break for this queue: unless idle, break is set and then
  // both voices are purged, so the segment being spoken ends at once and no
  // worker starts another.
  void Stop();

 protected:
  std::unique_ptr<CQueueWorker> MakeWorker() override;
  void OnFinished(INoticeOwner* owner) override;

 private:
  friend class CSpeakThread;
  CSyncBundle m_speaking{CSyncBundle::kSemaphore};
};
