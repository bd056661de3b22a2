// KVHPinFake (ProgID KVConvLib.KVHPinFake.1): fake-tone pinyin: digit forms, marked vowels and
// fake-tone spellings, one CFakeTonePinyin per handle.
#pragma once

#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "convlib/hpinfake/fake_tone_pinyin.h"
#include "platform/com/connection_point.h"

// Every method takes the handle of the engine it works on as its first argument.
class IKVHPinFake : public IKVHandleMethods {
 public:
  static constexpr IID iid = IID_IKVHPinFake;
  virtual HRESULT STDMETHODCALLTYPE GetLastErrCode(LONG Handle, SHORT* ErrCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowLastErrCode(LONG Handle, SHORT ErrCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadUserDefined(LONG Handle, BSTR BstrFName) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToFakeTone(LONG Handle, BSTR BstrOldTone, VARIANT_BOOL ToTonPin,
                                               BSTR* BstrNewTone) = 0;
  virtual HRESULT STDMETHODCALLTYPE CharToHPinTone(LONG Handle, BSTR BstrOrgText, BSTR* BstrNewTone) = 0;
  virtual HRESULT STDMETHODCALLTYPE FakeLoadTBL(LONG Handle, BSTR BstrFName, VARIANT_BOOL* Succ) = 0;
  virtual HRESULT STDMETHODCALLTYPE FakeHPinIndex(LONG Handle, BSTR BstrHPinKey, LONG* Index) = 0;
  virtual HRESULT STDMETHODCALLTYPE FakeToHPin(LONG Handle, BSTR BstrFakeTone, BSTR* HPinKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE FakeToHPinByWord(LONG Handle, BSTR BstrFakeTone, BSTR* HPinKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidHPinKey(LONG Handle, BSTR BstrHPinKey, VARIANT_BOOL* Succ) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidToneKey(LONG Handle, BSTR BstrToneKey, VARIANT_BOOL* Succ) = 0;

 protected:
  // A protected, non-virtual destructor: objects are never deleted through this interface.
  ~IKVHPinFake() = default;
};

// Combines the handle class, which owns one CFakeTonePinyin per handle, with a connection point
// container for events.
class KV_COM_HIDDEN KVHPinFake final
    : public kv::com::ComObject<KVHPinFake, convlib::CHandleClass<KVHPinFake, IKVHPinFake, CFakeTonePinyin>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  static constexpr std::u16string_view kVersionText = u"1.00";

  // The events point must be registered here for the container to offer it. events_ is already
  // built by its member initializer when this body runs.
  KVHPinFake() { addConnectionPoint(events_); }
  // The table used for late-bound dispatch; it is defined in kv_hpin_fake.cpp.
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE GetLastErrCode(LONG Handle, SHORT* ErrCode) override;
  HRESULT STDMETHODCALLTYPE ShowLastErrCode(LONG Handle, SHORT ErrCode) override;
  HRESULT STDMETHODCALLTYPE LoadUserDefined(LONG Handle, BSTR BstrFName) override;
  HRESULT STDMETHODCALLTYPE ToFakeTone(LONG Handle, BSTR BstrOldTone, VARIANT_BOOL ToTonPin,
                                       BSTR* BstrNewTone) override;
  HRESULT STDMETHODCALLTYPE CharToHPinTone(LONG Handle, BSTR BstrOrgText, BSTR* BstrNewTone) override;
  HRESULT STDMETHODCALLTYPE FakeLoadTBL(LONG Handle, BSTR BstrFName, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE FakeHPinIndex(LONG Handle, BSTR BstrHPinKey, LONG* Index) override;
  HRESULT STDMETHODCALLTYPE FakeToHPin(LONG Handle, BSTR BstrFakeTone, BSTR* HPinKey) override;
  HRESULT STDMETHODCALLTYPE FakeToHPinByWord(LONG Handle, BSTR BstrFakeTone, BSTR* HPinKey) override;
  HRESULT STDMETHODCALLTYPE IsValidHPinKey(LONG Handle, BSTR BstrHPinKey, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE IsValidToneKey(LONG Handle, BSTR BstrToneKey, VARIANT_BOOL* Succ) override;

 private:
  // Bound to this object's identity and the events interface id.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVHPinFakeEvents};
};
