/*
 * Runs one voice's speak requests on a worker thread that it starts lazily, keeping a manual-reset
 * idle event and an SPVOICESTATUS snapshot up to date as it goes. Client threads call enqueue,
 * purge, pause, resume, setRate and setVolume, and RequestRenderer calls back on the worker thread
 * through hostFor, openDevice, waitWhilePaused, setSpeakingHost and heard. lock_ guards the queue,
 * the current request, the pause count, the stop flag and the status. hostsLock_ guards the
 * engines and the rate and volume they are given, and deviceLock_ guards the audio output. purge
 * and pause release lock_ before they take deviceLock_, while openDevice takes lock_ through
 * paused() while it holds deviceLock_, so the locks are taken in only one nesting order.
 */
#include "platform/sapi/speak_queue.h"

#include <cstdio>

#include "platform/base/diagnostics.h"
#include "platform/com/apartment.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/request_renderer.h"
#include "platform/win32/message.h"
#include "platform/win32/sync.h"

namespace kv::sapi {

// The idle event is manual-reset and starts signalled, since nothing is queued yet; if it cannot
// be created, enqueue and waitIdle fail.
SpeakQueue::SpeakQueue(EventQueue& events) : events_(events) { idle_ = CreateEventW(nullptr, TRUE, TRUE, nullptr); }

SpeakQueue::~SpeakQueue() {
  {
    std::lock_guard g(lock_);
    // stop_ is set before the purge so that the worker leaves its loop once the current request
    // has been aborted, instead of picking up more work.
    stop_ = true;
  }
  purge();
  if (thread_.joinable()) thread_.join();
  if (idle_) CloseHandle(idle_);
}

HRESULT SpeakQueue::enqueue(std::unique_ptr<SpeakRequest> request) {
  if (!idle_) return E_OUTOFMEMORY;
  std::lock_guard g(lock_);
  if (stop_) return E_UNEXPECTED;
  // The worker is started at the first enqueue; a thread that fails to start is reported as
  // E_OUTOFMEMORY and the request is not queued.
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] { run(); });
    } catch (const std::system_error&) {
      return E_OUTOFMEMORY;
    }
  }
  // The idle event is reset under lock_ before the push, so waitIdle never sees idle while a
  // request is queued.
  ResetEvent(idle_);
  queue_.push_back(std::move(request));
  changed_.notify_all();
  return S_OK;
}

void SpeakQueue::noteQueued(ULONG streamNumber) {
  std::lock_guard g(lock_);
  status_.ulLastStreamQueued = streamNumber;
}

void SpeakQueue::purge() {
  std::deque<std::unique_ptr<SpeakRequest>> dropped;
  {
    std::lock_guard g(lock_);
    // The queue is swapped out under the lock, and the dropped requests are signalled afterwards
    // without holding it; their result pointers are left unwritten.
    dropped.swap(queue_);
    if (current_) {
      current_->purged = true;
      // The request being spoken is only marked and aborted here; the worker finishes it itself,
      // and finishRequest then sets the idle event.
      if (speakingHost_) speakingHost_->requestAbort();
    } else if (idle_) {
      SetEvent(idle_);
    }
    changed_.notify_all();
  }
  for (auto& r : dropped)
    if (r->done) SetEvent(r->done);
  std::lock_guard d(deviceLock_);
  if (device_ && deviceOpen_) device_->purge();
}

void SpeakQueue::pause() {
  bool first;
  {
    std::lock_guard g(lock_);
    // Pauses are counted: only the first of them pauses the device, and the same number of resumes
    // is needed to continue.
    first = pauseCount_++ == 0;
  }
  if (!first) return;
  std::lock_guard d(deviceLock_);
  if (device_ && deviceOpen_) device_->setPaused(true);
}

