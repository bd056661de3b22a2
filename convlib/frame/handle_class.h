// The frame shared by the conversion library's classes: the six handle
// methods that begin every handle-based interface (DISPIDs 1 to 6), served
// from the class's handle table, and the helpers that give every working
// method the same shape:
//   valid handle   -> the engine's result in the [out, retval] value, S_OK;
//   invalid handle -> a neutral out value (empty text, false, 0), S_FALSE.
// Out values are always written, also for an invalid handle, and nothing
// thrown inside a method leaves it (E_OUTOFMEMORY, or E_FAIL).
#pragma once

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <span>
#include <string_view>

#include "convlib/frame/handle_table.h"
#include "platform/com/bstr.h"
#include "platform/com/com_object.h"
#include "platform/com/dispatch_table.h"

// The methods every handle-based class interface begins with, in slot order.
class IKVHandleMethods : public IDispatch {
 public:
  virtual HRESULT STDMETHODCALLTYPE GetVersion(BSTR* BstrOut) = 0;
  // Mode: a TagMyComHANDLE_MODE; non-zero means BY_HANDLER.
  virtual HRESULT STDMETHODCALLTYPE SetHandleMode(LONG Mode) = 0;
  virtual HRESULT STDMETHODCALLTYPE CreateHdl(LONG* Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE CloseHdl(LONG Handle) = 0;
  virtual HRESULT STDMETHODCALLTYPE AllocHdl(LONG Total, LONG* Count) = 0;
  virtual HRESULT STDMETHODCALLTYPE ReleaseHdl() = 0;

 protected:
  ~IKVHandleMethods() = default;
};

namespace convlib {

// DISPIDs of the handle methods.
namespace handle_dispid {
constexpr DISPID GetVersion = 1;
constexpr DISPID SetHandleMode = 2;
constexpr DISPID CreateHdl = 3;
constexpr DISPID CloseHdl = 4;
constexpr DISPID AllocHdl = 5;
constexpr DISPID ReleaseHdl = 6;
}  // namespace handle_dispid

// Runs a method body; anything it throws becomes an HRESULT.
template <class Body>
HRESULT Shielded(Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

// A BSTR argument as text: null reads as the empty text.
inline std::u16string_view ArgText(BSTR text) { return kv::com::bstrView(text); }
// The same, up to its first U+0000 (as a C string reads it).
inline std::u16string_view ArgCText(BSTR text) {
  std::u16string_view view = kv::com::bstrView(text);
  return view.substr(0, std::min(view.size(), view.find(u'\0')));
}

// Writes a new BSTR into an out value; E_OUTOFMEMORY leaves it null.
inline HRESULT PutText(BSTR* out, std::u16string_view text) {
  *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

// The invalid-handle answer with its neutral out value.
inline HRESULT InvalidText(BSTR* out) {
  HRESULT hr = PutText(out, u"");
  return FAILED(hr) ? hr : S_FALSE;
}
template <class T>
HRESULT InvalidValue(T* out, T neutral = T{}) {
  *out = neutral;
  return S_FALSE;
}

// The answer of a method whose engine is not written yet: its out value
// cleared, E_NOTIMPL.
template <class T>
HRESULT NotImplemented(T* out) {
  if (out) *out = T{};
  return E_NOTIMPL;
}

// The engine of a class whose working methods are not written yet.
struct CNoEngine {};

inline VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// The six handle methods for the class Derived over its engine objects.
// Derived names its version text in kVersionText.
template <class Derived, class Interface, class Engine>
class KV_COM_HIDDEN CHandleClass : public kv::com::DispatchImpl<Derived, Interface> {
 public:
  using EngineType = Engine;

  // The class's table: one per class and process, made on first use and
  // destroyed when the library is unloaded.
  static CHandleTable<Engine>& HandleTable() {
    static CHandleTable<Engine> table;
    return table;
  }

  HRESULT STDMETHODCALLTYPE GetVersion(BSTR* BstrOut) override {
    if (!BstrOut) return E_POINTER;
    return PutText(BstrOut, Derived::kVersionText);
  }
  HRESULT STDMETHODCALLTYPE SetHandleMode(LONG Mode) override {
    HandleTable().SetMode(Mode ? BY_HANDLER : BY_COUNTER);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CreateHdl(LONG* Handle) override {
    if (!Handle) return E_POINTER;
    *Handle = HandleTable().Create();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CloseHdl(LONG Handle) override {
    HandleTable().Close(Handle);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE AllocHdl(LONG Total, LONG* Count) override {
    if (!Count) return E_POINTER;
    *Count = HandleTable().Alloc(Total);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE ReleaseHdl() override {
    HandleTable().ReleaseAll();
    return S_OK;
  }

 protected:
  static Engine* Lookup(LONG handle) { return HandleTable().Lookup(handle); }
};

// The dispatch entries of the six handle methods of class T.
template <class T>
consteval std::array<kv::com::DispMember, 6> HandleMembers() {
  using M = kv::com::DispatchMembers<T>;
  return {
      M::template method<&T::GetVersion>(handle_dispid::GetVersion, u"GetVersion"),
      M::template method<&T::SetHandleMode>(handle_dispid::SetHandleMode, u"SetHandleMode"),
      M::template method<&T::CreateHdl>(handle_dispid::CreateHdl, u"CreateHdl"),
      M::template method<&T::CloseHdl>(handle_dispid::CloseHdl, u"CloseHdl"),
      M::template method<&T::AllocHdl>(handle_dispid::AllocHdl, u"AllocHdl"),
      M::template method<&T::ReleaseHdl>(handle_dispid::ReleaseHdl, u"ReleaseHdl"),
  };
}

// The handle entries followed by a class's own.
template <class T, std::size_t N>
consteval std::array<kv::com::DispMember, N + 6> WithHandleMembers(const std::array<kv::com::DispMember, N>& own) {
  std::array<kv::com::DispMember, N + 6> all{};
  const auto handles = HandleMembers<T>();
  std::copy(handles.begin(), handles.end(), all.begin());
  std::copy(own.begin(), own.end(), all.begin() + 6);
  return all;
}

}  // namespace convlib
