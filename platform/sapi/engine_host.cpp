/*
 * Hosts one text-to-speech engine: create and attach give it its token and, through finishSetup,
 * fix its output format; speak runs its Speak with a new Site. The Site turns the engine's site
 * calls into SiteCallbacks calls and answers its polls from the host's request state (pending_,
 * abort_, rate_, volume_, skipCount_), read under the host's mutex_. Request methods set those
 * fields and pending bits from any thread, and the Site's getters clear each bit as the engine
 * reads its value. When Speak returns, the Site is detached, so any later call from the engine
 * fails.
 */
#include "platform/sapi/engine_host.h"

#include <cstdio>
#include <new>

#include "platform/base/diagnostics.h"
#include "platform/com/com_object.h"
#include "platform/com/creation.h"
#include "platform/com/task_mem.h"

namespace kv::sapi {

using kv::com::ComPtr;

// The site of one Speak: forwards audio and events to the client's callbacks
// and answers the engine's polls from the host's requests. It is cut loose
// when Speak returns, so an engine that kept it gets E_UNEXPECTED.
class KV_COM_HIDDEN EngineHost::Site final : public kv::com::ComObject<EngineHost::Site, ISpTTSEngineSite> {
 public:
  // The pointers are borrowed: they are valid only until detach, which speak calls before its
  // callbacks can go out of scope.
  Site(EngineHost* host, SiteCallbacks* callbacks) : host_(host), callbacks_(callbacks) {}

  // Taking mutex_ waits for a site call running on another thread, so once detach returns no call
  // can reach host_ or callbacks_.
  void detach() {
    std::lock_guard lock(mutex_);
    host_ = nullptr;
    callbacks_ = nullptr;
  }

  // ISpEventSink is a base of ISpTTSEngineSite, so the same object answers it; the AddRef is the
  // reference the caller receives.
  HRESULT queryOtherInterface(REFIID iid, void** object) {
    if (iid != ISpEventSink::iid) return E_NOINTERFACE;
    *object = static_cast<ISpEventSink*>(this);
    AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE AddEvents(const SPEVENT* events, ULONG count) override {
    // A zero count with null events is allowed and forwards nothing.
    if (count && !events) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (!host_) return E_UNEXPECTED;
    const ULONGLONG interest = host_->eventInterest();
    try {
      std::vector<EngineEvent> wanted;
      for (ULONG i = 0; i < count; ++i) {
        EngineEvent copy;
        // One invalid event fails the whole batch, and none of the batch reaches the client.
        if (HRESULT hr = EngineEvent::copyFrom(events[i], copy); FAILED(hr)) return hr;
        // SPFEI(id) is the event's interest bit; events outside the interest are dropped here,
        // before the client sees them.
        if (interest & SPFEI(copy.id)) wanted.push_back(std::move(copy));
      }
      // A batch filtered down to nothing does not call the client.
      if (wanted.empty()) return S_OK;
      return callbacks_->addEvents(std::move(wanted));
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    } catch (...) {
      return E_FAIL;
    }
  }

  HRESULT STDMETHODCALLTYPE GetEventInterest(ULONGLONG* interest) override {
    if (!interest) return E_POINTER;
    std::lock_guard lock(mutex_);
    if (!host_) return E_UNEXPECTED;
    *interest = host_->eventInterest();
    return S_OK;
  }

  DWORD STDMETHODCALLTYPE GetActions() override {
    std::lock_guard lock(mutex_);
    // A detached site answers abort, so an engine still polling stops.
    if (!host_) return SPVES_ABORT;
    // The site lock is always taken before the host lock; request methods take only the host lock,
    // so the two orders never cross.
    std::lock_guard requests(host_->mutex_);
    // Abort is not a pending bit: it is reported on every poll until speak clears it, so pending
    // SPVES_RATE with an abort gives SPVES_RATE | SPVES_ABORT.
    return host_->pending_ | (host_->abort_ ? DWORD{SPVES_ABORT} : DWORD{0});
  }

  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (bytes && !data) return E_INVALIDARG;
    std::lock_guard lock(mutex_);
    if (!host_) return E_UNEXPECTED;
    // A zero-byte write succeeds without calling the client.
    if (!bytes) return S_OK;
    HRESULT hr = E_FAIL;
    try {
      hr = callbacks_->write(static_cast<const BYTE*>(data), bytes);
    } catch (const std::bad_alloc&) {
      hr = E_OUTOFMEMORY;
    } catch (...) {
      hr = E_FAIL;
    }
    // The callback cannot report a partial write, so success counts all bytes as written.
    if (SUCCEEDED(hr) && written) *written = bytes;
    return hr;
  }

