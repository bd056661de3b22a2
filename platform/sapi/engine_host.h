// The client side's hold on one engine: creates it from a voice token (or
// takes an engine already made), learns its output format, and runs its
// Speak on the calling thread with a site whose behaviour the client
// controls. The client owns the host; one Speak runs at a time.
//
// Audio goes to SiteCallbacks::write in the engine's format; events pass the
// event interest and reach SiteCallbacks::addEvents as owning copies, with
// offsets in bytes of the engine's audio since the start of that Speak.
// Requests (abort, skip, rate, volume) may be posted from any thread; the
// engine sees them through GetActions.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/com/unknown.h"
#include "platform/sapi/engine_event.h"
#include "platform/sapi/sapi_interfaces.h"

namespace kv::sapi {

// What the client does with the engine's output. Called on the thread of
// EngineHost::speak. A failing result is handed back to the engine (which
// then normally stops).
class SiteCallbacks {
 public:
  virtual ~SiteCallbacks() = default;
  virtual HRESULT write(const BYTE* data, size_t bytes) = 0;
  virtual HRESULT addEvents(std::vector<EngineEvent>&& events) = 0;
  // The engine finished a skip request, having skipped `skipped` sentences.
  virtual void skipCompleted(LONG /*skipped*/) {}
};

// Every text-to-speech event (the default interest).
constexpr ULONGLONG kAllTtsEvents = ((1ull << (SPEI_MAX_TTS + 1)) - 1) & ~((1ull << SPEI_MIN_TTS) - 1);

class EngineHost {
 public:
  ~EngineHost();
  EngineHost(const EngineHost&) = delete;
  EngineHost& operator=(const EngineHost&) = delete;

  // Creates the engine that the token's "CLSID" names (CoCreateInstance; COM
  // must be usable on the calling thread), gives it the token and asks its
  // output format for `target` (null: no preference). Fails with the first
  // failing step's HRESULT: SPERR_NOT_FOUND without a CLSID value,
  // CO_E_CLASSSTRING for one that is no class id, REGDB_E_CLASSNOTREG for
  // an unregistered class, the engine's own result
  // from SetObjectToken or GetOutputFormat, SPERR_UNSUPPORTED_FORMAT when
  // the engine answers anything but 8/16-bit PCM.
  static HRESULT create(ISpObjectToken* token, std::unique_ptr<EngineHost>& out, const WAVEFORMATEX* target = nullptr);
  // The same for an engine already made (tests, an engine in the process).
  // With a token, the engine is given it first; without, it is assumed to
  // have what it needs.
  static HRESULT attach(ISpTTSEngine* engine, ISpObjectToken* token, std::unique_ptr<EngineHost>& out,
                        const WAVEFORMATEX* target = nullptr);

  const WAVEFORMATEX& format() const { return format_; }
  ISpTTSEngine* engine() const { return engine_.get(); }
  // Null when attached without a token.
  ISpObjectToken* token() const { return token_.get(); }

  // Runs the engine's Speak over a fragment list (one voice segment) and
  // returns its result. At the start the engine is told (SPVES_RATE and
  // SPVES_VOLUME) to read the current rate and volume. A null list speaks
  // nothing and returns S_OK.
  HRESULT speak(const SPVTEXTFRAG* head, DWORD speakFlags, SiteCallbacks& callbacks);

  // Requests, from any thread. An abort stays requested until the running
  // Speak returns (one posted while none runs aborts the next one, unless
  // clearAbort drops it first).
  void requestAbort();
  void clearAbort();
  bool abortRequested() const;
  // Asks the engine to skip `sentences` sentences forward (> 0); the engine
  // answers through SiteCallbacks::skipCompleted. A newer request replaces
  // one not yet read.
  void requestSkip(LONG sentences);
  // Rate −10..10 and volume 0..100 (clamped); the engine reads them at its
  // next GetActions poll.
  void requestRate(LONG rate);
  void requestVolume(USHORT volume);
  LONG rate() const;
  USHORT volume() const;

  // The SPFEI bits of the events to pass on (default kAllTtsEvents); others
  // are dropped by the site.
  void setEventInterest(ULONGLONG interest);
  ULONGLONG eventInterest() const;

 private:
  class Site;
  friend class Site;
  EngineHost() = default;
  static HRESULT finishSetup(kv::com::ComPtr<ISpTTSEngine> engine, ISpObjectToken* token,
                             std::unique_ptr<EngineHost>& out, const WAVEFORMATEX* target);

  kv::com::ComPtr<ISpTTSEngine> engine_;
  kv::com::ComPtr<ISpObjectToken> token_;
  WAVEFORMATEX format_;

  // Requests shared with other threads.
  mutable std::mutex mutex_;
  DWORD pending_ = 0;  // SPVES_RATE | SPVES_VOLUME | SPVES_SKIP not yet read
  bool abort_ = false;
  LONG rate_ = 0;
  USHORT volume_ = 100;
  LONG skipCount_ = 0;
  ULONGLONG interest_ = kAllTtsEvents;
};

// Creates the engine of `clsid` and gives it `token` when there is one.
HRESULT createEngine(REFCLSID clsid, ISpObjectToken* token, kv::com::ComPtr<ISpTTSEngine>& out);

}  // namespace kv::sapi
