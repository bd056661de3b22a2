/*
 * Tests DispatchImpl driven by a table of DispMember entries. Probe implements IProbe,
 * kProbeMembers binds each method or property accessor to a DISPID and a name, and the fixture
 * reaches Probe through IDispatch. rawInvoke passes arguments exactly as Invoke receives them,
 * last first, while the kv::com::invoke and invokeByName helpers take them in declaration order.
 * The tests cover name lookup, argument order and conversion, error codes with the failing
 * argument's index, member failures, success codes, property put and get, out arguments through
 * references, VARIANT parameters and the freeing of an unused result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/com/dispatch_client.h"
#include "platform/com/dispatch_table.h"

namespace {

using kv::com::ComPtr;
using kv::com::DispMember;
using kv::com::Variant;

constexpr IID IID_IProbe = kv::com::guid("{0B6F1E2A-4C1D-4E8B-9F3A-7D2C5E8A1B40}");

class IProbe : public IDispatch {
 public:
  static constexpr IID iid = IID_IProbe;
  virtual HRESULT STDMETHODCALLTYPE Subtract(LONG a, LONG b, LONG* difference) = 0;
  virtual HRESULT STDMETHODCALLTYPE Describe(BSTR name, SHORT count, DOUBLE scale, BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Flag(VARIANT_BOOL* flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Flag(VARIANT_BOOL flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE Split(BSTR text, BSTR* head, LONG* length) = 0;
  virtual HRESULT STDMETHODCALLTYPE Echo(VARIANT value, VARIANT* copy) = 0;
  virtual HRESULT STDMETHODCALLTYPE Fail() = 0;
  virtual HRESULT STDMETHODCALLTYPE Maybe(LONG* value) = 0;

 protected:
  ~IProbe() = default;
};

namespace id {
// Flag is one DISPID shared by its get and put entries; the call flags decide which one serves a
// call.
constexpr DISPID Subtract = 1, Describe = 2, Flag = 3, Split = 4, Echo = 5, Fail = 6, Maybe = 7;
}

class Probe final : public kv::com::ComObject<Probe, kv::com::DispatchImpl<Probe, IProbe>> {
 public:
  static std::span<const DispMember> dispatchMembers();

  HRESULT STDMETHODCALLTYPE Subtract(LONG a, LONG b, LONG* difference) override {
    *difference = a - b;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Describe(BSTR name, SHORT count, DOUBLE scale, BSTR* text) override {
    // For name "n", count 12 and scale 2 this builds "n:12x2.00": to_string(2.0) gives "2.000000",
    // cut to four characters.
    std::string ascii = std::to_string(count) + "x" + std::to_string(scale).substr(0, 4);
    std::u16string out(kv::com::bstrView(name));
    out += u":";
    out.append(ascii.begin(), ascii.end());
    *text = SysAllocString(out.c_str());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Flag(VARIANT_BOOL* flag) override {
    *flag = flag_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Flag(VARIANT_BOOL flag) override {
    flag_ = flag;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Split(BSTR text, BSTR* head, LONG* length) override {
    auto view = kv::com::bstrView(text);
    // head is in and out: the string the caller passed by reference is freed before the first
    // character replaces it, and empty text gives an empty string.
    SysFreeString(*head);
    *head = SysAllocStringLen(view.data(), view.empty() ? 0 : 1);
    *length = static_cast<LONG>(view.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Echo(VARIANT value, VARIANT* copy) override { return VariantCopy(copy, &value); }
  HRESULT STDMETHODCALLTYPE Fail() override { return E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE Maybe(LONG* value) override {
    *value = 9;
    // S_FALSE is a success code; the test expects it to reach the caller unchanged, with the value
    // still written.
    return S_FALSE;
  }

  VARIANT_BOOL flag_ = VARIANT_FALSE;
};

using M = kv::com::DispatchMembers<Probe>;
// Two entries share id::Flag, a get and a put, each given VT_BOOL as its parameter type; the
// method entries list no types, and their arguments are converted to the member's own parameter
// types.
constexpr DispMember kProbeMembers[] = {
    M::method<&Probe::Subtract>(id::Subtract, u"Subtract"),
    M::method<&Probe::Describe>(id::Describe, u"Describe"),
    M::get<&Probe::get_Flag>(id::Flag, u"Flag", {VT_BOOL}),
    M::put<&Probe::put_Flag>(id::Flag, u"Flag", {VT_BOOL}),
    M::method<&Probe::Split>(id::Split, u"Split"),
    M::method<&Probe::Echo>(id::Echo, u"Echo"),
    M::method<&Probe::Fail>(id::Fail, u"Fail"),
    M::method<&Probe::Maybe>(id::Maybe, u"Maybe"),
};
std::span<const DispMember> Probe::dispatchMembers() { return kProbeMembers; }

class DispatchTable : public ::testing::Test {
 protected:
  void SetUp() override {
    Probe* made = nullptr;
    ASSERT_EQ(Probe::createObject(&made), S_OK);
    probe = ComPtr<Probe>::attach(made);
    ASSERT_EQ(probe->QueryInterface(IID_IDispatch, dispatch.putVoid()), S_OK);
  }
  // Invokes with the arguments exactly as given in rgvarg (last first).
  HRESULT rawInvoke(DISPID member, WORD flags, std::vector<VARIANT> rgvarg, std::vector<DISPID> named, VARIANT* result,
                    UINT* argErr = nullptr, EXCEPINFO* excepInfo = nullptr) {
    // DISPPARAMS points into the two vectors, which live until Invoke returns.
    DISPPARAMS params{rgvarg.data(), named.data(), static_cast<UINT>(rgvarg.size()), static_cast<UINT>(named.size())};
    return dispatch->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, excepInfo, argErr);
  }

  ComPtr<Probe> probe;
  ComPtr<IDispatch> dispatch;
};

TEST_F(DispatchTable, NamesMatchIgnoringCase) {
  for (const char16_t* name : {u"Subtract", u"subtract", u"SUBTRACT", u"sUbTrAcT"}) {
    DISPID found = 0;
    EXPECT_EQ(kv::com::getDispId(dispatch.get(), name, &found), S_OK);
    EXPECT_EQ(found, id::Subtract);
  }
  DISPID found = 0;
  EXPECT_EQ(kv::com::getDispId(dispatch.get(), u"Subtracts", &found), DISP_E_UNKNOWNNAME);
  // A name that only begins like a member is not found, and the id is set to DISPID_UNKNOWN.
  EXPECT_EQ(found, DISPID_UNKNOWN);
}

TEST_F(DispatchTable, ParameterNamesAreUnknownButTheMemberIsFound) {
  const char16_t* names[] = {u"flag", u"value"};
  DISPID ids[2] = {0, 0};
  // The first name is the member and is found as Flag; the rest are parameter names, which this
  // table does not know, so the call fails yet still fills ids[0].
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names), 2, 0, ids), DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[0], id::Flag);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  // Only IID_NULL is accepted as the interface argument.
  EXPECT_EQ(dispatch->GetIDsOfNames(IID_IProbe, const_cast<LPOLESTR*>(names), 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTable, ArgumentsArriveLastFirst) {
  Variant result;
  // rgvarg {3, 10} means Subtract(10, 3), so the result is 7.
  ASSERT_EQ(rawInvoke(id::Subtract, DISPATCH_METHOD, {Variant(LONG{3}), Variant(LONG{10})}, {}, &result), S_OK);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 7);
  // The client helper takes them in declaration order.
  ASSERT_EQ(
      kv::com::invoke(dispatch.get(), id::Subtract, DISPATCH_METHOD, {Variant(LONG{10}), Variant(LONG{3})}, &result),
      S_OK);
  EXPECT_EQ(result.lVal, 7);
}

TEST_F(DispatchTable, ArgumentsAreConvertedToTheParameterTypes) {
  SHORT byRefCount = 4;
  struct Case {
    std::vector<VARIANT> args;  // declaration order
    std::u16string expected;
  };
  const Variant name(u"n");
  const Variant count(u"12");
  const Variant scale(LONG{2});
  // countRef points at byRefCount, so Describe reads 4 through the reference.
  const Variant countRef = Variant::byRef(VT_I2, &byRefCount);
  const Variant numberAsName(LONG{5});
  const Variant truth(true);
  const Variant half(u"0.5");
  // The third case turns the LONG 5 into the text "5", true into the SHORT -1 (VARIANT_TRUE), and
  // the text "0.5" into a double.
  const Case cases[] = {
      {{name, count, scale}, u"n:12x2.00"},
      {{name, countRef, scale}, u"n:4x2.00"},
      {{numberAsName, truth, half}, u"5:-1x0.50"},
  };
  for (const Case& c : cases) {
    Variant result;
    ASSERT_EQ(kv::com::invoke(dispatch.get(), id::Describe, DISPATCH_METHOD, c.args.data(),
                              static_cast<UINT>(c.args.size()), &result),
              S_OK);
    ASSERT_EQ(result.vt, VT_BSTR);
    EXPECT_EQ(kv::com::bstrView(result.bstrVal), c.expected);
  }
}

TEST_F(DispatchTable, ReportsCallErrors) {
  LONG notText = 1;
  const Variant text(u"abc");
  const Variant big(u"70000");
  const Variant one(LONG{1});
  const Variant missing = Variant::error(DISP_E_PARAMNOTFOUND);
  const Variant wrongRef = Variant::byRef(VT_I4, &notText);
  struct Case {
    const char* what;
    DISPID member;
    WORD flags;
    std::vector<VARIANT> rgvarg;  // last first
    std::vector<DISPID> named;
    HRESULT expected;
    UINT argErr;  // checked when not ~0u
  } cases[] = {
      {"too few arguments", id::Subtract, DISPATCH_METHOD, {one}, {}, DISP_E_BADPARAMCOUNT, ~0u},
      {"too many arguments", id::Fail, DISPATCH_METHOD, {one}, {}, DISP_E_BADPARAMCOUNT, ~0u},
      {"text for a number", id::Subtract, DISPATCH_METHOD, {one, text}, {}, DISP_E_TYPEMISMATCH, 1},
      {"second argument wrong", id::Subtract, DISPATCH_METHOD, {text, one}, {}, DISP_E_TYPEMISMATCH, 0},
      {"too big for a short", id::Describe, DISPATCH_METHOD, {one, big, text}, {}, DISP_E_OVERFLOW, 1},
      {"missing argument", id::Subtract, DISPATCH_METHOD, {one, missing}, {}, DISP_E_PARAMNOTOPTIONAL, 1},
      {"value for an [out] argument", id::Split, DISPATCH_METHOD, {text, text}, {}, DISP_E_TYPEMISMATCH, 0},
      {"reference of another type", id::Split, DISPATCH_METHOD, {wrongRef, text}, {}, DISP_E_TYPEMISMATCH, 0},
      {"named argument", id::Subtract, DISPATCH_METHOD, {one, one}, {7}, DISP_E_PARAMNOTFOUND, 0},
      {"unknown member", 99, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, ~0u},
      {"put on a method", id::Subtract, DISPATCH_PROPERTYPUT, {one}, {DISPID_PROPERTYPUT}, DISP_E_MEMBERNOTFOUND, ~0u},
      {"method call of a property", id::Flag, DISPATCH_METHOD, {}, {}, DISP_E_MEMBERNOTFOUND, ~0u},
      {"putref of a put-only property",
       id::Flag,
       DISPATCH_PROPERTYPUTREF,
       {one},
       {DISPID_PROPERTYPUT},
       DISP_E_MEMBERNOTFOUND,
       ~0u},
  };
  // Split's last parameter, the LONG*, comes back as the result, so Split takes two arguments.
  // head must arrive as a VT_BSTR reference; a plain value or a VT_I4 reference fails at index 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Variant result;
    UINT argErr = ~0u;
    // argErr is an index into rgvarg, which runs last first. For Subtract with {one, text} the bad
    // value is the first declared argument, at index 1. "70000" overflows the SHORT range of
    // -32768 to 32767.
    EXPECT_EQ(rawInvoke(c.member, c.flags, c.rgvarg, c.named, &result, &argErr), c.expected);
    if (c.argErr != ~0u) {
      EXPECT_EQ(argErr, c.argErr);
    }
    EXPECT_EQ(result.vt, VT_EMPTY);
  }
  Variant result;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  // Invoke also refuses any riid other than IID_NULL, even the object's own IProbe.
  EXPECT_EQ(dispatch->Invoke(id::Fail, IID_IProbe, 0, DISPATCH_METHOD, &none, &result, nullptr, nullptr),
            DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTable, MemberFailureComesBackAsException) {
  EXCEPINFO info;
  Variant result;
  // A failing HRESULT from the member becomes DISP_E_EXCEPTION, with the member's code in scode
  // and no description.
  EXPECT_EQ(rawInvoke(id::Fail, DISPATCH_METHOD, {}, {}, &result, nullptr, &info), DISP_E_EXCEPTION);
  EXPECT_EQ(info.scode, E_ACCESSDENIED);
  EXPECT_EQ(info.bstrDescription, nullptr);
}

TEST_F(DispatchTable, SuccessCodesOfTheMemberPassThrough) {
  Variant result;
  EXPECT_EQ(kv::com::invoke(dispatch.get(), id::Maybe, DISPATCH_METHOD, {}, &result), S_FALSE);
  EXPECT_EQ(result.vt, VT_I4);
  EXPECT_EQ(result.lVal, 9);
}

TEST_F(DispatchTable, BooleanPropertyTakesAnyTruthValue) {
  struct Case {
    Variant put;
    VARIANT_BOOL stored;
  } cases[] = {{Variant(LONG{1}), VARIANT_TRUE}, {Variant(u"False"), VARIANT_FALSE}, {Variant(true), VARIANT_TRUE}};
  // The conversion to VT_BOOL turns the LONG 1 into VARIANT_TRUE and the text "False" into
  // VARIANT_FALSE before put_Flag stores the value.
  for (const Case& c : cases) {
    ASSERT_EQ(kv::com::invoke(dispatch.get(), id::Flag, DISPATCH_PROPERTYPUT, {c.put}), S_OK);
    // probe is the concrete object behind dispatch, so its stored flag_ can be read directly.
    EXPECT_EQ(probe->flag_, c.stored);
    Variant got;
    ASSERT_EQ(kv::com::invokeByName(dispatch.get(), u"flag", DISPATCH_PROPERTYGET, {}, &got), S_OK);
    EXPECT_EQ(got.vt, VT_BOOL);
    EXPECT_EQ(got.boolVal, c.stored);
  }
  // A put without the named argument is understood too.
  Variant value(false);
  // Passes the value with no named arguments and a null result pointer.
  EXPECT_EQ(rawInvoke(id::Flag, DISPATCH_PROPERTYPUT, {value}, {}, nullptr), S_OK);
  EXPECT_EQ(probe->flag_, VARIANT_FALSE);
}

TEST_F(DispatchTable, GetIsServedForAMethodOrGetCall) {
  Variant got;
  // With both METHOD and PROPERTYGET set, Flag's get entry serves the call, whereas METHOD alone
  // fails as in ReportsCallErrors.
  EXPECT_EQ(kv::com::invoke(dispatch.get(), id::Flag, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &got), S_OK);
  EXPECT_EQ(got.vt, VT_BOOL);
}

TEST_F(DispatchTable, OutArgumentsWriteThroughTheirReferences) {
  BSTR head = SysAllocString(u"old");  // replaced (and freed) by the member
  Variant headRef = Variant::byRef(VT_BSTR, &head);
  Variant result;
  // Split("xyz", &head) returns the length 3 as the result and writes "x" into head through the
  // VT_BSTR reference.
  ASSERT_EQ(kv::com::invoke(dispatch.get(), id::Split, DISPATCH_METHOD, {Variant(u"xyz"), headRef}, &result), S_OK);
  EXPECT_EQ(kv::com::bstrView(head), u"x");
  EXPECT_EQ(result.lVal, 3);
  SysFreeString(head);
}

TEST_F(DispatchTable, VariantParametersTakeAnyTypeAndReferencesAreRead) {
  LONG target = 17;
  struct Case {
    Variant arg;
    VARTYPE vt;
  } cases[] = {{Variant(u"text"), VT_BSTR}, {Variant::null(), VT_NULL}, {Variant::byRef(VT_I4, &target), VT_I4}};
  // Echo's VARIANT parameter takes each type unconverted, but a VT_BYREF|VT_I4 argument arrives
  // dereferenced, so the copy is a plain VT_I4.
  for (const Case& c : cases) {
    Variant result;
    ASSERT_EQ(kv::com::invoke(dispatch.get(), id::Echo, DISPATCH_METHOD, {c.arg}, &result), S_OK);
    EXPECT_EQ(result.vt, c.vt);
  }
}

TEST_F(DispatchTable, AResultNobodyAskedForIsFreed) {
  // Under the leak checker this shows that the text is released.
  EXPECT_EQ(kv::com::invoke(dispatch.get(), id::Describe, DISPATCH_METHOD,
                            {Variant(u"n"), Variant(SHORT{1}), Variant(1.0)}, nullptr),
            S_OK);
}

TEST_F(DispatchTable, OffersNoTypeInformation) {
  UINT count = 7;
  EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  // The pointer starts non-null so the test can see GetTypeInfo clear it.
  ITypeInfo* info = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_EQ(dispatch->GetTypeInfo(0, 0, &info), E_NOTIMPL);
  EXPECT_EQ(info, nullptr);
}

}  // namespace