void SpeakQueue::resume() {
  {
    std::lock_guard g(lock_);
    // A resume with no pause outstanding does nothing; only the resume that brings the count to
    // zero wakes any waiters and unpauses the device.
    if (pauseCount_ == 0 || --pauseCount_ > 0) return;
    changed_.notify_all();
  }
  std::lock_guard d(deviceLock_);
  if (device_ && deviceOpen_) device_->setPaused(false);
}

bool SpeakQueue::paused() const {
  std::lock_guard g(lock_);
  return pauseCount_ > 0;
}

bool SpeakQueue::waitWhilePaused(const SpeakRequest& request) {
  std::unique_lock g(lock_);
  // Also wakes for a purge or a stop, so a paused request can be dropped without a resume.
  changed_.wait(g, [&] { return pauseCount_ == 0 || request.purged || stop_; });
  return !request.purged && !stop_;
}

void SpeakQueue::setRate(LONG rate) {
  std::lock_guard g(hostsLock_);
  // The value is stored so that engines created later in hostFor start with it, and it is sent to
  // every engine that already exists.
  rate_ = rate;
  for (auto& [id, host] : hosts_) host->requestRate(rate);
}

void SpeakQueue::setVolume(USHORT volume) {
  std::lock_guard g(hostsLock_);
  volume_ = volume;
  for (auto& [id, host] : hosts_) host->requestVolume(volume);
}

DWORD SpeakQueue::waitIdle(DWORD timeoutMs) {
  if (!idle_) return WAIT_FAILED;
  // Sent messages are handled during the wait, so the calling thread keeps answering cross-thread
  // sends while it is blocked.
  return kv::win32::waitDispatchingSent(idle_, timeoutMs);
}

SPVOICESTATUS SpeakQueue::status(std::u16string* bookmark) const {
  std::lock_guard g(lock_);
  if (bookmark) *bookmark = bookmark_;
  SPVOICESTATUS s = status_;
  // The running state is worked out from whether a request is current, not stored in the snapshot.
  s.dwRunningState = current_ ? SPRS_IS_SPEAKING : SPRS_DONE;
  return s;
}

void SpeakQueue::run() {
  // The engines are COM objects made and driven on this thread.
  HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  for (;;) {
    std::unique_ptr<SpeakRequest> request;
    {
      std::unique_lock g(lock_);
      changed_.wait(g, [&] { return stop_ || !queue_.empty(); });
      // The stop check comes before the queue check; the destructor purges first, so nothing
      // queued is left behind.
      if (stop_) break;
      request = std::move(queue_.front());
      queue_.pop_front();
      current_ = request.get();
      status_.ulCurrentStream = request->streamNumber;
    }
    EngineEvent end;
    // Rendering runs without lock_, so purge, pause and status can go on from other threads during
    // speech.
    HRESULT hr = RequestRenderer(*this, *request).render(end);
    finishRequest(*request, hr, std::move(end));
  }
  {
    std::lock_guard g(hostsLock_);
    // The engines are destroyed on this thread while COM is still initialised for it.
    hosts_.clear();
  }
  {
    std::lock_guard d(deviceLock_);
    if (device_ && deviceOpen_) device_->close();
    device_.reset();
  }
  if (SUCCEEDED(init)) CoUninitialize();
}

// The client sees EndStream, the status and the wait of WaitUntilDone agree:
// once EndStream is there, the voice is done with the request.
void SpeakQueue::finishRequest(SpeakRequest& request, HRESULT hr, EngineEvent&& endStream) {
  // EndStream, the cleared current request, the result and the done and idle events are all
  // changed under one lock, so a status read never sees them disagree.
  std::lock_guard g(lock_);
  events_.add(std::move(endStream));
  current_ = nullptr;
  status_.hrLastResult = hr;
  if (request.result) *request.result = hr;
  if (request.done) SetEvent(request.done);
  // Idle is signalled only if nothing else was queued in the meantime.
  if (queue_.empty()) SetEvent(idle_);
}

