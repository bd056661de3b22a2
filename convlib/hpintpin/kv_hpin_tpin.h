// KVHPinTPin (ProgID KVConvLib.KVHPinTPin.1): romanization: Hanyu and Tongyong pinyin, MPS II,
// Wade-Giles and Yale, one CRomanizer per handle.
#pragma once

#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "convlib/hpintpin/romanizer.h"
#include "platform/com/connection_point.h"

// The early-bound interface of the romanization class; each method takes the handle first and
// works on the CRomanizer kept for that handle.
class IKVHPinTPin : public IKVHandleMethods {
 public:
  static constexpr IID iid = IID_IKVHPinTPin;
  virtual HRESULT STDMETHODCALLTYPE LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCmpIDToHPin(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCmpIDToTPin(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToHPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToTPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToTWin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToWJay(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToYLun(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsValidKey(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL* Succ) = 0;

 protected:
  // Protected and non-virtual, so callers cannot delete an object through this interface pointer.
  ~IKVHPinTPin() = default;
};

// Combines the COM object base, the handle table of CRomanizer engines and a connection point
// container; being final, nothing derives from it.
class KV_COM_HIDDEN KVHPinTPin final
    : public kv::com::ComObject<KVHPinTPin, convlib::CHandleClass<KVHPinTPin, IKVHPinTPin, CRomanizer>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  static constexpr std::u16string_view kVersionText = u"1.00";

  // Registers the events connection point so that clients can find it through the container.
  KVHPinTPin() { addConnectionPoint(events_); }
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE LoadTBL(LONG Handle, BSTR BstrTblFName, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE SetCmpIDToHPin(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE SetCmpIDToTPin(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE ToHPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToTPin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToTWin(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToWJay(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE ToYLun(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, BSTR* BstrKeyOut) override;
  HRESULT STDMETHODCALLTYPE IsValidKey(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL* Succ) override;

 private:
  // Takes the To* arguments plus a target field index, the same form that CRomanizer::Convert
  // takes.
  HRESULT Convert(LONG Handle, BSTR BstrKeyIn, VARIANT_BOOL WithTone, int target, BSTR* BstrKeyOut);

  // Built from identity() before the constructor body runs, so it is complete when the constructor
  // registers it.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVHPinTPinEvents};
};
