#include "wrapper/core/sapi_voice.h"

#include "platform/com/apartment.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/file_stream.h"
#include "platform/sapi/token.h"
#include "platform/sapi/voice.h"
#include "platform/win32/error.h"
#include "platform/win32/message_box.h"
#include "platform/win32/window.h"
#include "wrapper/core/result_codes.h"

namespace {

using kv::com::ComPtr;

// The voice lock for one speaking call.
class VoiceLock {
 public:
  explicit VoiceLock(CSyncBundle& bundle) : bundle_(bundle) { bundle_.WaitMutex(); }
  ~VoiceLock() { bundle_.ReleaseMutex(); }
  VoiceLock(const VoiceLock&) = delete;
  VoiceLock& operator=(const VoiceLock&) = delete;

 private:
  CSyncBundle& bundle_;
};

// The code of a failed SetOutput.
LONG outputFailureCode(HRESULT hr) {
  if (hr == E_INVALIDARG) return ttscode::kOutputInvalidArg;
  if (hr == SPERR_UNINITIALIZED) return ttscode::kOutputUninitialized;
  if (hr == E_OUTOFMEMORY) return ttscode::kOutputOutOfMemory;
  return ttscode::kOutputFailed;
}

}  // namespace

CSapiVoice::CSapiVoice(LONG language, LONG outputFormat) : m_language(language), m_outputFormat(outputFormat) {}

CSapiVoice::~CSapiVoice() {
  ComPtr<ISpVoice> voice;
  {
    std::lock_guard g(m_state);
    voice = std::move(m_voice);
  }
  if (voice) voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
}

LONG CSapiVoice::Create() {
  // COM on this thread, once; a thread already in the multithreaded
  // apartment may use the voice as it is.
  thread_local bool comReady = false;
  if (!comReady) {
    const HRESULT hr = CoInitialize(nullptr);
    if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) return Fail(ttscode::kComInitFailed, hr);
    comReady = true;
  }
  std::lock_guard g(m_state);
  if (m_voice) return ttscode::kOk;
  ComPtr<ISpVoice> voice;
  const HRESULT hr = MakeVoice(voice);
  if (FAILED(hr) || !voice) return Fail(ttscode::kCreateVoiceFailed, FAILED(hr) ? hr : E_FAIL);
  // Events are kept only once a client takes them (EnableNotify).
  voice->SetInterest(0, 0);
  m_voice = std::move(voice);
  return ttscode::kOk;
}

HRESULT CSapiVoice::MakeVoice(ComPtr<ISpVoice>& voice) { return kv::sapi::createVoice(voice); }

bool CSapiVoice::SetAttributes(std::u16string_view text) {
  if (text.size() > kMaxAttributeChars) return false;
  std::lock_guard g(m_state);
  m_attributes = text;
  return true;
}

std::u16string CSapiVoice::Attributes() const {
  std::lock_guard g(m_state);
  return m_attributes;
}

ComPtr<ISpVoice> CSapiVoice::Voice() const {
  std::lock_guard g(m_state);
  return m_voice;
}

LONG CSapiVoice::Fail(LONG code, HRESULT hr) {
  m_lastHr.store(hr);
  return code;
}

void CSapiVoice::EnableNotify(HWND window) {
  if (Create() != ttscode::kOk || !IsWindow(window)) return;
  ComPtr<ISpVoice> voice = Voice();
  voice->SetNotifyWindowMessage(window, kNotifyMessage, 0, 0);
  voice->SetInterest(SPFEI_ALL_TTS_EVENTS, SPFEI_ALL_TTS_EVENTS);
}

void CSapiVoice::Purge() {
  m_purges.fetch_add(1);
  if (ComPtr<ISpVoice> voice = Voice()) voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
}

LONG CSapiVoice::SpeakToAudio(std::u16string_view text) {
  // A purge while this call waits for the lock (another thread speaks or
  // renders with the voice) is meant for it too.
  const ULONG purges = m_purges.load();
  VoiceLock lock(m_lock);
  if (LONG code = Create()) return code;
  ComPtr<ISpVoice> voice = Voice();
  if (HRESULT hr = voice->SetOutput(nullptr, TRUE); FAILED(hr)) return Fail(outputFailureCode(hr), hr);
  return SpeakCore(voice.get(), text, SPF_ASYNC | SPF_PURGEBEFORESPEAK, purges);
}

