// LateBound: one COM object reached through IDispatch only, by DISPID or by
// name, as the programs call the conversion library and the speech wrapper.
// A call that fails (no object, an Invoke error) gives the empty variant
// and its HRESULT in lastResult(); nothing is thrown.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/com/dispatch.h"
#include "platform/com/unknown.h"
#include "platform/com/variant.h"

class LateBound {
 public:
  LateBound() = default;
  // Uses an object the caller made (a test double, or one made elsewhere).
  explicit LateBound(IDispatch* object) : object_(object) {}

  // Creates the object of a ProgID; false when the class is not registered
  // or cannot be made.
  bool CreateByProgId(std::u16string_view progId);
  void Release() { object_ = nullptr; }
  bool Created() const { return object_.get() != nullptr; }
  IDispatch* object() const { return object_.get(); }

  // A method call with the arguments in declaration order.
  kv::com::Variant Call(DISPID id, std::initializer_list<VARIANT> args = {});
  kv::com::Variant CallByName(std::u16string_view name, std::initializer_list<VARIANT> args = {});
  HRESULT lastResult() const { return lastResult_; }

 private:
  kv::com::ComPtr<IDispatch> object_;
  HRESULT lastResult_ = S_OK;
};

// Argument helpers: numbers travel as VT_I4, truth values as VT_BOOL, texts
// as VT_BSTR.
inline kv::com::Variant Num(LONG value) { return kv::com::Variant(value); }
inline kv::com::Variant Bool(bool value) { return kv::com::Variant(value); }
inline kv::com::Variant Text(std::u16string_view text) { return kv::com::Variant(text); }
// The variant as a 32-bit number (fallback when it is none) and as text.
LONG AsLong(const VARIANT& v, LONG fallback);
std::u16string AsText(const VARIANT& v);