EngineHost* SpeakQueue::hostFor(ISpObjectToken* token, HRESULT& hr) {
  hr = S_OK;
  kv::com::TaskMemPtr<WCHAR> id;
  hr = token->GetId(id.out());
  if (FAILED(hr)) return nullptr;
  // A token with no id shares the empty key with any other such token.
  const std::u16string key(id ? id.get() : u"");
  std::lock_guard g(hostsLock_);
  auto it = hosts_.find(key);
  if (it != hosts_.end()) return it->second.get();
  std::unique_ptr<EngineHost> host;
  hr = EngineHost::create(token, host);
  if (FAILED(hr)) {
    kv::diagnosticf("sapi", "cannot start the engine of a voice (0x%08X)", static_cast<unsigned>(hr));
    return nullptr;
  }
  // The current rate and volume are sent while hostsLock_ is still held, so a setRate call cannot
  // slip in between creating and storing the engine.
  host->requestRate(rate_);
  host->requestVolume(volume_);
  return (hosts_[key] = std::move(host)).get();
}

AudioOutput* SpeakQueue::openDevice(const WAVEFORMATEX& format, HRESULT& hr) {
  hr = S_OK;
  std::lock_guard d(deviceLock_);
  if (!device_) device_ = makeAudioOutput();
  // An open device is reused when its rate, channel count and bit depth match; the format tag and
  // block alignment are not compared.
  if (deviceOpen_ && deviceFormat_.nSamplesPerSec == format.nSamplesPerSec &&
      deviceFormat_.nChannels == format.nChannels && deviceFormat_.wBitsPerSample == format.wBitsPerSample)
    return device_.get();
  if (deviceOpen_) device_->close();
  deviceOpen_ = device_->open(format);
  if (!deviceOpen_) {
    kv::diagnosticf("audio", "cannot open the %s audio output", device_->kind().c_str());
    // Any failure to open the device is reported as the device being busy, and the device stays
    // closed.
    hr = SPERR_DEVICE_BUSY;
    return nullptr;
  }
  deviceFormat_ = format;
  // A device opened during a pause starts out paused as well.
  if (paused()) device_->setPaused(true);
  return device_.get();
}

void SpeakQueue::setSpeakingHost(EngineHost* host) {
  std::lock_guard g(lock_);
  speakingHost_ = host;
  if (host) {
    // Clears any abort left over from an earlier request before this engine speaks.
    host->clearAbort();
    // A purge that came while no engine was set is passed on here, so the new engine stops at
    // once.
    if (current_ && current_->purged) host->requestAbort();
  }
}

void SpeakQueue::heard(EngineEvent&& event) {
  {
    std::lock_guard g(lock_);
    switch (event.id) {
      case SPEI_START_INPUT_STREAM:
        status_.ulCurrentStream = event.streamNum;
        break;
      case SPEI_WORD_BOUNDARY:
        status_.ulInputWordPos = static_cast<ULONG>(event.lParam);
        status_.ulInputWordLen = static_cast<ULONG>(event.wParam);
        break;
      case SPEI_SENTENCE_BOUNDARY:
        status_.ulInputSentPos = static_cast<ULONG>(event.lParam);
        status_.ulInputSentLen = static_cast<ULONG>(event.wParam);
        break;
      case SPEI_TTS_BOOKMARK:
        status_.lBookmarkId = static_cast<LONG>(event.wParam);
        bookmark_ = event.text;
        break;
      case SPEI_PHONEME:
        // Only the low 16 bits of lParam are kept as the phoneme or viseme id.
        status_.PhonemeId = static_cast<SPPHONEID>(event.lParam & 0xFFFF);
        break;
      case SPEI_VISEME:
        status_.VisemeId = static_cast<WORD>(event.lParam & 0xFFFF);
        break;
      default:
        break;
    }
  }
  // The event is added outside lock_, after the status has been updated.
  events_.add(std::move(event));
}

}  // namespace kv::sapi
