// SpVoice's Automation members and the firing of its events.
#include <climits>
#include <vector>

#include "platform/com/task_mem.h"
#include "platform/sapi/automation_objects.h"
#include "platform/sapi/token.h"
#include "platform/sapi/voice.h"
#include "platform/win32/sync.h"

namespace kv::sapi {

using kv::com::ComPtr;
using kv::com::Variant;

// Maps DISPIDs and names to members. Voice and AudioOutputStream each register get, put and putRef
// under one DISPID, so both plain assignment and Set assignment reach the same setter. The
// allow-changes pair and WaitUntilDone carry explicit type lists. The array is static constexpr,
// so the returned span stays valid for the program's lifetime.
std::span<const kv::com::DispMember> SpVoice::dispatchMembers() {
  using M = kv::com::DispatchMembers<SpVoice>;
  using V = SpVoice;
  static constexpr kv::com::DispMember members[] = {
      M::get<&V::autoStatus>(dispid::kStatus, u"Status"),
      M::get<&V::autoGetVoice>(dispid::kVoice, u"Voice"),
      M::put<&V::autoSetVoice>(dispid::kVoice, u"Voice"),
      M::putRef<&V::autoSetVoice>(dispid::kVoice, u"Voice"),
      M::get<&V::autoGetOutput>(dispid::kAudioOutputStream, u"AudioOutputStream"),
      M::put<&V::autoSetOutput>(dispid::kAudioOutputStream, u"AudioOutputStream"),
      M::putRef<&V::autoSetOutput>(dispid::kAudioOutputStream, u"AudioOutputStream"),
      M::get<&V::autoGetRate>(dispid::kRate, u"Rate"),
      M::put<&V::autoSetRate>(dispid::kRate, u"Rate"),
      M::get<&V::autoGetVolume>(dispid::kVolume, u"Volume"),
      M::put<&V::autoSetVolume>(dispid::kVolume, u"Volume"),
      M::get<&V::autoGetAllowChanges>(dispid::kAllowFormatChanges, u"AllowAudioOutputFormatChangesOnNextSet",
                                      {VT_BOOL}),
      M::put<&V::autoSetAllowChanges>(dispid::kAllowFormatChanges, u"AllowAudioOutputFormatChangesOnNextSet",
                                      {VT_BOOL}),
      M::method<&V::autoSpeak>(dispid::kSpeak, u"Speak"),
      M::method<&V::Pause>(dispid::kPause, u"Pause"),
      M::method<&V::Resume>(dispid::kResume, u"Resume"),
      M::method<&V::autoWaitUntilDone>(dispid::kWaitUntilDone, u"WaitUntilDone", {VT_I4, VT_BOOL}),
      M::method<&V::autoGetVoices>(dispid::kGetVoices, u"GetVoices"),
  };
  return members;
}

HRESULT SpVoice::autoStatus(IDispatch** status) {
  if (!status) return E_POINTER;
  *status = nullptr;
  std::u16string bookmark;
  // Fills `bookmark` with the last bookmark, which is moved into the new status object; on failure
  // *status stays null.
  SPVOICESTATUS s = speakQueue_->status(&bookmark);
  VoiceStatusObject* made = nullptr;
  HRESULT hr = VoiceStatusObject::createObject(&made, s, std::move(bookmark));
  if (FAILED(hr)) return hr;
  *status = made;
  return S_OK;
}

HRESULT SpVoice::autoGetVoice(IDispatch** token) {
  if (!token) return E_POINTER;
  *token = nullptr;
  ComPtr<ISpObjectToken> voice;
  HRESULT hr = GetVoice(voice.put());
  if (FAILED(hr)) return hr;
  // The token is wrapped as a dispatch object; a failed GetVoice leaves *token null.
  return makeTokenObject(voice.get(), token);
}

namespace {

// The object of an Automation argument; null for Nothing, E_INVALIDARG for a
// value that is no object.
HRESULT objectArgument(const VARIANT& v, IUnknown*& object) {
  object = nullptr;
  // Empty and Null (Nothing) give a null object with S_OK. The pointer is borrowed, with no
  // AddRef, and by-reference variants fall to E_INVALIDARG.
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return S_OK;
    case VT_DISPATCH:
      object = v.pdispVal;
      return S_OK;
    case VT_UNKNOWN:
      object = v.punkVal;
      return S_OK;
    default:
      return E_INVALIDARG;
  }
}

}  // namespace

HRESULT SpVoice::autoSetVoice(VARIANT argument) {
  IUnknown* token = nullptr;
  if (HRESULT hr = objectArgument(argument, token); FAILED(hr)) return hr;
  // Nothing returns the voice to its default voice.
  if (!token) return SetVoice(nullptr);
  ComPtr<ISpObjectToken> voice;
  // Converts the caller's object to an ISpObjectToken; its failure is returned unchanged and the
  // voice is not touched.
  HRESULT hr = tokenFromObject(token, voice);
  if (FAILED(hr)) return hr;
  return SetVoice(voice.get());
}

