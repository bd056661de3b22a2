// The global interface table: a process-wide place where an interface pointer
// is kept under a cookie so that another thread can fetch it. Everything here
// is in-process, so fetching gives the registered pointer itself, with a new
// reference. Made with CoCreateInstance(CLSID_StdGlobalInterfaceTable).
#pragma once

#include "platform/com/unknown.h"

class IGlobalInterfaceTable : public IUnknown {
 public:
  static constexpr IID iid = IID_IGlobalInterfaceTable;

  // Keeps the `riid` interface of `unknown` (a reference) under a new cookie.
  virtual HRESULT STDMETHODCALLTYPE RegisterInterfaceInGlobal(IUnknown* unknown, REFIID riid, DWORD* cookie) = 0;
  // Drops the entry and its reference; E_INVALIDARG for an unknown cookie.
  virtual HRESULT STDMETHODCALLTYPE RevokeInterfaceFromGlobal(DWORD cookie) = 0;
  // A new reference to the kept interface (or another of its object's, by QueryInterface).
  virtual HRESULT STDMETHODCALLTYPE GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** object) = 0;

 protected:
  ~IGlobalInterfaceTable() = default;
};

namespace kv::com {

// The class object of CLSID_StdGlobalInterfaceTable (used by CoGetClassObject).
HRESULT globalInterfaceTableFactory(REFIID iid, void** object);

}  // namespace kv::com
