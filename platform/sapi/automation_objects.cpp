/*
 * Implements the Automation members of the small objects that SpVoice and SpFileStream hand out.
 * Each class gives a static table of DispMember entries that binds a DISPID and a name to a
 * getter, setter or method, for its dispatch base to serve. Format objects forward Type to their
 * FormatOwner. Token objects wrap an ISpObjectToken and turn its task-memory strings into BSTRs. A
 * collection makes a new token object on each Item call, and the status object answers from the
 * copy of SPVOICESTATUS it was built with.
 */
#include "platform/sapi/automation_objects.h"

#include "platform/com/bstr.h"
#include "platform/com/task_mem.h"

namespace kv::sapi {

using kv::com::Bstr;
using kv::com::ComPtr;

// Splits numbers three ways: 22 gives S_OK; 50, past the last plain format but below
// SPSF_NUM_FORMATS, gives SPERR_UNSUPPORTED_FORMAT; 3 or -1 gives E_INVALIDARG.
HRESULT checkStreamFormatNumber(INT type) {
  if (type >= SPSF_8kHz8BitMono && type <= SPSF_48kHz16BitStereo) return S_OK;
  if (type > SPSF_48kHz16BitStereo && type < SPSF_NUM_FORMATS) return SPERR_UNSUPPORTED_FORMAT;
  return E_INVALIDARG;
}

// ---- Format objects

std::span<const kv::com::DispMember> AudioFormatObject::dispatchMembers() {
  using M = kv::com::DispatchMembers<AudioFormatObject>;
  // Get and put share dispid::kType, and the entry kind tells a property read from a write. The
  // table is static, so the returned span stays valid.
  static constexpr kv::com::DispMember members[] = {
      M::get<&AudioFormatObject::getType>(dispid::kType, u"Type"),
      M::put<&AudioFormatObject::putType>(dispid::kType, u"Type"),
  };
  return members;
}

// Reads through owner_, so the value is the owner's current format rather than one taken when this
// object was made.
HRESULT AudioFormatObject::getType(LONG* type) {
  if (!type) return E_POINTER;
  *type = owner_->formatType();
  return S_OK;
}

// The owner's setFormatType does the range check, and its HRESULT is returned unchanged.
HRESULT AudioFormatObject::putType(LONG type) { return owner_->setFormatType(type); }

// ---- Tokens

std::span<const kv::com::DispMember> TokenObject::dispatchMembers() {
  using M = kv::com::DispatchMembers<TokenObject>;
  static constexpr kv::com::DispMember members[] = {
      M::get<&TokenObject::getId>(dispid::kId, u"Id"),
      M::method<&TokenObject::getDescription>(dispid::kGetDescription, u"GetDescription"),
      M::method<&TokenObject::getAttribute>(dispid::kGetAttribute, u"GetAttribute"),
  };
  return members;
}

// Copies the wrapped token into the caller's pointer; tokenFromObject reaches it this way through
// IObjectTokenHolder.
HRESULT TokenObject::GetToken(ISpObjectToken** token) { return token_.copyTo(token); }

namespace {

// A task-memory string handed on as a BSTR.
HRESULT toBstr(HRESULT hr, LPWSTR text, BSTR* out) {
  // Owns text whatever hr is, so the task memory is freed on every path. On failure *out is not
  // written and hr comes back as it came in; a null text with success gives an empty BSTR.
  const kv::com::TaskMemPtr<WCHAR> owned(text);
  if (SUCCEEDED(hr)) {
    *out = SysAllocString(text ? text : u"");
    if (!*out) hr = E_OUTOFMEMORY;
  }
  return hr;
}

}  // namespace

HRESULT TokenObject::getId(BSTR* id) {
  if (!id) return E_POINTER;
  LPWSTR text = nullptr;
  HRESULT hr = token_->GetId(&text);
  return toBstr(hr, text, id);
}

HRESULT TokenObject::getDescription(LONG locale, BSTR* description) {
  if (!description) return E_POINTER;
  LPWSTR text = nullptr;
  // Only the low 16 bits of the locale become the LANGID: 0x10409 gives 0x0409.
  HRESULT hr = token_->GetDescription(static_cast<LANGID>(locale & 0xFFFF), &text);
  return toBstr(hr, text, description);
}

HRESULT TokenObject::getAttribute(BSTR name, BSTR* value) {
  if (!value) return E_POINTER;
  ComPtr<ISpDataKey> attributes;
  // Attributes are values under the token's Attributes sub-key; a failure to open that key is
  // returned before name is looked at.
  HRESULT hr = token_->OpenKey(u"Attributes", attributes.put());
  if (FAILED(hr)) return hr;
  Bstr wanted(kv::com::bstrView(name));
  LPWSTR text = nullptr;
  // A null BSTR name is looked up as an empty string.
  hr = attributes->GetStringValue(wanted.get() ? wanted.get() : u"", &text);
  return toBstr(hr, text, value);
}

HRESULT makeTokenObject(ISpObjectToken* token, IDispatch** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // A null token is not an error: the caller gets S_OK and a null pointer, which Automation sees
  // as Nothing.
  if (!token) return S_OK;
  TokenObject* made = nullptr;
  HRESULT hr = TokenObject::createObject(&made, token);
  if (FAILED(hr)) return hr;
  *out = static_cast<ISpeechObjectToken*>(made);
  return S_OK;
}

HRESULT tokenFromObject(IUnknown* object, ComPtr<ISpObjectToken>& out) {
  out = nullptr;
  if (!object) return E_INVALIDARG;
  ComPtr<IObjectTokenHolder> holder;
  // An object without IObjectTokenHolder is refused with E_INVALIDARG rather than with the
  // QueryInterface error.
  if (FAILED(object->QueryInterface(IObjectTokenHolder::iid, holder.putVoid()))) return E_INVALIDARG;
  return holder->GetToken(out.put());
}

std::span<const kv::com::DispMember> TokenCollection::dispatchMembers() {
  using M = kv::com::DispatchMembers<TokenCollection>;
  static constexpr kv::com::DispMember members[] = {
      M::get<&TokenCollection::getCount>(dispid::kCount, u"Count"),
      M::method<&TokenCollection::item>(dispid::kItem, u"Item"),
  };
  return members;
}

HRESULT TokenCollection::getCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(tokens_.size());
  return S_OK;
}