HRESULT SpVoice::autoGetOutput(IDispatch** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  ComPtr<ISpStreamFormat> current;
  HRESULT hr = GetOutputStream(current.put());
  if (FAILED(hr)) return hr;
  // The output must itself expose IDispatch; if the QueryInterface fails, its error is returned.
  return current->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(stream));
}

// A file stream that is no longer bound (the reading application sets the
// stream it has just closed again after saving) returns the voice to its
// default audio output, in the format that output was last given, so that
// the next reading is heard.
HRESULT SpVoice::autoSetOutput(VARIANT argument) {
  IUnknown* stream = nullptr;
  if (HRESULT hr = objectArgument(argument, stream); FAILED(hr)) return hr;
  bool allow;
  {
    // automationAllow_ is written under lock_ by autoSetAllowChanges. A copy is taken so that
    // SetOutput runs without holding the lock.
    std::lock_guard g(lock_);
    allow = automationAllow_;
  }
  if (stream) {
    ComPtr<ISpStream> file;
    // Only ISpStream objects are probed; other streams go straight to SetOutput.
    if (SUCCEEDED(stream->QueryInterface(ISpStream::iid, file.putVoid()))) {
      GUID formatId;
      kv::com::TaskMemPtr<WAVEFORMATEX> format;
      // The format copy is freed by TaskMemPtr. Any result other than SPERR_UNINITIALIZED,
      // failures included, falls through to SetOutput with the stream.
      HRESULT bound = file->GetFormat(&formatId, format.out());
      if (bound == SPERR_UNINITIALIZED) return SetOutput(nullptr, allow);
    }
  }
  return SetOutput(stream, allow);
}

HRESULT SpVoice::autoGetRate(LONG* rate) { return GetRate(rate); }
HRESULT SpVoice::autoSetRate(LONG rate) { return SetRate(rate); }

HRESULT SpVoice::autoGetVolume(LONG* volume) {
  if (!volume) return E_POINTER;
  USHORT v = 0;
  HRESULT hr = GetVolume(&v);
  *volume = v;
  return hr;
}

HRESULT SpVoice::autoSetVolume(LONG volume) {
  // Checked before narrowing: 65636 would otherwise wrap to 100 as a USHORT.
  if (volume < 0 || volume > 100) return E_INVALIDARG;
  return SetVolume(static_cast<USHORT>(volume));
}

