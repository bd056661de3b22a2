// IDispatch served from a static table of members. A class lists, once, each
// member's DISPID, name, kind and C++ member function; the parameter types
// come from the function's signature:
//   SHORT VT_I2, LONG/INT VT_I4, ULONG VT_UI4, BYTE VT_UI1, FLOAT VT_R4,
//   DOUBLE VT_R8, BSTR VT_BSTR, IDispatch* VT_DISPATCH, IUnknown* VT_UNKNOWN,
//   VARIANT (any type, passed as it came);
//   a pointer to one of these is an [out] argument (VT_BYREF), and the last
//   pointer of a method or property get is its [out, retval].
// Where the C++ type is shared (VARIANT_BOOL is a SHORT, int-kind and
// long-kind are both 32-bit), the entry may list the Automation types of all
// parameters, retval included: {VT_I4, VT_BOOL}.
//
//   class Calc : public ComObject<Calc, DispatchImpl<Calc, ICalc>> {
//    public:
//     static std::span<const DispMember> dispatchMembers();
//     HRESULT Add(LONG a, LONG b, LONG* sum) override;
//   };
//   using M = DispatchMembers<Calc>;
//   constexpr DispMember kCalcMembers[] = {M::method<&Calc::Add>(1, u"Add")};
//
// Invoke converts every argument to its parameter type as VariantChangeType
// does and reports DISP_E_BADPARAMCOUNT, DISP_E_TYPEMISMATCH / DISP_E_OVERFLOW
// (with the argument's index), DISP_E_PARAMNOTFOUND for named arguments and
// DISP_E_MEMBERNOTFOUND. A member's failure comes back as DISP_E_EXCEPTION
// with its HRESULT in EXCEPINFO::scode; its success codes (S_FALSE) come back
// as they are.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/com/com_object.h"
#include "platform/com/dispatch.h"

