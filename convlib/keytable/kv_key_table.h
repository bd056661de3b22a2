// KVKeyTable (ProgID KVConvLib.KVKeyTable.1): a key–value table per handle
// for COM clients. A client fills a handle's table with (key, value) texts,
// sorts it, drops duplicates and looks keys up by halving search.
#pragma once

#include "convlib/frame/class_ids.h"
#include "convlib/frame/handle_class.h"
#include "convlib/keytable/key_value_table.h"
#include "platform/com/connection_point.h"

// The key table's COM interface: every method takes the client's handle first, and those without
// an out parameter answer S_FALSE for a handle the class does not hold.
class IKVKeyTable : public IKVHandleMethods {
 public:
  static constexpr IID iid = IID_IKVKeyTable;
  // MaxTotal is clamped to 0..kMaxRecords and MaxOffset to 0..kMaxPoolUnits before the store is
  // allocated.
  virtual HRESULT STDMETHODCALLTYPE AllocReset(LONG Handle, LONG MaxTotal, LONG MaxOffset) = 0;
  virtual HRESULT STDMETHODCALLTYPE Clear(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCount(LONG Handle, LONG* Count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Append(LONG Handle, BSTR BstrKey, BSTR BstrVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE Update(LONG Handle, LONG Index, BSTR BstrKey, BSTR BstrVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIndex(LONG Handle, BSTR BstrKey, LONG* Index) = 0;
  virtual HRESULT STDMETHODCALLTYPE Sort(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE SortAndUnique(LONG Handle) = 0;
  // Only VARIANT_TRUE has an effect; false leaves the current mode.
  virtual HRESULT STDMETHODCALLTYPE SortByLength(LONG Handle, VARIANT_BOOL Enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetKey(LONG Handle, LONG Index, BSTR* BstrKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVal(LONG Handle, LONG Index, BSTR* BstrVal) = 0;
  virtual HRESULT STDMETHODCALLTYPE Remove(LONG Handle, LONG Index) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveKey(LONG Handle, BSTR BstrKey) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLastErrCode(LONG Handle, SHORT* ErrCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE ShowLastErrCode(LONG Handle, SHORT ErrCode) = 0;

 protected:
  // Protected and non-virtual: the interface's own pointer cannot be used to delete the object.
  ~IKVKeyTable() = default;
};

// Combines the COM object base, the handle class that maps each handle to its CKeyValueTable, and
// a connection point container for events.
class KV_COM_HIDDEN KVKeyTable final
    : public kv::com::ComObject<KVKeyTable, convlib::CHandleClass<KVKeyTable, IKVKeyTable, CKeyValueTable>,
                                kv::com::ConnectionPointContainerImpl> {
 public:
  static constexpr std::u16string_view kVersionText = u"1.00";

  // events_ is built before this body runs, since members are initialized first, so it can be
  // registered here.
  KVKeyTable() { addConnectionPoint(events_); }
  // Ids and names of the dispatch members, defined in the .cpp.
  static std::span<const kv::com::DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE AllocReset(LONG Handle, LONG MaxTotal, LONG MaxOffset) override;
  HRESULT STDMETHODCALLTYPE Clear(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE GetCount(LONG Handle, LONG* Count) override;
  HRESULT STDMETHODCALLTYPE Append(LONG Handle, BSTR BstrKey, BSTR BstrVal) override;
  HRESULT STDMETHODCALLTYPE Update(LONG Handle, LONG Index, BSTR BstrKey, BSTR BstrVal) override;
  HRESULT STDMETHODCALLTYPE GetIndex(LONG Handle, BSTR BstrKey, LONG* Index) override;
  HRESULT STDMETHODCALLTYPE Sort(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE SortAndUnique(LONG Handle) override;
  HRESULT STDMETHODCALLTYPE SortByLength(LONG Handle, VARIANT_BOOL Enabled) override;
  HRESULT STDMETHODCALLTYPE GetKey(LONG Handle, LONG Index, BSTR* BstrKey) override;
  HRESULT STDMETHODCALLTYPE GetVal(LONG Handle, LONG Index, BSTR* BstrVal) override;
  HRESULT STDMETHODCALLTYPE Remove(LONG Handle, LONG Index) override;
  HRESULT STDMETHODCALLTYPE RemoveKey(LONG Handle, BSTR BstrKey) override;
  HRESULT STDMETHODCALLTYPE GetLastErrCode(LONG Handle, SHORT* ErrCode) override;
  HRESULT STDMETHODCALLTYPE ShowLastErrCode(LONG Handle, SHORT ErrCode) override;

 private:
  // The event source for DIID__IKVKeyTableEvents, tied to this object's identity.
  kv::com::ConnectionPoint events_{identity(), DIID__IKVKeyTableEvents};
};
