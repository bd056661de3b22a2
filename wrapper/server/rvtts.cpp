/*
 * Implements the RVTTS automation object: each IRVTTS method forwards to the process's shared
 * CTtsEngine through CTtsFacade and turns the result into an HRESULT and out-values. Most setters
 * do nothing and most getters report a fixed default when no engine is available. Speaking methods
 * first hand the engine this object's CNoticeProxy, which passes notices and word-base changes
 * back to the object until FinalRelease makes it forget the object. Notices come back through the
 * object's event window, whose OnNotify fires the connection-point events and whose WM_APP handler
 * drains the SAPI voices' event queues. A static table maps dispatch IDs and names to the methods.
 */
#include "wrapper/server/rvtts.h"

#include <string>

#include "platform/base/diagnostics.h"
#include "platform/com/bstr.h"
#include "platform/sapi/engine_event.h"
#include "platform/sapi/sapi_types.h"
#include "platform/win32/message.h"
#include "platform/win32/window.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/role_tables.h"
#include "wrapper/core/text_segmenter.h"
#include "wrapper/core/tts_enums.h"
#include "wrapper/core/tts_facade.h"

namespace {

using kv::com::bstrView;

// Offsets of the client messages that the event window sends for the SAPI
// voices' events.
constexpr UINT kStreamStart = 0x101;
constexpr UINT kStreamEnd = 0x102;
constexpr UINT kWordBoundary = 0x103;

// Copies text into a new BSTR for an out-parameter; a null out-pointer gives E_POINTER, and a
// failed allocation gives E_OUTOFMEMORY with *out left null; an empty text still gives a non-null
// empty BSTR.
HRESULT answerText(BSTR* out, std::u16string_view text) {
  if (!out) return E_POINTER;
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// Work that belongs to a later part of the wrapper: said once per process
// and method.
void notAvailable(const char* what) { kv::diagnostic("talkcore", std::string(what) + " is not available yet"); }

}  // namespace

// ---- Notice proxy

HRESULT CNoticeProxy::QueryInterface(REFIID iid, void** object) {
  // Only IUnknown and INoticeOwner are handed out, both as the same INoticeOwner pointer with a
  // reference added; any other interface leaves *object null.
  if (!object) return E_POINTER;
  *object = nullptr;
  if (iid != IID_IUnknown && iid != INoticeOwner::iid) return E_NOINTERFACE;
  *object = static_cast<INoticeOwner*>(this);
  AddRef();
  return S_OK;
}

ULONG CNoticeProxy::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

ULONG CNoticeProxy::Release() {
  // Acquire-release ordering on the decrement makes earlier uses by other threads visible to
  // whichever thread deletes.
  const ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  // The proxy can outlive the object it forwards to, so it owns its own lifetime through this
  // count.
  if (left == 0) delete this;
  return left;
}

// Each forwarding call holds lock_, so Forget cannot clear object_ between the null check and the
// call; after Forget these calls do nothing.
void CNoticeProxy::PostNotice(LONG kind) {
  std::lock_guard g(lock_);
  if (object_) object_->PostNotice(kind);
}

void CNoticeProxy::AdvanceWordBase(LONG units) {
  std::lock_guard g(lock_);
  if (object_) object_->WordBase().fetch_add(units);
}

void CNoticeProxy::ResetWordBase() {
  std::lock_guard g(lock_);
  if (object_) object_->WordBase().store(0);
}

void CNoticeProxy::Forget() {
  std::lock_guard g(lock_);
  object_ = nullptr;
}

// ---- Event window

LONG RVTTS::CEventWnd::OnNotify(WPARAM, LPARAM) {
  // The kind fired comes from PendingKind, not from the message parameters.
  object_.FireNotice(PendingKind());
  return 0;
}

LONG RVTTS::CEventWnd::OnWindowMessage(UINT message, WPARAM, LPARAM) {
  // Returns 1 only for WM_APP, after draining the voices' events.
  if (message != WM_APP) return 0;
  object_.DrainVoiceEvents();
  return 1;
}

// ---- Object

RVTTS::RVTTS() { addConnectionPoint(events_); }

// Creates the window, then the proxy, and counts the object with the facade only after both
// succeed; counted_ tells FinalRelease whether that count must be undone.
HRESULT RVTTS::FinalConstruct() {
  if (!window_.Create()) return E_FAIL;
  // The nothrow form turns a failed allocation into an E_OUTOFMEMORY result rather than an
  // exception.
  proxy_ = new (std::nothrow) CNoticeProxy(this);
  if (!proxy_) return E_OUTOFMEMORY;
  CTtsFacade::Process().AddObject();
  counted_ = true;
  return S_OK;
}

void RVTTS::FinalRelease() {
  // Releasing an object stops the speech of the process; the engine and the
  // facade stay for the other objects.
  CTtsFacade& facade = CTtsFacade::Process();
  if (CTtsEngine* engine = facade.ExistingEngine()) engine->Break();
  // The proxy forgets the object before its reference is dropped, so an engine that was handed it
  // by SpeakingEngine finds no object behind it.
  if (proxy_) {
    proxy_->Forget();
    proxy_->Release();
    proxy_ = nullptr;
  }
  if (counted_) facade.RemoveObject();
}

CTtsEngine* RVTTS::Engine() { return CTtsFacade::Process().Engine(); }

// Before each speaking call, makes this object's proxy the engine's owning object, so notices from
// that speech reach this object.
CTtsEngine* RVTTS::SpeakingEngine() {
  CTtsEngine* engine = Engine();
  if (engine) engine->SetOwningObject(proxy_);
  return engine;
}

// Posts the kind to the event window with zero parameters; OnNotify fires it as an event when the
// window handles it.
void RVTTS::PostNotice(LONG kind) { window_.PostNotice(kind, 0, 0); }

// Callers pass at most two arguments, the size of values; each goes out as a VT_I4.
void RVTTS::Fire(LONG dispid, std::initializer_list<LONG> args) {
  VARIANT values[2];
  UINT n = 0;
  for (LONG a : args) {
    values[n].vt = VT_I4;
    values[n].lVal = a;
    ++n;
  }
  events_.fire(dispid, values, n);
}

// Each of the three status notices fires its event with argument 0; any other kind fires nothing.
void RVTTS::FireNotice(LONG kind) {
  switch (kind) {
    case ttsnotice::kSoundStatus:
      Fire(DISPID_StatusOfTextOutSc, {0});
      break;
    case ttsnotice::kWavStatus:
      Fire(DISPID_StatusOfTextOutWav, {0});
      break;
    case ttsnotice::kProgress:
      Fire(DISPID_Progress, {0});
      break;
    default:
      break;
  }
}

// Nothing is drained until an engine exists; the Chinese voice is drained before the English one.
void RVTTS::DrainVoiceEvents() {
  CTtsEngine* engine = CTtsFacade::Process().ExistingEngine();
  if (!engine) return;
  DrainVoice(engine->ChineseVoice());
  DrainVoice(engine->EnglishVoice());
}

// Reads the queue one event at a time until GetEvents gives anything but S_OK with one event;
// clearSpEvent runs after every event, and also after the read that ends the loop.
void RVTTS::DrainVoice(CSapiVoice& voice) {
  kv::com::ComPtr<ISpVoice> v = voice.Voice();
  if (!v) return;
  for (;;) {
    SPEVENT event{};
    ULONG fetched = 0;
    if (v->GetEvents(1, &event, &fetched) != S_OK || fetched != 1) {
      kv::sapi::clearSpEvent(event);
      break;
    }
    switch (event.eEventId) {
      case SPEI_START_INPUT_STREAM:
        // A new input stream restarts word positions at 0 before the client hears of the start.
        wordBase_.store(0);
        SendClientMessage(kStreamStart, 0, 0);
        break;
      case SPEI_END_INPUT_STREAM:
        SendClientMessage(kStreamEnd, 0, 0);
        break;
      case SPEI_WORD_BOUNDARY: {
        // The word the event names (its position and length in the input),
        // not the one the voice has reached by the time the queue is read.
        const LONG pos = wordBase_.load() + static_cast<LONG>(event.lParam);
        const LONG length = static_cast<LONG>(event.wParam);
        // For example a word base of 120 and an event offset of 7 give position 127, sent with the
        // length from wParam to both the event sinks and the client window.
        Fire(DISPID_VoicePhoneme, {pos, length});
        SendClientMessage(kWordBoundary, static_cast<WPARAM>(static_cast<DWORD>(pos)), length);
        break;
      }
      default:
        break;
    }
    kv::sapi::clearSpEvent(event);
  }
}

// ---- IRVTTS

HRESULT RVTTS::GetVersionInfo(BSTR* RetVal) { return answerText(RetVal, kTalkcore4VersionText); }

// Setters report S_OK even without an engine; the setting is then dropped.
HRESULT RVTTS::SetUseSAPI(LONG iFlag) {
  if (CTtsEngine* e = Engine()) e->SetUseSAPI(iFlag);
  return S_OK;
}

// Without an engine the getters report fixed values: 0 here, 1 for IsStop, kDefaultOutputFormat
// for GetOutputFormat.
HRESULT RVTTS::GetUseSAPI(LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  CTtsEngine* e = Engine();
  *RetVal = e ? e->UseSAPI() : 0;
  return S_OK;
}

// Accepts and ignores the path.
HRESULT RVTTS::SetPath(BSTR) { return S_OK; }

// Clears the word base as well as stopping the engine; Stop does exactly the same.
HRESULT RVTTS::Break() {
  wordBase_.store(0);
  if (CTtsEngine* e = Engine()) e->Break();
  return S_OK;
}

HRESULT RVTTS::Stop() { return Break(); }

HRESULT RVTTS::Pause() {
  if (CTtsEngine* e = Engine()) e->Pause();
  return S_OK;
}

HRESULT RVTTS::Resume() {
  if (CTtsEngine* e = Engine()) e->Resume();
  return S_OK;
}

HRESULT RVTTS::IsStop(LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  CTtsEngine* e = Engine();
  *RetVal = e ? e->IsStop() : 1;
  return S_OK;
}

HRESULT RVTTS::SetParam(LONG Rest, LONG Freq, LONG Echo) {
  if (CTtsEngine* e = Engine()) e->SetParam(Rest, Freq, Echo);
  return S_OK;
}

HRESULT RVTTS::SetVolume(LONG Level) {
  if (CTtsEngine* e = Engine()) e->SetVolume(Level);
  return S_OK;
}

HRESULT RVTTS::SetVoiceType(LONG VoiceType) {
  if (CTtsEngine* e = Engine()) e->SetVoiceType(VoiceType);
  return S_OK;
}

HRESULT RVTTS::SetWavLenOfChi(LONG Percent) {
  if (CTtsEngine* e = Engine()) e->SetWavLenOfChi(Percent);
  return S_OK;
}

HRESULT RVTTS::SetWavLenOfEng(LONG Percent) {
  if (CTtsEngine* e = Engine()) e->SetWavLenOfEng(Percent);
  return S_OK;
}

HRESULT RVTTS::SetPercentOfWavLen(LONG Percent) {
  if (CTtsEngine* e = Engine()) e->SetPercentOfWavLen(Percent);
  return S_OK;
}

HRESULT RVTTS::SetProunceNumber2(LONG iMode) {
  if (CTtsEngine* e = Engine()) e->SetProunceNumber2(iMode);
  return S_OK;
}

HRESULT RVTTS::GetProunceNumber2(LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  CTtsEngine* e = Engine();
  *RetVal = e ? e->GetProunceNumber2() : 0;
  return S_OK;
}

HRESULT RVTTS::SetOutputFormat(LONG iFormat) {
  if (CTtsEngine* e = Engine()) e->SetOutputFormat(iFormat);
  return S_OK;
}

HRESULT RVTTS::GetOutputFormat(LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  CTtsEngine* e = Engine();
  *RetVal = e ? e->GetOutputFormat() : CTtsEngine::kDefaultOutputFormat;
  return S_OK;
}

HRESULT RVTTS::ShowLastError(LONG errCode) {
  CTtsFacade::Process().ShowLastError(errCode);
  return S_OK;
}

// Speaking methods put the engine's code in *RetVal and return S_OK; with no engine the code is
// kMemAllocFailed.
HRESULT RVTTS::TextOutsc(BSTR Txt, LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  CTtsEngine* e = SpeakingEngine();
  *RetVal = e ? e->SpeakText(bstrView(Txt)) : ttscode::kMemAllocFailed;
  return S_OK;
}

HRESULT RVTTS::TextOutWav(BSTR Txt, BSTR FileName, LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  CTtsEngine* e = SpeakingEngine();
  *RetVal = e ? e->SpeakToWav(bstrView(Txt), bstrView(FileName), 0) : ttscode::kMemAllocFailed;
  return S_OK;
}

HRESULT RVTTS::File2sc(BSTR SrcFileName, LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  CTtsEngine* e = SpeakingEngine();
  *RetVal = e ? e->SpeakFile(bstrView(SrcFileName)) : ttscode::kMemAllocFailed;
  return S_OK;
}

HRESULT RVTTS::File2Wav(BSTR SrcFileName, BSTR OutFileName, LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  CTtsEngine* e = SpeakingEngine();
  *RetVal = e ? e->SpeakFileToWav(bstrView(SrcFileName), bstrView(OutFileName), 0) : ttscode::kMemAllocFailed;
  return S_OK;
}

// Still hands the engine the proxy through SpeakingEngine, then reports the encoder code without
// producing any output.
HRESULT RVTTS::TextOutMP3(BSTR, BSTR, LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  SpeakingEngine();
  notAvailable("MP3 output");
  *RetVal = ttscode::kMp3EncoderFailed;
  return S_OK;
}

HRESULT RVTTS::TextOutVOX(BSTR, BSTR, LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  SpeakingEngine();
  notAvailable("VOX output");
  *RetVal = ttscode::kConverterNotLoaded;
  return S_OK;
}

HRESULT RVTTS::File2MP3(BSTR, BSTR, LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  SpeakingEngine();
  notAvailable("MP3 output");
  *RetVal = ttscode::kMp3EncoderFailed;
  return S_OK;
}

HRESULT RVTTS::File2VOX(BSTR, BSTR, LONG* RetVal) {
  if (!RetVal) return E_POINTER;
  SpeakingEngine();
  notAvailable("VOX output");
  *RetVal = ttscode::kConverterNotLoaded;
  return S_OK;
}

HRESULT RVTTS::Text2Ph(BSTR, BSTR* RetVal) {
  notAvailable("Zhuyin transcription");
  return answerText(RetVal, u"");
}

// Both out-pointers are checked before either is written; the length is 0 and the text empty.
HRESULT RVTTS::Text2MapCode(BSTR, LONG, BSTR* OutString, LONG* iLength) {
  if (!OutString || !iLength) return E_POINTER;
  notAvailable("Zhuyin and pinyin transcription");
  *iLength = 0;
  return answerText(OutString, u"");
}

HRESULT RVTTS::WaitUntilDone() {
  // The wait handles the messages that workers send to a client window of
  // this thread, so neither side blocks the other.
  if (CTtsEngine* e = Engine()) e->WaitUntilDone();
  return S_OK;
}

HRESULT RVTTS::EnableErrMsg(LONG Flag) {
  CTtsFacade::Process().EnableErrMsg(Flag);
  return S_OK;
}

// VARIANT_BOOL true is -1, so any nonzero value becomes the engine's 1.
HRESULT RVTTS::SetFreqEx(LONG Freq, VARIANT_BOOL Chinese) {
  if (CTtsEngine* e = Engine()) e->SetFreqEx(Freq, Chinese != 0 ? 1 : 0);
  return S_OK;
}

HRESULT RVTTS::SetVolumeEx(LONG Level, VARIANT_BOOL Chinese) {
  if (CTtsEngine* e = Engine()) e->SetVolumeEx(Level, Chinese != 0 ? 1 : 0);
  return S_OK;
}

// An ID missing from the role table is ignored; a known one passes its engine role ID on.
HRESULT RVTTS::SetRoleID(LONG RoleID) {
  const RoleRow* row = FindRole(RoleID);
  if (!row) return S_OK;
  if (CTtsEngine* e = Engine()) e->SetRole(row->engineRoleId);
  return S_OK;
}

// True only when the ID is in the role table, an engine exists and that engine has the role
// installed.
HRESULT RVTTS::GetRoleID(LONG RoleID, VARIANT_BOOL* Enabled) {
  if (!Enabled) return E_POINTER;
  const RoleRow* row = FindRole(RoleID);
  CTtsEngine* e = Engine();
  *Enabled = row && e && e->IsRoleInstalled(row->engineRoleId) ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// An unknown ID gives an empty name rather than an error.
HRESULT RVTTS::GetRoleIDName(LONG RoleID, BSTR* BstrName) {
  const RoleRow* row = FindRole(RoleID);
  return answerText(BstrName, row ? row->voiceName : u"");
}

HRESULT RVTTS::SetUserDic(BSTR) {
  notAvailable("The wrapper's user dictionary");
  return S_OK;
}

HRESULT RVTTS::SetWellXML(VARIANT_BOOL Enabled) {
  if (CTtsEngine* e = Engine()) e->SetWellXML(Enabled != 0 ? 1 : 0);
  return S_OK;
}

HRESULT RVTTS::SetNumberSpkChinese(VARIANT_BOOL Enabled) {
  if (CTtsEngine* e = Engine()) e->SetNumberSpkChinese(Enabled != 0 ? 1 : 0);
  return S_OK;
}

HRESULT RVTTS::GetNumberSpkChinese(VARIANT_BOOL* Enabled) {
  if (!Enabled) return E_POINTER;
  CTtsEngine* e = Engine();
  *Enabled = e && e->NumberSpkChinese() == 1 ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// A format outside NumAsNone to NumAsPercentage is ignored and still gives S_OK.
HRESULT RVTTS::SetNumberSpkFormat(LONG Format) {
  if (Format < NumAsNone || Format > NumAsPercentage) return S_OK;
  if (CTtsEngine* e = Engine()) e->SetNumberSpkFormat(Format);
  return S_OK;
}

HRESULT RVTTS::GetNumberSpkFormat(LONG* Format) {
  if (!Format) return E_POINTER;
  CTtsEngine* e = Engine();
  // Any stored value outside NumAsDigit to NumAsPercentage, or no engine at all, reads back as
  // NumAsNone.
  const LONG stored = e ? e->NumberSpkFormat() : NumAsNone;
  *Format = stored >= NumAsDigit && stored <= NumAsPercentage ? stored : NumAsNone;
  return S_OK;
}

HRESULT RVTTS::SetEnglishSpkFormat(LONG Format) {
  if (Format < EngAsNone || Format > EngAsIDNum) return S_OK;
  if (CTtsEngine* e = Engine()) e->SetEnglishSpkFormat(Format);
  return S_OK;
}

HRESULT RVTTS::GetEnglishSpkFormat(LONG* Format) {
  if (!Format) return E_POINTER;
  CTtsEngine* e = Engine();
  const LONG stored = e ? e->EnglishSpkFormat() : EngAsNone;
  *Format = stored >= EngAsWord && stored <= EngAsIDNum ? stored : EngAsNone;
  return S_OK;
}

HRESULT RVTTS::SetEventHandler(LONG hWnd, LONG WmUserID) {
  // -100 asked for the process's own facade again; there is only that one.
  // -1 changes nothing.
  if (WmUserID == -100 || WmUserID == -1) return S_OK;
  // A zero hWnd clears the client window; any other number is turned back into a window handle.
  SetClientWindow(hWnd ? kv::win32::windowFromNumber(static_cast<DWORD>(hWnd)) : nullptr, WmUserID);
  return S_OK;
}

// Only VARIANT_TRUE hands the engine the event window; any other value, including other nonzero
// ones, changes nothing.
HRESULT RVTTS::SetNotifyMessage(VARIANT_BOOL Enabled) {
  if (Enabled != VARIANT_TRUE) return S_OK;
  if (CTtsEngine* e = Engine()) e->SetNotifyWindow(window_.GetSafeHwnd());
  return S_OK;
}

HRESULT RVTTS::SendCustMsg(LONG MsgID, LONG wParam, LONG lParam) {
  const UINT message = static_cast<UINT>(MsgID);
  // The window belongs to this object: a client may not end it.
  if (message == WM_DESTROY || message == WM_NCDESTROY || message == WM_CLOSE || message == WM_QUIT) return S_OK;
  // SendMessageW waits for the handler, so the message is handled before SendCustMsg returns;
  // without a window it is dropped.
  if (HWND window = window_.GetSafeHwnd())
    SendMessageW(window, message, static_cast<WPARAM>(static_cast<DWORD>(wParam)), lParam);
  return S_OK;
}

// kPackMarkup answers the segmenter's markup preview, the two private IDs answer an empty text,
// and any other ID echoes the input.
HRESULT RVTTS::PackCustMsg(LONG MsgID, BSTR BstrIn, BSTR* BstrOut) {
  if (!BstrOut) return E_POINTER;
  switch (MsgID) {
    case kPackMarkup: {
      CTtsEngine* e = Engine();
      return answerText(BstrOut, e ? CTextSegmenter::PreviewMarkup(*e, bstrView(BstrIn)) : std::u16string());
    }
    case kPackPrivate1:
    case kPackPrivate2:
      // Nothing to report; the out-string is still a valid (empty) text.
      return answerText(BstrOut, u"");
    default:
      return answerText(BstrOut, bstrView(BstrIn));
  }
}

// Unlike SetRoleID, an unknown ID is passed on as -1 instead of being ignored.
HRESULT RVTTS::SetENRoleID(LONG RoleID) {
  const RoleRow* row = FindRole(RoleID);
  if (CTtsEngine* e = Engine()) e->SetEnglishRole(row ? row->engineRoleId : -1);
  return S_OK;
}

// ---- Dispatch table

namespace {

using M = kv::com::DispatchMembers<RVTTS>;

// clang-format off
constexpr kv::com::DispMember kMembers[] = {
    M::method<&RVTTS::GetVersionInfo>(0x1, u"GetVersionInfo"),
    M::method<&RVTTS::SetUseSAPI>(0x2, u"SetUseSAPI", {VT_INT}),
    M::method<&RVTTS::GetUseSAPI>(0x3, u"GetUseSAPI", {VT_INT}),
    M::method<&RVTTS::SetPath>(0x4, u"SetPath"),
    M::method<&RVTTS::Break>(0x5, u"Break"),
    M::method<&RVTTS::Stop>(0x6, u"Stop"),
    M::method<&RVTTS::Pause>(0x7, u"Pause"),
    M::method<&RVTTS::Resume>(0x8, u"Resume"),
    M::method<&RVTTS::IsStop>(0x9, u"IsStop", {VT_INT}),
    M::method<&RVTTS::SetParam>(0xa, u"SetParam", {VT_INT, VT_INT, VT_INT}),
    M::method<&RVTTS::SetVolume>(0xb, u"SetVolume", {VT_INT}),
    M::method<&RVTTS::SetVoiceType>(0xc, u"SetVoiceType", {VT_INT}),
    M::method<&RVTTS::SetWavLenOfChi>(0xd, u"SetWavLenOfChi", {VT_INT}),
    M::method<&RVTTS::SetWavLenOfEng>(0xe, u"SetWavLenOfEng", {VT_INT}),
    M::method<&RVTTS::SetPercentOfWavLen>(0xf, u"SetPercentOfWavLen", {VT_INT}),
    M::method<&RVTTS::SetProunceNumber2>(0x10, u"SetProunceNumber2", {VT_INT}),
    M::method<&RVTTS::GetProunceNumber2>(0x11, u"GetProunceNumber2", {VT_INT}),
    M::method<&RVTTS::SetOutputFormat>(0x12, u"SetOutputFormat", {VT_INT}),
    M::method<&RVTTS::GetOutputFormat>(0x13, u"GetOutputFormat", {VT_INT}),
    M::method<&RVTTS::ShowLastError>(0x14, u"ShowLastError", {VT_INT}),
    M::method<&RVTTS::TextOutsc>(0x15, u"TextOutsc", {VT_BSTR, VT_INT}),
    M::method<&RVTTS::TextOutWav>(0x16, u"TextOutWav", {VT_BSTR, VT_BSTR, VT_INT}),
    M::method<&RVTTS::File2sc>(0x17, u"File2sc", {VT_BSTR, VT_INT}),
    M::method<&RVTTS::File2Wav>(0x18, u"File2Wav", {VT_BSTR, VT_BSTR, VT_INT}),
    M::method<&RVTTS::TextOutMP3>(0x19, u"TextOutMP3"),
    M::method<&RVTTS::TextOutVOX>(0x1a, u"TextOutVOX"),
    M::method<&RVTTS::File2MP3>(0x1b, u"File2MP3"),
    M::method<&RVTTS::File2VOX>(0x1c, u"File2VOX"),
    M::method<&RVTTS::Text2Ph>(0x1d, u"Text2Ph"),
    M::method<&RVTTS::Text2MapCode>(0x1e, u"Text2MapCode", {VT_BSTR, VT_INT, VT_BSTR | VT_BYREF, VT_INT}),
    M::method<&RVTTS::WaitUntilDone>(0x1f, u"WaitUntilDone"),
    M::method<&RVTTS::EnableErrMsg>(0x20, u"EnableErrMsg", {VT_INT}),
    M::method<&RVTTS::SetFreqEx>(0x21, u"SetFreqEx", {VT_INT, VT_BOOL}),
    M::method<&RVTTS::SetVolumeEx>(0x22, u"SetVolumeEx", {VT_INT, VT_BOOL}),
    M::method<&RVTTS::SetRoleID>(0x32, u"SetRoleID"),
    M::method<&RVTTS::GetRoleID>(0x33, u"GetRoleID", {VT_I4, VT_BOOL}),
    M::method<&RVTTS::GetRoleIDName>(0x34, u"GetRoleIDName"),
    M::method<&RVTTS::SetUserDic>(0x3c, u"SetUserDic"),
    M::method<&RVTTS::SetWellXML>(0x41, u"SetWellXML", {VT_BOOL}),
    M::method<&RVTTS::SetNumberSpkChinese>(0x47, u"SetNumberSpkChinese", {VT_BOOL}),
    M::method<&RVTTS::GetNumberSpkChinese>(0x48, u"GetNumberSpkChinese", {VT_BOOL}),
    M::method<&RVTTS::SetNumberSpkFormat>(0x49, u"SetNumberSpkFormat"),
    M::method<&RVTTS::GetNumberSpkFormat>(0x4a, u"GetNumberSpkFormat"),
    M::method<&RVTTS::SetEnglishSpkFormat>(0x4b, u"SetEnglishSpkFormat"),
    M::method<&RVTTS::GetEnglishSpkFormat>(0x4c, u"GetEnglishSpkFormat"),
    M::method<&RVTTS::SetEventHandler>(0x64, u"SetEventHandler", {VT_I4, VT_INT}),
    M::method<&RVTTS::SetNotifyMessage>(0x65, u"SetNotifyMessage", {VT_BOOL}),
    M::method<&RVTTS::SendCustMsg>(0x69, u"SendCustMsg", {VT_INT, VT_INT, VT_I4}),
    M::method<&RVTTS::PackCustMsg>(0x74, u"PackCustMsg", {VT_INT, VT_BSTR, VT_BSTR}),
    M::method<&RVTTS::SetENRoleID>(0x78, u"SetENRoleID"),
};
// clang-format on

}  // namespace

// Exposes the table above, which gives each method its dispatch ID, name and, for most entries,
// parameter types.
std::span<const kv::com::DispMember> RVTTS::dispatchMembers() { return kMembers; }