namespace kv::com {

enum class MemberKind : WORD {
  Method = DISPATCH_METHOD,
  Get = DISPATCH_PROPERTYGET,
  Put = DISPATCH_PROPERTYPUT,
  PutRef = DISPATCH_PROPERTYPUTREF,
};

constexpr std::size_t kMaxDispParams = 12;

// Calls the member with `args` converted to its parameter types (declaration
// order, retval excluded); a retval is written into `result`.
using DispInvoker = HRESULT (*)(void* object, VARIANT* args, VARIANT* result);

struct DispMember {
  DISPID id;
  std::u16string_view name;
  MemberKind kind;
  std::array<VARTYPE, kMaxDispParams> params;  // without the retval
  std::size_t paramCount;
  VARTYPE result;  // VT_EMPTY when the member has no retval
  DispInvoker invoke;
};

// The work of DispatchImpl, shared by every table.
HRESULT dispatchGetIDsOfNames(std::span<const DispMember> members, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* ids);
HRESULT dispatchInvoke(std::span<const DispMember> members, void* object, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);

namespace detail {

template <class T>
struct ValueType {
  static constexpr VARTYPE vt = VT_EMPTY;  // not an Automation type
};
template <>
struct ValueType<SHORT> {
  static constexpr VARTYPE vt = VT_I2;
};
template <>
struct ValueType<LONG> {
  static constexpr VARTYPE vt = VT_I4;
};
template <>
struct ValueType<ULONG> {
  static constexpr VARTYPE vt = VT_UI4;
};
template <>
struct ValueType<BYTE> {
  static constexpr VARTYPE vt = VT_UI1;
};
template <>
struct ValueType<FLOAT> {
  static constexpr VARTYPE vt = VT_R4;
};
template <>
struct ValueType<DOUBLE> {
  static constexpr VARTYPE vt = VT_R8;
};
template <>
struct ValueType<BSTR> {
  static constexpr VARTYPE vt = VT_BSTR;
};
template <>
struct ValueType<IDispatch*> {
  static constexpr VARTYPE vt = VT_DISPATCH;
};
template <>
struct ValueType<IUnknown*> {
  static constexpr VARTYPE vt = VT_UNKNOWN;
};
template <>
struct ValueType<VARIANT> {
  static constexpr VARTYPE vt = VT_VARIANT;
};

// The Automation type of a parameter: a value, or VT_BYREF for a pointer.
template <class A>
constexpr VARTYPE paramType() {
  using T = std::remove_cv_t<A>;
  if constexpr (ValueType<T>::vt != VT_EMPTY) {
    return ValueType<T>::vt;
  } else if constexpr (std::is_pointer_v<T> && ValueType<std::remove_pointer_t<T>>::vt != VT_EMPTY) {
    return static_cast<VARTYPE>(VT_BYREF | ValueType<std::remove_pointer_t<T>>::vt);
  } else {
    static_assert(sizeof(T) == 0, "parameter type has no Automation form");
    return VT_EMPTY;
  }
}

// Automation types that share one C++ storage type may stand for each other.
constexpr VARTYPE storageClass(VARTYPE vt) {
  switch (vt & VT_TYPEMASK) {
    case VT_BOOL:
      return static_cast<VARTYPE>((vt & VT_BYREF) | VT_I2);
    case VT_INT:
    case VT_ERROR:
      return static_cast<VARTYPE>((vt & VT_BYREF) | VT_I4);
    case VT_UINT:
      return static_cast<VARTYPE>((vt & VT_BYREF) | VT_UI4);
    default:
      return vt;
  }
}

template <class A>
A argument(VARIANT& v) {
  using T = std::remove_cv_t<A>;
  if constexpr (std::is_same_v<T, VARIANT>)
    return v;
  else if constexpr (std::is_pointer_v<T> && ValueType<std::remove_pointer_t<T>>::vt != VT_EMPTY)
    return static_cast<T>(v.byref);
  else if constexpr (std::is_same_v<T, SHORT>)
    return v.vt == VT_BOOL ? v.boolVal : v.iVal;
  else if constexpr (std::is_same_v<T, LONG>)
    return v.vt == VT_INT ? v.intVal : v.vt == VT_ERROR ? v.scode : v.lVal;
  else if constexpr (std::is_same_v<T, ULONG>)
    return v.vt == VT_UINT ? v.uintVal : v.ulVal;
  else if constexpr (std::is_same_v<T, BYTE>)
    return v.bVal;
  else if constexpr (std::is_same_v<T, FLOAT>)
    return v.fltVal;
  else if constexpr (std::is_same_v<T, DOUBLE>)
    return v.dblVal;
  else if constexpr (std::is_same_v<T, BSTR>)
    return v.bstrVal;
  else if constexpr (std::is_same_v<T, IDispatch*>)
    return v.pdispVal;
  else
    return v.punkVal;
}

// Where a retval of type T* is written inside the result variant.
template <class T>
T* retvalSlot(VARIANT& r) {
  if constexpr (std::is_same_v<T, VARIANT>)
    return &r;
  else if constexpr (std::is_same_v<T, SHORT>)
    return &r.iVal;
  else if constexpr (std::is_same_v<T, LONG>)
    return &r.lVal;
  else if constexpr (std::is_same_v<T, ULONG>)
    return &r.ulVal;
  else if constexpr (std::is_same_v<T, BYTE>)
    return &r.bVal;
  else if constexpr (std::is_same_v<T, FLOAT>)
    return &r.fltVal;
  else if constexpr (std::is_same_v<T, DOUBLE>)
    return &r.dblVal;
  else if constexpr (std::is_same_v<T, BSTR>)
    return &r.bstrVal;
  else if constexpr (std::is_same_v<T, IDispatch*>)
    return &r.pdispVal;
  else
    return &r.punkVal;
}

template <class Object, bool Retval, auto Fn, class... A>
struct Caller {
  static HRESULT call(void* object, VARIANT* args, VARIANT* result) {
    return callWith(static_cast<Object*>(object), args, result, std::index_sequence_for<A...>{});
  }
  template <std::size_t... I>
  static HRESULT callWith(Object* self, VARIANT* args, [[maybe_unused]] VARIANT* result, std::index_sequence<I...>) {
    constexpr std::size_t last = sizeof...(A) - 1;
    using Args = std::tuple<A...>;
    return (self->*Fn)(pick < std::tuple_element_t<I, Args>, I == last && Retval > (args[I], result)...);
  }
  template <class P, bool IsRetval>
  static P pick(VARIANT& arg, VARIANT* result) {
    // Both forms of a caller are made; only one with a pointer to an
    // Automation type last is used with a retval (a BSTR is a pointer too).
    if constexpr (IsRetval && std::is_pointer_v<P> && ValueType<std::remove_pointer_t<P>>::vt != VT_EMPTY)
      return retvalSlot<std::remove_pointer_t<P>>(*result);
    else
      return argument<P>(arg);
  }
};

template <auto Fn>
struct Signature;
template <class C, class... A, HRESULT (C::*Fn)(A...)>
struct Signature<Fn> {
  using Class = C;
  using Params = std::tuple<A...>;
  static constexpr std::size_t count = sizeof...(A);
  template <class Object, bool Retval>
  static constexpr DispInvoker invoker = &Caller<Object, Retval, Fn, A...>::call;
  static constexpr std::array<VARTYPE, sizeof...(A) + 1> types = {paramType<A>()..., VT_EMPTY};
};

}  // namespace detail

// Table entries for the class T (the class whose `this` DispatchImpl passes).
template <class T>
struct DispatchMembers {
  template <auto Fn>
  static consteval DispMember method(DISPID id, std::u16string_view name, std::initializer_list<VARTYPE> types = {}) {
    return make<Fn>(id, name, MemberKind::Method, types);
  }
  template <auto Fn>
  static consteval DispMember get(DISPID id, std::u16string_view name, std::initializer_list<VARTYPE> types = {}) {
    return make<Fn>(id, name, MemberKind::Get, types);
  }
  template <auto Fn>
  static consteval DispMember put(DISPID id, std::u16string_view name, std::initializer_list<VARTYPE> types = {}) {
    return make<Fn>(id, name, MemberKind::Put, types);
  }
  template <auto Fn>
  static consteval DispMember putRef(DISPID id, std::u16string_view name, std::initializer_list<VARTYPE> types = {}) {
    return make<Fn>(id, name, MemberKind::PutRef, types);
  }