HRESULT TokenCollection::item(LONG index, IDispatch** token) {
  if (!token) return E_POINTER;
  *token = nullptr;
  // Negative indexes are tested first, so the size_t cast never wraps: with three tokens 2 is the
  // last valid index, and 3 or -1 fail.
  if (index < 0 || static_cast<size_t>(index) >= tokens_.size()) return E_INVALIDARG;
  // Each call makes a new token object, so two Item(0) calls give two distinct objects around the
  // same token.
  return makeTokenObject(tokens_[static_cast<size_t>(index)].get(), token);
}

// ---- Status

std::span<const kv::com::DispMember> VoiceStatusObject::dispatchMembers() {
  using M = kv::com::DispatchMembers<VoiceStatusObject>;
  using S = VoiceStatusObject;
  static constexpr kv::com::DispMember members[] = {
      M::get<&S::currentStream>(dispid::kCurrentStreamNumber, u"CurrentStreamNumber"),
      M::get<&S::lastQueued>(dispid::kLastStreamNumberQueued, u"LastStreamNumberQueued"),
      M::get<&S::lastResult>(dispid::kLastHResult, u"LastHResult"),
      M::get<&S::runningState>(dispid::kRunningState, u"RunningState"),
      M::get<&S::wordPosition>(dispid::kInputWordPosition, u"InputWordPosition"),
      M::get<&S::wordLength>(dispid::kInputWordLength, u"InputWordLength"),
      M::get<&S::sentencePosition>(dispid::kInputSentencePosition, u"InputSentencePosition"),
      M::get<&S::sentenceLength>(dispid::kInputSentenceLength, u"InputSentenceLength"),
      M::get<&S::lastBookmark>(dispid::kLastBookmark, u"LastBookmark"),
      M::get<&S::lastBookmarkId>(dispid::kLastBookmarkId, u"LastBookmarkId"),
      M::get<&S::phonemeId>(dispid::kPhonemeId, u"PhonemeId"),
      M::get<&S::visemeId>(dispid::kVisemeId, u"VisemeId"),
  };
  return members;
}

HRESULT VoiceStatusObject::lastBookmark(BSTR* v) {
  if (!v) return E_POINTER;
  *v = Bstr(bookmark_).detach();
  return *v ? S_OK : E_OUTOFMEMORY;
}

HRESULT VoiceStatusObject::phonemeId(SHORT* v) {
  if (!v) return E_POINTER;
  *v = static_cast<SHORT>(s_.PhonemeId);
  return S_OK;
}

HRESULT VoiceStatusObject::visemeId(SHORT* v) {
  if (!v) return E_POINTER;
  *v = static_cast<SHORT>(s_.VisemeId);
  return S_OK;
}

}  // namespace kv::sapi
