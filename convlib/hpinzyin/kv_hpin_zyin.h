// KVHPinZYin (ProgID KVConvLib.KVHPinZYin.1): Hanyu pinyin <-> Zhuyin
// conversion, Zhuyin keyboard keys, validity tests and syllable codes, one
// CPinyinZhuyin engine per handle. The dictionary editor calls it late bound
// by DISPID, so the DISPIDs are fixed.
#pragma once

#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "convlib/hpinzyin/pinyin_zhuyin.h"
#include "platform/com/connection_point.h"

// The early-bound interface of the pinyin-Zhuyin class; every method takes the handle first and
// works on that handle's CPinyinZhuyin engine, whose pairs are loaded when the engine is made.
class IKVHPinZYin : public IKVHandleMethods {
 public:
  static constexpr IID iid = IID_IKVHPinZYin;
  // Blank-separated pinyin to Zhuyin through CPinyinZhuyin::ToZhuYin: an unknown syllable becomes
  // empty text and blanks are copied.
  virtual HRESULT STDMETHODCALLTYPE ToZhuYin(LONG Handle, BSTR BstrHanPin, BSTR* BstrZhuYin) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToHanPin(LONG Handle, BSTR BstrZhuYin, BSTR* BstrHanPin) = 0;
  // EncodeByZhuYin and EncodeByHanPin give one syllable's ASCII code; Decode reads such a code
  // back to Zhuyin with its tone mark.
  virtual HRESULT STDMETHODCALLTYPE EncodeByZhuYin(LONG Handle, BSTR BstrZhuYin, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE EncodeByHanPin(LONG Handle, BSTR BstrHanPin, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE Decode(LONG Handle, BSTR BstrEncode, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidHPinKey(LONG Handle, BSTR BstrHPinKey, VARIANT_BOOL* Succ) = 0;
  // The implementation gives VARIANT_TRUE for any open handle without reading the key.
  virtual HRESULT STDMETHODCALLTYPE IsValidZYinKey(LONG Handle, BSTR BstrZYinKey, VARIANT_BOOL* Succ) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) = 0;
  // Both keyboard mappings need an open handle but do not use its engine.
  virtual HRESULT STDMETHODCALLTYPE ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) = 0;

 protected:
  // Protected and non-virtual, so callers cannot delete an object through this interface pointer.
  ~IKVHPinZYin() = default;
};

// Combines the COM object base, the handle table of CPinyinZhuyin engines and a connection point
// container.
class KV_COM_HIDDEN KVHPinZYin final
    : public kv::com::ComObject<KVHPinZYin, convlib::CHandleClass<KVHPinZYin, IKVHPinZYin, CPinyinZhuyin>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  static constexpr std::u16string_view kVersionText = u"1.01";

  KVHPinZYin() { addConnectionPoint(events_); }
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE ToZhuYin(LONG Handle, BSTR BstrHanPin, BSTR* BstrZhuYin) override;
  HRESULT STDMETHODCALLTYPE ToHanPin(LONG Handle, BSTR BstrZhuYin, BSTR* BstrHanPin) override;
  HRESULT STDMETHODCALLTYPE EncodeByZhuYin(LONG Handle, BSTR BstrZhuYin, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE EncodeByHanPin(LONG Handle, BSTR BstrHanPin, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE Decode(LONG Handle, BSTR BstrEncode, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE IsValidHPinKey(LONG Handle, BSTR BstrHPinKey, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE IsValidZYinKey(LONG Handle, BSTR BstrZYinKey, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) override;

 private:
  // Built from identity() before the constructor body runs, so it is complete when the constructor
  // registers it.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVHPinZYinEvents};
};
