// KVBig5GB (ProgID KVConvLib.KVBig5GB.1) and KVCodePg (ProgID KVConvLib.KVCodePg.1): Big5/GBK
// conversion and symbol tests, one CBig5GBConverter per handle; tests of Chinese codes and words
// (no handles).
#pragma once

#include "convlib/big5gb/big5_gb_converter.h"
#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "platform/com/connection_point.h"

// The dual interface of KVBig5GB. Its vtable holds the six methods inherited from IKVHandleMethods
// first, then these nine in declaration order, so reordering them changes the layout that clients
// call through.
class IKVBig5GB : public IKVHandleMethods {
 public:
  // Binds this interface type to IID_IKVBig5GB.
  static constexpr IID iid = IID_IKVBig5GB;
  // Each test takes a handle and a code and writes VARIANT_TRUE or VARIANT_FALSE to RetVal.
  virtual HRESULT STDMETHODCALLTYPE IsFullSymbolGBK2(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsFullSymbolBig5(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsFullSymbolUnicode(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsBreakSymbolGBK2(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsBreakSymbolBig5(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsBreakSymbolUnicode(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) = 0;
  // The conversions return a new BSTR, which the caller frees by COM convention.
  virtual HRESULT STDMETHODCALLTYPE ToGBK2(LONG Handle, BSTR BstrBig5, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE ToBig5(LONG Handle, BSTR BstrGBK2, BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadUserDefined(LONG Handle, BSTR BstrFName) = 0;

 protected:
  // A protected destructor stops code from deleting through an interface pointer; the object's
  // lifetime is left to reference counting.
  ~IKVBig5GB() = default;
};

// Combines the handle frame over CBig5GBConverter, which supplies Lookup and the handle methods,
// with a connection-point container.
class KV_COM_HIDDEN KVBig5GB final
    : public kv::com::ComObject<KVBig5GB, convlib::CHandleClass<KVBig5GB, IKVBig5GB, CBig5GBConverter>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  // The inherited GetVersion reads this through Derived::kVersionText.
  static constexpr std::u16string_view kVersionText = u"1.00";

  // events_ is already built when the constructor body runs, because members are initialized
  // before the body.
  KVBig5GB() { addConnectionPoint(events_); }
  // Defined in the .cpp, where it returns the 15-entry table.
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE IsFullSymbolGBK2(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE IsFullSymbolBig5(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE IsFullSymbolUnicode(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE IsBreakSymbolGBK2(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE IsBreakSymbolBig5(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE IsBreakSymbolUnicode(LONG Handle, LONG Unicode, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE ToGBK2(LONG Handle, BSTR BstrBig5, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE ToBig5(LONG Handle, BSTR BstrGBK2, BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE LoadUserDefined(LONG Handle, BSTR BstrFName) override;

 private:
  // The outgoing event source, tied to this object's identity() and to DIID__IKVBig5GBEvents.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVBig5GBEvents};
};

// This interface derives straight from IDispatch, so it has no handle methods and GetVersion takes
// its first own slot.
class IKVCodePg : public IDispatch {
 public:
  static constexpr IID iid = IID_IKVCodePg;
  virtual HRESULT STDMETHODCALLTYPE GetVersion(BSTR* BstrOut) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsChineseCode(LONG ChiCode, LONG ChiBase, VARIANT_BOOL* RetVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsChineseWord(BSTR ChiWord, LONG ChiBase, VARIANT_BOOL* RetVal) = 0;

 protected:
  ~IKVCodePg() = default;
};

// Built on DispatchImpl directly rather than on CHandleClass, so this class has no handle table
// and no Lookup.
class KV_COM_HIDDEN KVCodePg final : public kv::com::ComObject<KVCodePg, kv::com::DispatchImpl<KVCodePg, IKVCodePg>,
                                                               kv::com::ConnectionPointContainerImpl> {
 public:
  // Returned by KVCodePg::GetVersion in the .cpp.
  static constexpr std::u16string_view kVersionText = u"1.00";

  KVCodePg() { addConnectionPoint(events_); }
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE GetVersion(BSTR* BstrOut) override;
  HRESULT STDMETHODCALLTYPE IsChineseCode(LONG ChiCode, LONG ChiBase, VARIANT_BOOL* RetVal) override;
  HRESULT STDMETHODCALLTYPE IsChineseWord(BSTR ChiWord, LONG ChiBase, VARIANT_BOOL* RetVal) override;

 private:
  // Event source under DIID__IKVCodePgEvents, registered by the constructor.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVCodePgEvents};
};
