// The test server library (KVTestServer.so).
#include "platform/com/tests/testserver/calc.h"

#include <string>

#include "platform/com/connection_point.h"
#include "platform/com/dispatch_table.h"
#include "platform/com/server.h"

namespace {

using kv::com::DispMember;

// The object is a dual ICalc whose IDispatch side is driven by dispatchMembers, and also a
// connection point container with one point for ICalcEvents.
class Calc final
    : public kv::com::ComObject<Calc, kv::com::DispatchImpl<Calc, ICalc>, kv::com::ConnectionPointContainerImpl> {
 public:
  // Registering events_ here is what lets FindConnectionPoint return it for DIID_ICalcEvents.
  Calc() { addConnectionPoint(events_); }

  static std::span<const DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE Add(LONG a, LONG b, LONG* sum) override {
    if (!sum) return E_POINTER;
    *sum = a + b;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Concat(BSTR a, BSTR b, BSTR* joined) override {
    if (!joined) return E_POINTER;
    std::u16string text(kv::com::bstrView(a));
    text += kv::com::bstrView(b);
    *joined = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *joined ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_Value(LONG* value) override {
    if (!value) return E_POINTER;
    *value = value_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Value(LONG value) override {
    value_ = value;
    // The arguments are listed value then text, and the test's sink expects the text in rgvarg[0].
    kv::com::Variant args[] = {value, u"changed"};
    events_.fire(calc_dispid::ValueChanged, args, 2);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsPositive(LONG value, VARIANT_BOOL* positive) override {
    if (!positive) return E_POINTER;
    *positive = value > 0 ? VARIANT_TRUE : VARIANT_FALSE;
    // Zero returns S_FALSE while any other value returns S_OK; the flag is written in every case.
    return value == 0 ? S_FALSE : S_OK;
  }
  HRESULT STDMETHODCALLTYPE Fail() override { return E_ACCESSDENIED; }

 private:
  // Built from this object's identity() before the constructor body registers it.
  kv::com::ConnectionPoint events_{identity(), DIID_ICalcEvents};
  LONG value_ = 0;
};

using M = kv::com::DispatchMembers<Calc>;
// Value appears twice, as get and put under one DISPID, so a single name serves both directions.
constexpr DispMember kCalcMembers[] = {
    M::method<&Calc::Add>(calc_dispid::Add, u"Add"),
    M::method<&Calc::Concat>(calc_dispid::Concat, u"Concat"),
    M::get<&Calc::get_Value>(calc_dispid::Value, u"Value"),
    M::put<&Calc::put_Value>(calc_dispid::Value, u"Value"),
    M::method<&Calc::IsPositive>(calc_dispid::IsPositive, u"IsPositive", {VT_I4, VT_BOOL}),
    M::method<&Calc::Fail>(calc_dispid::Fail, u"Fail"),
};

std::span<const DispMember> Calc::dispatchMembers() { return kCalcMembers; }

// The fields are the CLSID, versioned ProgID, version-independent ProgID, description, threading
// model and factory; the server test checks the registry keys that hold these.
constexpr kv::com::ClassEntry kClasses[] = {
    {&CLSID_KVTestCalc, u"KVTest.Calc.1", u"KVTest.Calc", u"Calc Class", u"Apartment", &Calc::create},
};

}  // namespace

KV_COM_SERVER(kClasses)