  HRESULT STDMETHODCALLTYPE GetRate(LONG* rate) override {
    if (!rate) return E_POINTER;
    std::lock_guard lock(mutex_);
    if (!host_) return E_UNEXPECTED;
    std::lock_guard requests(host_->mutex_);
    *rate = host_->rate_;
    // Reading the rate consumes the request, so GetActions stops reporting SPVES_RATE until
    // requestRate or the next speak sets it again.
    host_->pending_ &= ~static_cast<DWORD>(SPVES_RATE);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetVolume(USHORT* volume) override {
    if (!volume) return E_POINTER;
    std::lock_guard lock(mutex_);
    if (!host_) return E_UNEXPECTED;
    std::lock_guard requests(host_->mutex_);
    *volume = host_->volume_;
    host_->pending_ &= ~static_cast<DWORD>(SPVES_VOLUME);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE* type, LONG* items) override {
    if (!type || !items) return E_POINTER;
    std::lock_guard lock(mutex_);
    if (!host_) return E_UNEXPECTED;
    std::lock_guard requests(host_->mutex_);
    *type = SPVST_SENTENCE;
    *items = (host_->pending_ & SPVES_SKIP) ? host_->skipCount_ : 0;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CompleteSkip(LONG skipped) override {
    std::lock_guard lock(mutex_);
    if (!host_) return E_UNEXPECTED;
    {
      std::lock_guard requests(host_->mutex_);
      host_->pending_ &= ~static_cast<DWORD>(SPVES_SKIP);
      host_->skipCount_ = 0;
    }
    try {
      callbacks_->skipCompleted(skipped);
    } catch (...) {
      return E_FAIL;
    }
    return S_OK;
  }

 private:
  // Held across each call so that detach waits for a call in progress
  // (an engine may call its site from a thread of its own).
  std::recursive_mutex mutex_;
  EngineHost* host_;
  SiteCallbacks* callbacks_;
};

HRESULT createEngine(REFCLSID clsid, ISpObjectToken* token, ComPtr<ISpTTSEngine>& out) {
  out = nullptr;
  ComPtr<ISpTTSEngine> engine;
  // Only an in-process server is accepted.
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, ISpTTSEngine::iid, engine.putVoid());
  if (FAILED(hr)) return hr;
  if (token) {
    ComPtr<ISpObjectWithToken> withToken;
    // Handing over a token needs ISpObjectWithToken; an engine without it fails with that query's
    // result.
    hr = engine.as(withToken);
    if (FAILED(hr)) return hr;
    hr = withToken->SetObjectToken(token);
    if (FAILED(hr)) return hr;
  }
  // `out` is set only after every step succeeded and stays null otherwise.
  out = std::move(engine);
  return S_OK;
}

EngineHost::~EngineHost() = default;

HRESULT EngineHost::create(ISpObjectToken* token, std::unique_ptr<EngineHost>& out, const WAVEFORMATEX* target) {
  out.reset();
  if (!token) return E_INVALIDARG;
  kv::com::TaskMemPtr<WCHAR> text;
  HRESULT hr = token->GetStringValue(u"CLSID", text.out());
  if (FAILED(hr)) return hr;
  // A null string from a successful read is parsed as empty text instead of being dereferenced.
  auto clsid = kv::com::parseGuid(text ? std::u16string_view(text.get()) : std::u16string_view());
  if (!clsid) return CO_E_CLASSSTRING;
  ComPtr<ISpTTSEngine> engine;
  hr = createEngine(*clsid, token, engine);
  if (FAILED(hr)) return hr;
  return finishSetup(std::move(engine), token, out, target);
}

HRESULT EngineHost::attach(ISpTTSEngine* engine, ISpObjectToken* token, std::unique_ptr<EngineHost>& out,
                           const WAVEFORMATEX* target) {
  out.reset();
  if (!engine) return E_INVALIDARG;
  if (token) {
    ComPtr<ISpObjectWithToken> withToken;
    HRESULT hr = engine->QueryInterface(ISpObjectWithToken::iid, withToken.putVoid());
    if (FAILED(hr)) return hr;
    hr = withToken->SetObjectToken(token);
    if (FAILED(hr)) return hr;
  }
  return finishSetup(ComPtr<ISpTTSEngine>(engine), token, out, target);
}

namespace {

// Accepts only PCM the host can pass on, with consistent sizes: 22050 Hz mono 16-bit needs
// nBlockAlign 1 * 16 / 8 = 2 and nAvgBytesPerSec 22050 * 2 = 44100.
bool usablePcm(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec > 0 &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 && f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

}  // namespace

HRESULT EngineHost::finishSetup(ComPtr<ISpTTSEngine> engine, ISpObjectToken* token, std::unique_ptr<EngineHost>& out,
                                const WAVEFORMATEX* target) {
  GUID formatId = GUID_NULL;
  kv::com::TaskMemPtr<WAVEFORMATEX> answer;
  // With a target the engine is offered SPDFID_WaveFormatEx and that format; without one both are
  // null, and the engine picks its own.
  HRESULT hr = engine->GetOutputFormat(target ? &SPDFID_WaveFormatEx : nullptr, target, &formatId, answer.out());
  if (FAILED(hr)) return hr;
  if (!answer) return E_UNEXPECTED;
  // The format is copied by value, so format_ does not depend on the task memory that answer
  // holds.
  const WAVEFORMATEX format = *answer;
  if (formatId != SPDFID_WaveFormatEx || !usablePcm(format)) {
    kv::diagnostic("sapi", "the engine's output format is not 8/16-bit PCM");
    return SPERR_UNSUPPORTED_FORMAT;
  }
  // With nothrow new, an allocation failure becomes E_OUTOFMEMORY instead of an exception.
  std::unique_ptr<EngineHost> host(new (std::nothrow) EngineHost);
  if (!host) return E_OUTOFMEMORY;
  host->engine_ = std::move(engine);
  host->token_ = ComPtr<ISpObjectToken>(token);
  host->format_ = format;
  out = std::move(host);
  return S_OK;
}

HRESULT EngineHost::speak(const SPVTEXTFRAG* head, DWORD speakFlags, SiteCallbacks& callbacks) {
  // A null list returns before any site exists and leaves a posted abort in place for the next
  // Speak.
  if (!head) return S_OK;
  Site* site = nullptr;
  HRESULT hr = Site::createObject(&site, this, &callbacks);
  if (FAILED(hr)) return hr;
  // held keeps the site alive until speak returns, whatever references the engine releases.
  ComPtr<Site> held = ComPtr<Site>::attach(site);
  {
    std::lock_guard lock(mutex_);
    // The engine reads the current rate and volume at its first poll, even when neither changed
    // since the last Speak.
    pending_ |= SPVES_RATE | SPVES_VOLUME;
  }
  // Speak runs on this thread, in the format fixed at setup.
  hr = engine_->Speak(speakFlags, SPDFID_WaveFormatEx, &format_, head, held.get());
  // Detaching before return makes an engine that kept the site get E_UNEXPECTED instead of
  // reaching callbacks that may no longer exist.
  held->detach();
  std::lock_guard lock(mutex_);
  // An abort ends with this Speak; a pending skip is not cleared here.
  abort_ = false;
  return hr;
}

void EngineHost::requestAbort() {
  std::lock_guard lock(mutex_);
  abort_ = true;
}

void EngineHost::clearAbort() {
  std::lock_guard lock(mutex_);
  abort_ = false;
}

bool EngineHost::abortRequested() const {
  std::lock_guard lock(mutex_);
  return abort_;
}

void EngineHost::requestSkip(LONG sentences) {
  // A count of zero or less changes nothing.
  if (sentences <= 0) return;
  std::lock_guard lock(mutex_);
  // An unread count is replaced: requestSkip(3) followed by requestSkip(1) before a poll leaves
  // the engine seeing 1.
  skipCount_ = sentences;
  pending_ |= SPVES_SKIP;
}

void EngineHost::requestRate(LONG rate) {
  std::lock_guard lock(mutex_);
  // Clamped to -10..10: 15 becomes 10 and -20 becomes -10.
  rate_ = rate < -10 ? -10 : rate > 10 ? 10 : rate;
  pending_ |= SPVES_RATE;
}

void EngineHost::requestVolume(USHORT volume) {
  std::lock_guard lock(mutex_);
  // Clamped to 100: 150 becomes 100.
  volume_ = volume > 100 ? 100 : volume;
  pending_ |= SPVES_VOLUME;
}

LONG EngineHost::rate() const {
  std::lock_guard lock(mutex_);
  return rate_;
}

USHORT EngineHost::volume() const {
  std::lock_guard lock(mutex_);
  return volume_;
}

void EngineHost::setEventInterest(ULONGLONG interest) {
  std::lock_guard lock(mutex_);
  interest_ = interest;
}

ULONGLONG EngineHost::eventInterest() const {
  std::lock_guard lock(mutex_);
  return interest_;
}

}  // namespace kv::sapi
