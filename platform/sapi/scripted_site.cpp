/*
 * Implements the scripted test site as a COM object that an engine's Speak writes into, plus the
 * helpers that drive an engine against it. The hidden Site object holds the script and every
 * recorded write, event and completed skip, while ScriptedSite owns one reference to it and reads
 * those records back through its accessors. GetActions turns the script's changes into pending
 * action bits according to how many writes the engine has made so far. GetRate, GetVolume and
 * CompleteSkip clear those bits again once the engine reads them. speakWithSite asks the engine
 * for its output format, splits the text into voice segments and speaks each one against the same
 * site, so the records build up across all the segments.
 */
#include "platform/sapi/scripted_site.h"

#include <new>

#include "platform/com/com_object.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/engine_host.h"
#include "platform/sapi/markup.h"

namespace kv::sapi {

using kv::com::ComPtr;

// Both the public accessors and GetActions read the Write count from writes_, so a failed scripted
// Write still counts toward later changes and toward the abort.
class KV_COM_HIDDEN ScriptedSite::Site final : public kv::com::ComObject<ScriptedSite::Site, ISpTTSEngineSite> {
 public:
  explicit Site(SiteScript script) : script_(std::move(script)), rate_(script_.rate), volume_(script_.volume) {
    // One flag per scripted change, kept parallel to script_.changes, so that each change is
    // applied at most once.
    applied_.assign(script_.changes.size(), false);
  }

