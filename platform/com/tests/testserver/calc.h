// A small server for the COM tests: "KVTest.Calc.1", a dual interface with
// methods, a property and an event interface.
#pragma once

#include "platform/com/dispatch.h"

inline constexpr CLSID CLSID_KVTestCalc = kv::com::guid("{6E1D3A52-0F4B-4C7E-9A31-5B2C8D7E4F10}");
inline constexpr IID IID_ICalc = kv::com::guid("{6E1D3A53-0F4B-4C7E-9A31-5B2C8D7E4F10}");
inline constexpr IID DIID_ICalcEvents = kv::com::guid("{6E1D3A54-0F4B-4C7E-9A31-5B2C8D7E4F10}");
// Registered without a server library: creating it must fail cleanly.
inline constexpr CLSID CLSID_KVTestMissing = kv::com::guid("{6E1D3A55-0F4B-4C7E-9A31-5B2C8D7E4F10}");

namespace calc_dispid {
constexpr DISPID Add = 1;
constexpr DISPID Concat = 2;
constexpr DISPID Value = 3;  // property, get and put; a put fires ValueChanged
constexpr DISPID IsPositive = 4;
constexpr DISPID Fail = 5;  // always fails with E_ACCESSDENIED
// Events.
constexpr DISPID ValueChanged = 1;  // (long newValue, BSTR text)
}  // namespace calc_dispid

class ICalc : public IDispatch {
 public:
  static constexpr IID iid = IID_ICalc;
  virtual HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) = 0;
  virtual HRESULT STDMETHODCALLTYPE Concat(BSTR a, BSTR b, BSTR* joined) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Value(LONG* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Value(LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE IsPositive(LONG value, VARIANT_BOOL* positive) = 0;
  virtual HRESULT STDMETHODCALLTYPE Fail() = 0;

 protected:
  ~ICalc() = default;
};

class ICalcEvents : public IDispatch {
 public:
  static constexpr IID iid = DIID_ICalcEvents;

 protected:
  ~ICalcEvents() = default;
};
