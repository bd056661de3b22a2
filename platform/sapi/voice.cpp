/*
 * Implements SpVoice's native methods: notification, events, output and voice choice, and
 * speaking. Speak copies the voice, output and format under lock_ into a SpeakQueue request. The
 * queue speaks on its own thread and feeds eventQueue_. A synchronous Speak waits for the request
 * while dispatching sent messages. The notify methods choose how eventQueue_ signals the client:
 * by a window message, or through a ThreadNotifier that runs runCallbacks on the thread that set
 * it. lock_ guards the settings, and the notifier is always replaced outside it.
 */
#include "platform/sapi/voice.h"

#include <filesystem>

#include "platform/base/diagnostics.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/audio_out.h"
#include "platform/sapi/file_stream.h"
#include "platform/sapi/token.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/file_read.h"
#include "platform/win32/message.h"
#include "platform/win32/paths.h"
#include "platform/win32/sync.h"

namespace kv::sapi {

using kv::com::ComPtr;

namespace {

// Every flag Speak accepts; any other bit gives E_INVALIDARG.
constexpr DWORD kSpeakFlags = SPF_ASYNC | SPF_PURGEBEFORESPEAK | SPF_IS_FILENAME | SPF_IS_XML | SPF_IS_NOT_XML |
                              SPF_PERSIST_XML | SPF_NLP_SPEAK_PUNC;

// Whether two interface pointers belong to one object.
bool sameObject(IUnknown* a, IUnknown* b) {
  // Compares IUnknown identities; two nulls are equal, one null never is.
  if (!a || !b) return a == b;
  ComPtr<IUnknown> ia, ib;
  if (FAILED(a->QueryInterface(IID_IUnknown, ia.putVoid())) || FAILED(b->QueryInterface(IID_IUnknown, ib.putVoid())))
    return false;
  return ia.get() == ib.get();
}

}  // namespace

SpVoice::SpVoice() : events_(identity(), DIID_ISpeechVoiceEvents) { addConnectionPoint(events_); }

HRESULT SpVoice::FinalConstruct() {
  AudioOut* audio = nullptr;
  HRESULT hr = AudioOut::createObject(&audio);
  if (FAILED(hr)) return hr;
  // audioFormat_ starts as the device format. eventQueue_ is declared before speakQueue_, so it
  // still exists when the queue it was given is destroyed.
  audio_ = ComPtr<AudioOut>::attach(audio);
  audioFormat_ = audio_->format();
  try {
    speakQueue_ = std::make_unique<SpeakQueue>(eventQueue_);
  } catch (const std::bad_alloc&) {
    // The failed allocation comes back as an HRESULT.
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

void SpVoice::FinalRelease() {
  // Order matters. Posting stops first; then the notifier ends, waiting for a handler running
  // elsewhere. The audio thread ends next, and only then are leftover events dropped.
  eventQueue_.notifyOff();
  setNotifier(nullptr);
  // Ends the audio thread: what is queued is dropped, what speaks stops.
  speakQueue_.reset();
  eventQueue_.clear();
}

HRESULT SpVoice::queryOtherInterface(REFIID iid, void** object) {
  if (iid == ISpEventSource::iid || iid == ISpNotifySource::iid) {
    *object = static_cast<ISpVoice*>(this);
    AddRef();
    return S_OK;
  }
  return E_NOINTERFACE;
}

// ---- Notification

void SpVoice::setNotifier(std::unique_ptr<ThreadNotifier> notifier) {
  std::unique_ptr<ThreadNotifier> old;
  {
    std::lock_guard g(lock_);
    old = std::move(notifier_);
    notifier_ = std::move(notifier);
  }
  // The old notifier is destroyed after lock_ is released. Its destructor waits for a running
  // handler, and runCallbacks takes lock_, so ending it under the lock could wait forever.
  old.reset();
}

HRESULT SpVoice::SetNotifyWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (hwnd && !IsWindow(hwnd)) return E_INVALIDARG;
  {
    std::lock_guard g(lock_);
    automationEvents_ = false;
  }
  // Window notification goes through eventQueue_ alone, so any callback notifier is dropped; a
  // null hwnd turns notification off.
  if (hwnd)
    eventQueue_.notifyWindow(hwnd, msg, wParam, lParam);
  else
    eventQueue_.notifyOff();
  setNotifier(nullptr);
  return S_OK;
}

HRESULT SpVoice::SetNotifyCallbackFunction(SPNOTIFYCALLBACK callback, WPARAM wParam, LPARAM lParam) {
  std::unique_ptr<ThreadNotifier> notifier;
  if (callback) {
    // The notifier is made first, on the calling thread, where callbacks will run. A failure then
    // returns E_FAIL with the old settings unchanged.
    notifier = ThreadNotifier::create([this](const std::atomic<bool>&) { runCallbacks(); });
    if (!notifier) return E_FAIL;
  }
  {
    std::lock_guard g(lock_);
    // A sink and a callback exclude each other: setting one clears the other.
    sink_ = nullptr;
    callback_ = callback;
    callbackWParam_ = wParam;
    callbackLParam_ = lParam;
    automationEvents_ = false;
  }
  if (notifier)
    eventQueue_.notifyBy(notifier->poster());
  else
    eventQueue_.notifyOff();
  setNotifier(std::move(notifier));
  return S_OK;
}

HRESULT SpVoice::SetNotifySink(ISpNotifySink* sink) {
  std::unique_ptr<ThreadNotifier> notifier;
  if (sink) {
    notifier = ThreadNotifier::create([this](const std::atomic<bool>&) { runCallbacks(); });
    if (!notifier) return E_FAIL;
  }
  {
    std::lock_guard g(lock_);
    sink_ = ComPtr<ISpNotifySink>(sink);
    callback_ = nullptr;
    automationEvents_ = false;
  }
  if (notifier)
    eventQueue_.notifyBy(notifier->poster());
  else
    eventQueue_.notifyOff();
  setNotifier(std::move(notifier));
  return S_OK;
}

// On the client's thread: tells the client's callback or sink. Nothing of
// the voice is touched after the call, which may release the voice.
void SpVoice::runCallbacks() {
  ComPtr<ISpNotifySink> sink;
  SPNOTIFYCALLBACK callback;
  WPARAM wParam;
  LPARAM lParam;
  {
    // Copies are taken under lock_ and the client is called without it, so the callout may call
    // back into the voice. The local ComPtr keeps the sink alive during Notify.
    std::lock_guard g(lock_);
    sink = sink_;
    callback = callback_;
    wParam = callbackWParam_;
    lParam = callbackLParam_;
  }
  if (sink)
    sink->Notify();
  else if (callback)
    callback(wParam, lParam);
}

HRESULT SpVoice::SetInterest(ULONGLONG eventInterest, ULONGLONG queuedInterest) {
  return eventQueue_.setInterest(eventInterest, queuedInterest);
}

HRESULT SpVoice::GetEvents(ULONG count, SPEVENT* events, ULONG* fetched) {
  return eventQueue_.get(count, events, fetched);
}

// ---- Output and voice

HRESULT SpVoice::SetOutput(IUnknown* output, BOOL allowFormatChanges) {
  ComPtr<ISpStreamFormat> stream;
  // Null or the voice's own device object leaves stream_ null, meaning the device. Any other
  // output must be an ISpStreamFormat in the WAVEFORMATEX format.
  if (output && !sameObject(output, audio_->identity())) {
    if (FAILED(output->QueryInterface(ISpStreamFormat::iid, stream.putVoid()))) return E_INVALIDARG;
    GUID formatId = GUID_NULL;
    kv::com::TaskMemPtr<WAVEFORMATEX> format;
    HRESULT hr = stream->GetFormat(&formatId, format.out());
    if (FAILED(hr)) return hr;
    if (formatId != SPDFID_WaveFormatEx) return SPERR_UNSUPPORTED_FORMAT;
  }
  std::lock_guard g(lock_);
  stream_ = std::move(stream);
  allowFormatChanges_ = allowFormatChanges != FALSE;
  // The device format is taken again on each SetOutput.
  audioFormat_ = audio_->format();
  return S_OK;
}

HRESULT SpVoice::GetOutputStream(ISpStreamFormat** stream) {
  if (!stream) return E_POINTER;
  std::lock_guard g(lock_);
  // copyTo adds the reference; the device path adds it by hand.
  if (stream_) return stream_.copyTo(stream);
  *stream = audio_.get();
  audio_->AddRef();
  return S_OK;
}

HRESULT SpVoice::SetVoice(ISpObjectToken* token) {
  std::lock_guard g(lock_);
  // A null token makes the default voice be looked up on next use.
  voice_ = ComPtr<ISpObjectToken>(token);
  return S_OK;
}

HRESULT SpVoice::GetVoice(ISpObjectToken** token) {
  if (!token) return E_POINTER;
  *token = nullptr;
  std::lock_guard g(lock_);
  if (!voice_) {
    // The default is looked up once and cached in voice_, so a later change of the user's default
    // is not seen until SetVoice(nullptr).
    HRESULT hr = defaultVoiceToken(voice_);
    if (FAILED(hr)) return hr;
  }
  return voice_.copyTo(token);
}

// ---- Speaking

HRESULT SpVoice::readTextFile(LPCWSTR name, std::u16string& text) {
  // UTF-16 or UTF-8 by their byte-order marks, else ANSI text; only a
  // regular file, and no more than the longest text the suite speaks.
  const std::filesystem::path path = kv::win32::hostPath(name);
  if (kv::win32::ReadError error = kv::win32::readTextFile(path, CP_ACP, text)) {
    kv::diagnostic("sapi", "cannot read " + path.string() + ": " + error.reason);
    return HRESULT_FROM_WIN32(error.code);
  }
  return S_OK;
}

HRESULT SpVoice::Speak(LPCWSTR text, DWORD flags, ULONG* streamNumber) {
  if (streamNumber) *streamNumber = 0;
  // SPF_IS_XML together with SPF_IS_NOT_XML is contradictory and gives E_INVALIDARG.
  if ((flags & ~kSpeakFlags) || ((flags & SPF_IS_XML) && (flags & SPF_IS_NOT_XML))) return E_INVALIDARG;
  if (!text) {
    // Null text is allowed only as a pure purge request, which returns with no stream number.
    if (!(flags & SPF_PURGEBEFORESPEAK)) return E_POINTER;
    speakQueue_->purge();
    return S_OK;
  }
  std::u16string content;
  if (flags & SPF_IS_FILENAME) {
    HRESULT hr = readTextFile(text, content);
    if (FAILED(hr)) return hr;
  } else {
    content = text;
  }

  auto request = std::make_unique<SpeakRequest>();
  request->flags = flags;
  request->fragments = FragmentList::parse(content, flags);
  {
    std::lock_guard g(lock_);
    if (!voice_) {
      HRESULT hr = defaultVoiceToken(voice_);
      if (FAILED(hr)) return hr;
    }
    request->voice = voice_;
    request->output.stream = stream_;
    request->output.audio = audio_;
    request->output.format = audioFormat_;
    request->output.allowFormatChanges = allowFormatChanges_;
    // Stream numbers start at 1 and are taken under lock_, so concurrent Speak calls get distinct
    // numbers.
    request->streamNumber = ++lastStream_;
  }
  const ULONG number = request->streamNumber;
  // The purge comes before the new request is enqueued, so the request is not purged itself.
  if (flags & SPF_PURGEBEFORESPEAK) speakQueue_->purge();

  HANDLE done = nullptr;
  HRESULT result = S_OK;
  if (!(flags & SPF_ASYNC)) {
    // A synchronous call passes a manual-reset event and a pointer to result on this stack frame.
    // It waits only when enqueue succeeded; otherwise the request never runs.
    done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!done) return E_OUTOFMEMORY;
    request->done = done;
    request->result = &result;
  }
  speakQueue_->noteQueued(number);
  HRESULT hr = speakQueue_->enqueue(std::move(request));
  // Sent messages are dispatched while waiting, so cross-thread sends to this thread still get
  // through.
  if (SUCCEEDED(hr) && done) kv::win32::waitDispatchingSent(done, INFINITE);
  if (done) CloseHandle(done);
  if (FAILED(hr)) return hr;
  if (streamNumber) *streamNumber = number;
  // S_OK for an asynchronous call; for a synchronous one, the result the audio thread stored.
  return result;
}

HRESULT SpVoice::GetStatus(SPVOICESTATUS* status, LPWSTR* bookmark) {
  // At least one out parameter is required.
  if (!status && !bookmark) return E_POINTER;
  if (bookmark) *bookmark = nullptr;
  std::u16string mark;
  SPVOICESTATUS s = speakQueue_->status(&mark);
  if (status) *status = s;
  // The bookmark copy can fail with E_OUTOFMEMORY after status has already been filled.
  if (bookmark) return copyToTaskMem(mark, bookmark);
  return S_OK;
}

HRESULT SpVoice::Pause() {
  speakQueue_->pause();
  return S_OK;
}

HRESULT SpVoice::Resume() {
  speakQueue_->resume();
  return S_OK;
}

HRESULT SpVoice::SetRate(LONG rate) {
  // Accepts -10 to 10. The value is stored for GetRate and also passed to the queue.
  if (rate < -10 || rate > 10) return E_INVALIDARG;
  {
    std::lock_guard g(lock_);
    rate_ = rate;
  }
  speakQueue_->setRate(rate);
  return S_OK;
}

HRESULT SpVoice::GetRate(LONG* rate) {
  if (!rate) return E_POINTER;
  std::lock_guard g(lock_);
  *rate = rate_;
  return S_OK;
}

HRESULT SpVoice::SetVolume(USHORT volume) {
  // Accepts 0 to 100.
  if (volume > 100) return E_INVALIDARG;
  {
    std::lock_guard g(lock_);
    volume_ = volume;
  }
  speakQueue_->setVolume(volume);
  return S_OK;
}

HRESULT SpVoice::GetVolume(USHORT* volume) {
  if (!volume) return E_POINTER;
  std::lock_guard g(lock_);
  *volume = volume_;
  return S_OK;
}

HRESULT SpVoice::WaitUntilDone(ULONG timeoutMs) {
  DWORD r = speakQueue_->waitIdle(timeoutMs);
  // WAIT_OBJECT_0 gives S_OK, a timeout gives S_FALSE, and any other wait result gives E_FAIL.
  if (r == WAIT_OBJECT_0) return S_OK;
  if (r == WAIT_TIMEOUT) return S_FALSE;
  return E_FAIL;
}

// ---- Creation

HRESULT createVoice(ComPtr<ISpVoice>& out) {
  out = nullptr;
  // The voice is made without an outer object, the same as CoCreateInstance would give; out stays
  // null on failure.
  return SpVoice::create(nullptr, ISpVoice::iid, out.putVoid());
}

HRESULT createStream(ComPtr<ISpStream>& out) {
  out = nullptr;
  return SpStream::create(nullptr, ISpStream::iid, out.putVoid());
}

}  // namespace kv::sapi