LONG CSapiVoice::SpeakToFile(std::u16string_view text, std::u16string_view path) {
  VoiceLock lock(m_lock);
  if (LONG code = Create()) return code;
  const LONG format = OutputFormat();
  if (format == SPSF_NoAssignedFormat) return ttscode::kNoOutputFormat;
  ComPtr<ISpVoice> voice = Voice();

  GUID formatId;
  WAVEFORMATEX* waveFormat = nullptr;
  HRESULT hr = kv::sapi::convertStreamFormat(format, &formatId, &waveFormat);
  kv::com::TaskMemPtr<WAVEFORMATEX> formatOwner(waveFormat);
  if (FAILED(hr)) return Fail(ttscode::kBindFileFailed, hr);
  ComPtr<ISpStream> stream;
  hr = kv::sapi::createStream(stream);
  const std::u16string file(path);
  if (SUCCEEDED(hr))
    hr = stream->BindToFile(file.c_str(), SPFM_CREATE_ALWAYS, &formatId, waveFormat, SPFEI_ALL_TTS_EVENTS);
  if (FAILED(hr)) return Fail(ttscode::kBindFileFailed, hr);

  ComPtr<ISpStreamFormat> previous;
  if (FAILED(voice->GetOutputStream(previous.put()))) previous = nullptr;
  if (hr = voice->SetOutput(stream.get(), TRUE); FAILED(hr)) {
    stream->Close();
    return Fail(outputFailureCode(hr), hr);
  }
  LONG code = SpeakCore(voice.get(), text, SPF_DEFAULT, m_purges.load());
  // The file is complete only once the stream is closed: a file that could
  // not be written is a failure of the render.
  hr = stream->Close();
  if (FAILED(hr) && code == ttscode::kOk) code = Fail(ttscode::kBindFileFailed, hr);
  stream = nullptr;
  if (previous) voice->SetOutput(previous.get(), FALSE);
  return code;
}

LONG CSapiVoice::SpeakCore(ISpVoice* voice, std::u16string_view text, DWORD flags, ULONG purges) {
  voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
  if (m_purges.load() != purges) return ttscode::kOk;
  LONG code = ttscode::kOk;
  ComPtr<ISpObjectToken> token;
  HRESULT hr = kv::sapi::findBestVoiceToken(Attributes(), u"", token);
  if (FAILED(hr)) {
    code = Fail(ttscode::kVoiceNotFound, hr);
  } else if (hr = voice->SetVoice(token.get()); FAILED(hr)) {
    // The voice cannot be chosen: nothing would be spoken.
    code = Fail(ttscode::kSpeakFailed, hr);
  } else {
    const std::u16string copy(text);
    const DWORD xml = XmlFlag() ? SPF_IS_XML : SPF_IS_NOT_XML;
    try {
      hr = voice->Speak(copy.c_str(), xml | flags, nullptr);
    } catch (...) {
      hr = E_FAIL;
    }
    if (FAILED(hr)) code = Fail(ttscode::kSpeakFailed, hr);
    // A purge between the look above and the request's queuing found
    // nothing to cut.
    if (m_purges.load() != purges) voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
  }
  voice->WaitUntilDone(INFINITE);
  if (code == ttscode::kOk && (flags & SPF_ASYNC)) {
    // An asynchronous request fails on the voice's own thread (an engine
    // that cannot be loaded or refuses the text); its status tells.
    SPVOICESTATUS status;
    if (SUCCEEDED(voice->GetStatus(&status, nullptr)) && FAILED(status.hrLastResult))
      code = Fail(ttscode::kSpeakFailed, status.hrLastResult);
  }
  return code;
}

HRESULT CSapiVoice::Pause() {
  if (Create() != ttscode::kOk) return E_FAIL;
  return Voice()->Pause();
}

HRESULT CSapiVoice::Resume() {
  if (Create() != ttscode::kOk) return E_FAIL;
  return Voice()->Resume();
}

HRESULT CSapiVoice::SetRate(LONG rate) {
  if (Create() != ttscode::kOk) return E_FAIL;
  return Voice()->SetRate(rate);
}

HRESULT CSapiVoice::SetVolume(USHORT volume) {
  if (Create() != ttscode::kOk) return E_FAIL;
  return Voice()->SetVolume(volume);
}

std::u16string CSapiVoice::ErrorText(LONG code) const {
  // The system's words for the failure itself: the last error of whatever
  // thread happens to show the box says nothing about it.
  const HRESULT hr = LastHResult();
  return VoiceErrorText(code, hr, Attributes(), static_cast<DWORD>(hr));
}

void CSapiVoice::ShowError(LONG code) const {
  const std::u16string text = ErrorText(code);
  MessageBoxW(nullptr, text.c_str(), u"Talkcore", MB_OK | MB_ICONERROR);
}
