// Small Automation objects that SpVoice and SpFileStream hand out: a format
// object tied to the stream or audio object it describes, voice tokens and
// their collection, and a snapshot of a voice's status.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/com/dispatch_table.h"
#include "platform/sapi/automation_ids.h"
#include "platform/sapi/voice_interfaces.h"

namespace kv::sapi {

// What a format object changes: the stream-format number of its owner.
class FormatOwner {
 public:
  virtual INT formatType() = 0;
  // 4..39; SPERR_UNSUPPORTED_FORMAT for a compressed format (40..69),
  // E_INVALIDARG for any other number.
  virtual HRESULT setFormatType(INT type) = 0;

 protected:
  ~FormatOwner() = default;
};

// The check of setFormatType, shared by the owners.
HRESULT checkStreamFormatNumber(INT type);

// The format of a stream or audio object; it keeps its owner alive.
class KV_COM_HIDDEN AudioFormatObject final
    : public kv::com::ComObject<AudioFormatObject, kv::com::DispatchImpl<AudioFormatObject, ISpeechAudioFormat>> {
 public:
  AudioFormatObject(IUnknown* keep, FormatOwner* owner) : keep_(keep), owner_(owner) {}
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT getType(LONG* type);
  HRESULT putType(LONG type);

 private:
  kv::com::ComPtr<IUnknown> keep_;
  FormatOwner* owner_;
};

// Gives the token inside a token object (how Voice = token finds it).
class IObjectTokenHolder : public IUnknown {
 public:
  static constexpr IID iid = kv::com::guid("{7196C046-0BCC-4078-BAE8-C88796EC9052}");
  virtual HRESULT STDMETHODCALLTYPE GetToken(ISpObjectToken** token) = 0;

 protected:
  ~IObjectTokenHolder() = default;
};

class KV_COM_HIDDEN TokenObject final
    : public kv::com::ComObject<TokenObject, kv::com::DispatchImpl<TokenObject, ISpeechObjectToken>,
                                IObjectTokenHolder> {
 public:
  explicit TokenObject(ISpObjectToken* token) : token_(token) {}
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE GetToken(ISpObjectToken** token) override;

  HRESULT getId(BSTR* id);
  HRESULT getDescription(LONG locale, BSTR* description);
  // The value of the token's "Attributes" key; SPERR_NOT_FOUND when missing.
  HRESULT getAttribute(BSTR name, BSTR* value);

 private:
  kv::com::ComPtr<ISpObjectToken> token_;
};

// A token object for `token` as IDispatch (a new reference in `out`).
HRESULT makeTokenObject(ISpObjectToken* token, IDispatch** out);
// The token inside an object from makeTokenObject; E_INVALIDARG otherwise.
HRESULT tokenFromObject(IUnknown* object, kv::com::ComPtr<ISpObjectToken>& out);

class KV_COM_HIDDEN TokenCollection final
    : public kv::com::ComObject<TokenCollection, kv::com::DispatchImpl<TokenCollection, ISpeechObjectTokens>> {
 public:
  explicit TokenCollection(std::vector<kv::com::ComPtr<ISpObjectToken>> tokens) : tokens_(std::move(tokens)) {}
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT getCount(LONG* count);
  // From 0; E_INVALIDARG outside.
  HRESULT item(LONG index, IDispatch** token);

 private:
  std::vector<kv::com::ComPtr<ISpObjectToken>> tokens_;
};

class KV_COM_HIDDEN VoiceStatusObject final
    : public kv::com::ComObject<VoiceStatusObject, kv::com::DispatchImpl<VoiceStatusObject, IDispatch>> {
 public:
  VoiceStatusObject(const SPVOICESTATUS& status, std::u16string bookmark)
      : s_(status), bookmark_(std::move(bookmark)) {}
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT currentStream(LONG* v) { return set(v, s_.ulCurrentStream); }
  HRESULT lastQueued(LONG* v) { return set(v, s_.ulLastStreamQueued); }
  HRESULT lastResult(LONG* v) { return set(v, s_.hrLastResult); }
  HRESULT runningState(LONG* v) { return set(v, s_.dwRunningState); }
  HRESULT wordPosition(LONG* v) { return set(v, s_.ulInputWordPos); }
  HRESULT wordLength(LONG* v) { return set(v, s_.ulInputWordLen); }
  HRESULT sentencePosition(LONG* v) { return set(v, s_.ulInputSentPos); }
  HRESULT sentenceLength(LONG* v) { return set(v, s_.ulInputSentLen); }
  HRESULT lastBookmark(BSTR* v);
  HRESULT lastBookmarkId(LONG* v) { return set(v, s_.lBookmarkId); }
  HRESULT phonemeId(SHORT* v);
  HRESULT visemeId(SHORT* v);

 private:
  template <class T>
  static HRESULT set(LONG* out, T value) {
    if (!out) return E_POINTER;
    *out = static_cast<LONG>(value);
    return S_OK;
  }
  SPVOICESTATUS s_;
  std::u16string bookmark_;
};

}  // namespace kv::sapi
