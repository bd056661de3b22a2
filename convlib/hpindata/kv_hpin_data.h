// KVHPinData (ProgID KVConvLib.KVHPinData.1): pinyin data tables: Hanyu, Tongyong and the other
// romanizations, fake tones and Zhuyin, one CPinyinDataTable (a 1.0 and a 2.1 engine) per
// handle.
#pragma once

#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "convlib/hpindata/pinyin_data.h"
#include "platform/com/connection_point.h"

// The vtable interface that clients call. Its methods follow those of IKVHandleMethods in the
// vtable, so the order of declarations here is the binary layout that compiled clients depend on.
class IKVHPinData : public IKVHandleMethods {
 public:
  static constexpr IID iid = IID_IKVHPinData;
  // Loads a table file into the handle's engine; RetVal gets the engine's 1 or 0.
  virtual HRESULT STDMETHODCALLTYPE LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) = 0;
  // The four SetCmpIDTo methods choose the field that later conversions look words up in, and each
  // one sorts the table again by that field.
  virtual HRESULT STDMETHODCALLTYPE SetCmpIDToHPin(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCmpIDToTPin(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCmpIDToZYin(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCmpIDToHFak(LONG Handle) = 0;
  // Enabled is passed to the engine unchanged.
  virtual HRESULT STDMETHODCALLTYPE SetCheckSpace(LONG Handle, VARIANT_BOOL Enabled) = 0;
  // For a 2.1 table, the rule picks the Hanyu column used for Hanyu searches and output:
  // HPinRule_LYU picks field 1, HPinRule_LU picks field 2, and any other value picks field 0.
  virtual HRESULT STDMETHODCALLTYPE SetHPinRuleID(LONG Handle, LONG RuleID) = 0;
  // Each To method converts BstrKeyIn, read in the current search field, into one romanization.
  // With WithTone each word is one key; without it, the word's tone is stripped and every tone
  // form found is listed.
  virtual HRESULT STDMETHODCALLTYPE ToHPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToTPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToTWin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToWJay(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToYLun(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToHFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToTFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToUFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToZYin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  // Succ is true only for a key whose last character is a digit and whose remaining text is in the
  // engine's built-in pair list.
  virtual HRESULT STDMETHODCALLTYPE IsValidKey(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL* Succ) = 0;

 protected:
  // Protected and non-virtual, so no object can be deleted through this interface; its lifetime
  // follows COM reference counting.
  ~IKVHPinData() = default;
};

// The COM class: ComObject builds the object from CHandleClass, which holds the CPinyinDataTable
// engines behind handles, and from ConnectionPointContainerImpl, which serves the events.
class KV_COM_HIDDEN KVHPinData final
    : public kv::com::ComObject<KVHPinData, convlib::CHandleClass<KVHPinData, IKVHPinData, CPinyinDataTable>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  static constexpr std::u16string_view kVersionText = u"1.03";

  // Registers events_ with the container so that clients can find and connect to the event
  // interface.
  KVHPinData() { addConnectionPoint(events_); }
  // Ids and names for IDispatch calls, built in kv_hpin_data.cpp.
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE SetCmpIDToHPin(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE SetCmpIDToTPin(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE SetCmpIDToZYin(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE SetCmpIDToHFak(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE SetCheckSpace(LONG Handle, VARIANT_BOOL Enabled) override;
  HRESULT STDMETHODCALLTYPE SetHPinRuleID(LONG Handle, LONG RuleID) override;
  HRESULT STDMETHODCALLTYPE ToHPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToTPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToTWin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToWJay(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToYLun(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToHFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToTFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToUFak(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToZYin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE IsValidKey(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL* Succ) override;

 private:
  // Shared body of the nine To methods; target chooses the output field.
  HRESULT Convert(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, CPinyinDataTable::Target target,
                  BSTR* BstrKeyOut);
  // Shared body of the four SetCmpIDTo methods; by chooses the search field and order.
  HRESULT Search(LONG Handle, CPinyinDataTable::SearchBy by);

  // The event source for DIID__IKVHPinDataEvents, made with this object's identity.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVHPinDataEvents};
};
