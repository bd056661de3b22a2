// KVWordZYin (ProgID KVConvLib.KVWordZYin.1): the Zhuyin of a word's
// characters from a word-to-Zhuyin table (B2P.TBL), and KVZYinWord
// (KVConvLib.KVZYinWord.1): the candidate characters of Zhuyin syllables from
// a Zhuyin-to-word table. One engine per handle; both also test Zhuyin
// syllables and map keyboard keys.
#pragma once

#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "convlib/wordzyin/word_to_zhuyin.h"
#include "platform/com/connection_point.h"

// The vtable interface of KVWordZYin. The first parameter of every method is a handle that selects
// one CWordToZhuyin engine.
class IKVWordZYin : public IKVHandleMethods {
 public:
  // The IID this interface answers to; it comes from class_ids.h.
  static constexpr IID iid = IID_IKVWordZYin;
  virtual HRESULT STDMETHODCALLTYPE LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) = 0;
  // BstrZhuYin receives the readings of every character of BstrVoca that has a record, joined by
  // single blanks.
  virtual HRESULT STDMETHODCALLTYPE ToZhuYin(LONG Handle, BSTR BstrVoca, LONG Pos, LONG Count, BSTR* BstrZhuYin) = 0;
  // Index is a record number of the loaded table; Pos and Count select readings as in ToZhuYin.
  virtual HRESULT STDMETHODCALLTYPE ToZhuYinByIndex(LONG Handle, LONG Index, LONG Pos, LONG Count,
                                                    BSTR* BstrZhuYin) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidZYinKey(LONG Handle, BSTR BstrZYinKey, VARIANT_BOOL* Succ) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) = 0;
  virtual HRESULT STDMETHODCALLTYPE ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) = 0;
  // Count receives 0 when there is no record.
  virtual HRESULT STDMETHODCALLTYPE GetPoYinCount(LONG Handle, BSTR BstrVoca, LONG Index, LONG* Count) = 0;

 protected:
  // The destructor is protected and non-virtual, so no code can delete an object through this
  // interface.
  ~IKVWordZYin() = default;
};

// The vtable interface of KVZYinWord; its handles select CZhuyinToWord engines.
class IKVZYinWord : public IKVHandleMethods {
 public:
  static constexpr IID iid = IID_IKVZYinWord;
  virtual HRESULT STDMETHODCALLTYPE LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) = 0;
  // Syllables without a record add nothing to BstrVoca.
  virtual HRESULT STDMETHODCALLTYPE ToVoca(LONG Handle, BSTR BstrZhuYin, LONG Pos, LONG Count, BSTR* BstrVoca) = 0;
  // Count -1 returns the whole candidate field, whatever Pos is. Any other negative Count, or a
  // Pos at or past the field's end, returns empty text.
  virtual HRESULT STDMETHODCALLTYPE ToVocaByIndex(LONG Handle, LONG Index, LONG Pos, LONG Count, BSTR* BstrVoca) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidZYinKey(LONG Handle, BSTR BstrZYinKey, VARIANT_BOOL* Succ) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) = 0;
  virtual HRESULT STDMETHODCALLTYPE ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCandidateCount(LONG Handle, BSTR BstrZhuYin, LONG Index, LONG* Count) = 0;

 protected:
  ~IKVZYinWord() = default;
};

// CHandleClass keeps one CWordToZhuyin per handle; ConnectionPointContainerImpl adds the event
// connection point registered in the constructor.
class KV_COM_HIDDEN KVWordZYin final
    : public kv::com::ComObject<KVWordZYin, convlib::CHandleClass<KVWordZYin, IKVWordZYin, CWordToZhuyin>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  // The version text the handle-class members report.
  static constexpr std::u16string_view kVersionText = u"1.00";

  // The connection point is registered once, at construction, before any client can ask the
  // container for it.
  KVWordZYin() { addConnectionPoint(events_); }
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE ToZhuYin(LONG Handle, BSTR BstrVoca, LONG Pos, LONG Count, BSTR* BstrZhuYin) override;
  HRESULT STDMETHODCALLTYPE ToZhuYinByIndex(LONG Handle, LONG Index, LONG Pos, LONG Count, BSTR* BstrZhuYin) override;
  HRESULT STDMETHODCALLTYPE IsValidZYinKey(LONG Handle, BSTR BstrZYinKey, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE GetPoYinCount(LONG Handle, BSTR BstrVoca, LONG Index, LONG* Count) override;

 private:
  // Built in the member initializer, so identity() and the events IID are bound before the
  // constructor body calls addConnectionPoint.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVWordZYinEvents};
};

class KV_COM_HIDDEN KVZYinWord final
    : public kv::com::ComObject<KVZYinWord, convlib::CHandleClass<KVZYinWord, IKVZYinWord, CZhuyinToWord>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  static constexpr std::u16string_view kVersionText = u"1.00";

  // Same construction as KVWordZYin, with the Zhuyin-to-word events IID.
  KVZYinWord() { addConnectionPoint(events_); }
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE ToVoca(LONG Handle, BSTR BstrZhuYin, LONG Pos, LONG Count, BSTR* BstrVoca) override;
  HRESULT STDMETHODCALLTYPE ToVocaByIndex(LONG Handle, LONG Index, LONG Pos, LONG Count, BSTR* BstrVoca) override;
  HRESULT STDMETHODCALLTYPE IsValidZYinKey(LONG Handle, BSTR BstrZYinKey, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE IsValidZYinSymb(LONG Handle, BSTR BstrZYinSymb, VARIANT_BOOL* Succ) override;
  HRESULT STDMETHODCALLTYPE ZhuYinSymbToKey(LONG Handle, BSTR BstrZhuYinSymb, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE ZhuYinKeyToSymb(LONG Handle, BSTR BstrZhuYinKey, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE GetCandidateCount(LONG Handle, BSTR BstrZhuYin, LONG Index, LONG* Count) override;

 private:
  kv::com::ConnectionPoint events_{identity(), DIID__IKVZYinWordEvents};
};