 private:
  template <auto Fn>
  static consteval DispMember make(DISPID id, std::u16string_view name, MemberKind kind,
                                   std::initializer_list<VARTYPE> overrides) {
    using S = detail::Signature<Fn>;
    static_assert(std::is_base_of_v<typename S::Class, T>, "member of another class");
    static_assert(S::count <= kMaxDispParams, "too many parameters");
    std::array<VARTYPE, S::count + 1> types = S::types;
    if (overrides.size() != 0) {
      if (overrides.size() != S::count) throw "the type list must name every parameter";
      std::size_t i = 0;
      for (VARTYPE vt : overrides) {
        VARTYPE deduced = types[i];
        bool byref = (deduced & VT_BYREF) != 0;
        // A retval may be named by its value type.
        VARTYPE given = (byref && !(vt & VT_BYREF)) ? static_cast<VARTYPE>(vt | VT_BYREF) : vt;
        if (detail::storageClass(given) != detail::storageClass(deduced)) throw "type does not fit the C++ parameter";
        types[i++] = given;
      }
    }
    const bool retval = (kind == MemberKind::Method || kind == MemberKind::Get) && S::count > 0 &&
                        (types[S::count - 1] & VT_BYREF) != 0;
    if (kind == MemberKind::Get && !retval) throw "a property get returns its value through its last parameter";
    if ((kind == MemberKind::Put || kind == MemberKind::PutRef) && S::count == 0) throw "a property put takes a value";
    DispMember m{id, name, kind, {}, retval ? S::count - 1 : S::count, VT_EMPTY, nullptr};
    for (std::size_t i = 0; i < m.paramCount; ++i) m.params[i] = types[i];
    if (retval) m.result = static_cast<VARTYPE>(types[S::count - 1] & ~VT_BYREF);
    m.invoke = retval ? S::template invoker<T, true> : S::template invoker<T, false>;
    return m;
  }
};

// IDispatch for the dual interface `Interface`, from Derived::dispatchMembers()
// (a std::span<const DispMember> built with DispatchMembers<Derived>).
template <class Derived, class Interface>
class KV_COM_HIDDEN DispatchImpl : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    return index != 0 ? DISP_E_BADINDEX : E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return dispatchGetIDsOfNames(Derived::dispatchMembers(), riid, names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excepInfo, UINT* argErr) override {
    return dispatchInvoke(Derived::dispatchMembers(), static_cast<void*>(static_cast<Derived*>(this)), id, riid, flags,
                          params, result, excepInfo, argErr);
  }
};

}  // namespace kv::com