  // Lets the site also be queried as ISpEventSink, the interface that ISpTTSEngineSite derives
  // from; any other interface id gets E_NOINTERFACE.
  HRESULT queryOtherInterface(REFIID iid, void** object) {
    if (iid != ISpEventSink::iid) return E_NOINTERFACE;
    *object = static_cast<ISpEventSink*>(this);
    AddRef();
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE AddEvents(const SPEVENT* events, ULONG count) override {
    if (count && !events) return E_INVALIDARG;
    try {
      // Events are first copied into a local vector, so a copy that fails partway through the
      // batch returns its error without adding any of the batch to events_.
      std::vector<EngineEvent> copies;
      for (ULONG i = 0; i < count; ++i) {
        EngineEvent copy;
        if (HRESULT hr = EngineEvent::copyFrom(events[i], copy); FAILED(hr)) return hr;
        // Events whose id is not set in the script's interest mask are dropped silently, yet the
        // call still succeeds.
        if (script_.eventInterest & SPFEI(copy.id)) copies.push_back(std::move(copy));
      }
      for (auto& e : copies) events_.push_back(std::move(e));
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetEventInterest(ULONGLONG* interest) override {
    if (!interest) return E_POINTER;
    *interest = script_.eventInterest;
    return S_OK;
  }

  DWORD STDMETHODCALLTYPE GetActions() override {
    // Every call counts as a poll, including calls made only to check for an abort.
    ++polls_;
    const size_t made = writes_.size();
    for (size_t i = 0; i < script_.changes.size(); ++i) {
      const SiteScript::Change& change = script_.changes[i];
      // A change is due once the write count has reached its atWrite; with atWrite 0 it is applied
      // on the very first poll.
      if (applied_[i] || made < change.atWrite) continue;
      applied_[i] = true;
      if (change.rate) {
        rate_ = *change.rate;
        pending_ |= SPVES_RATE;
      }
      if (change.volume) {
        volume_ = *change.volume;
        pending_ |= SPVES_VOLUME;
      }
      if (change.skipSentences) {
        skip_ = *change.skipSentences;
        pending_ |= SPVES_SKIP;
      }
    }
    // The pending bits last until the engine reads the value, so one change is reported on every
    // poll until then; the abort bit is not stored and is worked out afresh on each poll.
    DWORD actions = pending_;
    if (script_.abortAfterWrites && made >= *script_.abortAfterWrites) actions |= SPVES_ABORT;
    return actions;
  }

  HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG bytes, ULONG* written) override {
    if (written) *written = 0;
    if (bytes && !data) return E_INVALIDARG;
    // The failing Write still records an empty entry, so later writes keep their indexes, but
    // bytesWritten_ is not increased.
    if (script_.failWrite && writes_.size() == *script_.failWrite) {
      writes_.emplace_back();
      return script_.failWriteResult;
    }
    try {
      const BYTE* begin = static_cast<const BYTE*>(data);
      writes_.emplace_back(begin, begin + bytes);
    } catch (...) {
      return E_OUTOFMEMORY;
    }
    bytesWritten_ += bytes;
    if (written) *written = bytes;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetRate(LONG* rate) override {
    if (!rate) return E_POINTER;
    *rate = rate_;
    // Reading the rate clears only the rate bit; the first read clears the bit that was set at
    // construction.
    pending_ &= ~static_cast<DWORD>(SPVES_RATE);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetVolume(USHORT* volume) override {
    if (!volume) return E_POINTER;
    *volume = volume_;
    pending_ &= ~static_cast<DWORD>(SPVES_VOLUME);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE GetSkipInfo(SPVSKIPTYPE* type, LONG* items) override {
    if (!type || !items) return E_POINTER;
    *type = SPVST_SENTENCE;
    *items = (pending_ & SPVES_SKIP) ? skip_ : 0;
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE CompleteSkip(LONG skipped) override {
    // Clears the pending skip whatever count the engine reports, and keeps that count for
    // skipsCompleted().
    pending_ &= ~static_cast<DWORD>(SPVES_SKIP);
    skip_ = 0;
    skipsCompleted_.push_back(skipped);
    return S_OK;
  }

  SiteScript script_;
  std::vector<bool> applied_;
  // Starts with both bits set so that the engine's first poll makes it read the starting rate and
  // volume.
  DWORD pending_ = SPVES_RATE | SPVES_VOLUME;
  LONG rate_;
  USHORT volume_;
  LONG skip_ = 0;
  size_t polls_ = 0;
  ULONGLONG bytesWritten_ = 0;
  std::vector<std::vector<BYTE>> writes_;
  std::vector<EngineEvent> events_;
  std::vector<LONG> skipsCompleted_;
};

ScriptedSite::ScriptedSite(SiteScript script) {
  // A failure to create the object is turned into bad_alloc, so a constructed ScriptedSite always
  // has a non-null site_ for its accessors to use.
  if (FAILED(Site::createObject(&site_, std::move(script)))) throw std::bad_alloc();
}

ScriptedSite::~ScriptedSite() {
  // Drops the one reference taken at creation; an engine that still holds the site keeps it alive.
  if (site_) site_->Release();
}

ISpTTSEngineSite* ScriptedSite::site() const { return site_; }
const std::vector<std::vector<BYTE>>& ScriptedSite::writes() const { return site_->writes_; }
ULONGLONG ScriptedSite::bytesWritten() const { return site_->bytesWritten_; }
const std::vector<EngineEvent>& ScriptedSite::events() const { return site_->events_; }
size_t ScriptedSite::actionPolls() const { return site_->polls_; }
const std::vector<LONG>& ScriptedSite::skipsCompleted() const { return site_->skipsCompleted_; }

std::vector<BYTE> ScriptedSite::audio() const {
  std::vector<BYTE> all;
  // Joins every recorded write in order; an empty entry left by a scripted failure adds no bytes.
  for (const auto& w : site_->writes_) all.insert(all.end(), w.begin(), w.end());
  return all;
}

std::vector<EngineEvent> ScriptedSite::eventsOf(WORD id) const {
  std::vector<EngineEvent> found;
  // Returns copies of the matching events, kept in the order they arrived.
  for (const auto& e : site_->events_)
    if (e.id == id) found.push_back(e);
  return found;
}

HRESULT speakWithSite(ISpTTSEngine* engine, std::u16string_view text, DWORD speakFlags, ScriptedSite& site) {
  if (!engine) return E_INVALIDARG;
  GUID formatId = GUID_NULL;
  kv::com::TaskMemPtr<WAVEFORMATEX> answer;
  HRESULT hr = engine->GetOutputFormat(&SPDFID_WaveFormatEx, nullptr, &formatId, answer.out());
  if (FAILED(hr)) return hr;
  // A success code that comes back with no format is treated as an error rather than being
  // dereferenced.
  if (!answer) return E_UNEXPECTED;
  // The format is copied out before the task memory is freed, so every Speak receives the same
  // stable format.
  WAVEFORMATEX format = *answer;
  auto fragments = FragmentList::parse(text, speakFlags);
  if (!fragments) return E_OUTOFMEMORY;
  // Text with no segments still makes exactly one Speak call, passing a null fragment list.
  if (fragments->segments().empty()) return engine->Speak(speakFlags, formatId, &format, nullptr, site.site());
  for (const VoiceSegment& segment : fragments->segments()) {
    hr = engine->Speak(speakFlags, formatId, &format, segment.head, site.site());
    if (FAILED(hr)) return hr;
  }
  // This is the result of the last segment's Speak, which may be a success code other than S_OK.
  return hr;
}

HRESULT speakWithSite(REFCLSID clsid, ISpObjectToken* token, std::u16string_view text, DWORD speakFlags,
                      ScriptedSite& site) {
  ComPtr<ISpTTSEngine> engine;
  // The engine is created here and released when this call returns, after every Speak has
  // finished.
  HRESULT hr = createEngine(clsid, token, engine);
  if (FAILED(hr)) return hr;
  return speakWithSite(engine.get(), text, speakFlags, site);
}

}  // namespace kv::sapi