HRESULT SpVoice::autoGetAllowChanges(SHORT* allow) {
  if (!allow) return E_POINTER;
  std::lock_guard g(lock_);
  *allow = automationAllow_ ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT SpVoice::autoSetAllowChanges(SHORT allow) {
  std::lock_guard g(lock_);
  // Any nonzero SHORT, such as 1, counts as true.
  automationAllow_ = allow != VARIANT_FALSE;
  return S_OK;
}

HRESULT SpVoice::autoSpeak(BSTR text, LONG flags, LONG* streamNumber) {
  if (!streamNumber) return E_POINTER;
  *streamNumber = 0;
  // Started before Speak so that this request's events already reach the Automation sinks;
  // repeated calls return at once.
  startAutomationEvents();
  // An empty text with the purge flag only stops ("Speak "", 2").
  const bool empty = SysStringLen(text) == 0;
  ULONG number = 0;
  // Null is passed only for an empty text with the purge flag; otherwise a null BSTR becomes "" so
  // it is queued as an empty request.
  HRESULT hr = Speak(empty && (flags & SPF_PURGEBEFORESPEAK) ? nullptr : (text ? text : u""), static_cast<DWORD>(flags),
                     &number);
  *streamNumber = static_cast<LONG>(number);
  return hr;
}

HRESULT SpVoice::autoWaitUntilDone(LONG timeoutMs, SHORT* done) {
  if (!done) return E_POINTER;
  // Any negative timeout, such as -1, waits without limit.
  HRESULT hr = WaitUntilDone(timeoutMs < 0 ? INFINITE : static_cast<ULONG>(timeoutMs));
  *done = hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
  return FAILED(hr) ? hr : S_OK;
}

HRESULT SpVoice::autoGetVoices(BSTR required, BSTR optional, IDispatch** tokens) {
  if (!tokens) return E_POINTER;
  *tokens = nullptr;
  std::vector<ComPtr<ISpObjectToken>> found;
  // Empty or null BSTRs become empty views; the tokens found are moved into the collection.
  HRESULT hr = enumVoiceTokens(kv::com::bstrView(required), kv::com::bstrView(optional), found);
  if (FAILED(hr)) return hr;
  TokenCollection* made = nullptr;
  hr = TokenCollection::createObject(&made, std::move(found));
  if (FAILED(hr)) return hr;
  *tokens = made;
  return S_OK;
}

// ---- Events

void SpVoice::startAutomationEvents() {
  {
    std::lock_guard g(lock_);
    // A quick check avoids creating a notifier once events are on. The notifier is built outside
    // the lock, and the check is repeated below because another thread may have switched events on
    // meanwhile; the new notifier is then dropped.
    if (automationEvents_) return;
  }
  auto notifier = ThreadNotifier::create([this](const std::atomic<bool>& alive) { fireEvents(alive); });
  // If no notifier can be made, nothing is switched on and a later Speak tries again.
  if (!notifier) return;
  {
    std::lock_guard g(lock_);
    if (automationEvents_) return;
    automationEvents_ = true;
    // Any sink_ and callback_ set before are dropped once Automation events take over.
    sink_ = nullptr;
    callback_ = nullptr;
  }
  // The queue posts through the notifier, which setNotifier then keeps.
  eventQueue_.notifyBy(notifier->poster());
  setNotifier(std::move(notifier));
}

// On the client's thread. A sink may release the voice while it handles an
// event; `alive` then turns false and nothing more of the voice is touched.
void SpVoice::fireEvents(const std::atomic<bool>& alive) {
  for (;;) {
    SPEVENT event;
    ULONG fetched = 0;
    // Takes one event at a time until the queue is empty or get fails.
    if (FAILED(eventQueue_.get(1, &event, &fetched)) || fetched == 0) return;
    fireEvent(event);
    // Frees the event's bookmark copy or token reference, as ISpEventSource requires of the
    // caller.
    clearSpEvent(event);
    // Checked only after clearing, because `event` is local; once the voice is gone, eventQueue_
    // is not read again.
    if (!alive) return;
  }
}

void SpVoice::fireEvent(const SPEVENT& e) {
  std::vector<Variant> args;
  args.emplace_back(static_cast<LONG>(e.ulStreamNum));
  // Offsets up to INT_MAX go as LONG; 3,000,000,000 goes as the DOUBLE 3e9.
  if (e.ullAudioStreamOffset <= static_cast<ULONGLONG>(INT_MAX))
    args.emplace_back(static_cast<LONG>(e.ullAudioStreamOffset));
  else
    args.emplace_back(static_cast<DOUBLE>(e.ullAudioStreamOffset));
  DISPID id;
  switch (e.eEventId) {
    case SPEI_START_INPUT_STREAM:
      id = dispid::kStartStream;
      break;
    case SPEI_END_INPUT_STREAM:
      id = dispid::kEndStream;
      break;
    case SPEI_VOICE_CHANGE: {
      id = dispid::kVoiceChange;
      ComPtr<ISpObjectToken> token;
      ComPtr<IDispatch> object;
      // lParam holds a token reference. Without a token, a null object is passed as the argument.
      if (e.lParam) reinterpret_cast<IUnknown*>(e.lParam)->QueryInterface(ISpObjectToken::iid, token.putVoid());
      if (token) makeTokenObject(token.get(), object.put());
      args.emplace_back(object.get());
      break;
    }
    case SPEI_TTS_BOOKMARK:
      id = dispid::kBookmark;
      // A null bookmark is sent as an empty string; wParam carries its number.
      args.emplace_back(std::u16string_view(e.lParam ? reinterpret_cast<const char16_t*>(e.lParam) : u""));
      args.emplace_back(static_cast<LONG>(e.wParam));
      break;
    case SPEI_WORD_BOUNDARY:
    case SPEI_SENTENCE_BOUNDARY:
      id = e.eEventId == SPEI_WORD_BOUNDARY ? dispid::kWord : dispid::kSentence;
      // Character position (lParam) first, then length (wParam).
      args.emplace_back(static_cast<LONG>(e.lParam));
      args.emplace_back(static_cast<LONG>(e.wParam));
      break;
    case SPEI_PHONEME:
      id = dispid::kPhoneme;
      // Each parameter is split into its high and low 16-bit halves, high first: wParam 0x00640005
      // gives 100 then 5. The low halves go as SHORT here, but as LONG for visemes.
      args.emplace_back(static_cast<LONG>(HIWORD(e.wParam)));
      args.emplace_back(static_cast<SHORT>(LOWORD(e.wParam)));
      args.emplace_back(static_cast<LONG>(HIWORD(static_cast<DWORD_PTR>(e.lParam))));
      args.emplace_back(static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(e.lParam))));
      break;
    case SPEI_VISEME:
      id = dispid::kViseme;
      args.emplace_back(static_cast<LONG>(HIWORD(e.wParam)));
      args.emplace_back(static_cast<LONG>(LOWORD(e.wParam)));
      args.emplace_back(static_cast<LONG>(HIWORD(static_cast<DWORD_PTR>(e.lParam))));
      args.emplace_back(static_cast<LONG>(LOWORD(static_cast<DWORD_PTR>(e.lParam))));
      break;
    default:
      // Other event ids (e.g. the audio level) fire nothing.
      return;
  }
  // `args` stays alive until fire returns, so the values `raw` copies remain valid during the
  // call.
  std::vector<VARIANT> raw(args.begin(), args.end());
  events_.fire(id, raw.data(), static_cast<UINT>(raw.size()));
}

}  // namespace kv::sapi
