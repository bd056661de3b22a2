/*
 * Checks VariantChangeType against a table of source values, target types and flags, each with the
 * expected HRESULT and, on success, the text that describe gives for the result. The later tests
 * cover conversion in place through Variant::changeType, a failed conversion in place that must
 * keep the value, a source given by reference, and a VARIANT holding a null BSTR.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"
#include "platform/win32/codepage.h"

namespace {

using kv::com::Variant;

// Renders a variant as its type name and value so table entries can be compared as strings; floats
// go through std::to_string (six decimals, so 1.25 gives "1.250000"), and a boolean prints its raw
// VARIANT_BOOL, so true shows as -1.
std::string describe(const VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY:
      return "empty";
    case VT_NULL:
      return "null";
    case VT_I2:
      return "I2 " + std::to_string(v.iVal);
    case VT_I4:
      return "I4 " + std::to_string(v.lVal);
    case VT_INT:
      return "INT " + std::to_string(v.intVal);
    case VT_UI1:
      return "UI1 " + std::to_string(v.bVal);
    case VT_UI4:
      return "UI4 " + std::to_string(v.ulVal);
    case VT_R4:
      return "R4 " + std::to_string(v.fltVal);
    case VT_R8:
      return "R8 " + std::to_string(v.dblVal);
    case VT_BOOL:
      return "BOOL " + std::to_string(v.boolVal);
    case VT_BSTR:
      return "BSTR '" + kv::win32::toUtf8(kv::com::bstrView(v.bstrVal)) + "'";
    case VT_ERROR:
      return "ERROR " + std::to_string(v.scode);
    default:
      // Types without their own case print only their numeric tag.
      return "vt " + std::to_string(v.vt);
  }
}

// One conversion to check: `from` is converted to `to` with `flags`, and `expected` is compared
// with describe(result) only when `result` is S_OK.
struct Case {
  Variant from;
  VARTYPE to;
  USHORT flags;
  HRESULT result;
  std::string expected;  // when the result is S_OK
};

TEST(VariantConvert, FollowsAutomationRules) {
  // Rounding cases traced through roundHalfEven: 2.5 floors to 2 (even) and stays 2, 3.5 floors to
  // 3 (odd) and becomes 4, -2.5 floors to -3 (odd) and becomes -2, and 2147483647.5 becomes
  // 2147483648, one past the VT_I4 range, hence DISP_E_OVERFLOW.
  const Case cases[] = {
      // Text to numbers: blanks and thousands separators allowed, rounding
      // half to even.
      {Variant(u"12"), VT_I4, 0, S_OK, "I4 12"},
      {Variant(u"  -7 "), VT_I2, 0, S_OK, "I2 -7"},
      {Variant(u"1,234"), VT_I4, 0, S_OK, "I4 1234"},
      {Variant(u"2.5"), VT_I4, 0, S_OK, "I4 2"},
      {Variant(u"3.5"), VT_I4, 0, S_OK, "I4 4"},
      {Variant(u"-2.5"), VT_I4, 0, S_OK, "I4 -2"},
      {Variant(u"1.5e2"), VT_R8, 0, S_OK, "R8 150.000000"},
      {Variant(u"255"), VT_UI1, 0, S_OK, "UI1 255"},
      // Text that is no number.
      {Variant(u"12abc"), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      {Variant(u""), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      {Variant(u"."), VT_R8, 0, DISP_E_TYPEMISMATCH, ""},
      {Variant(u"1e"), VT_R8, 0, DISP_E_TYPEMISMATCH, ""},
      {Variant(u",1"), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      // Out of range.
      {Variant(u"32768"), VT_I2, 0, DISP_E_OVERFLOW, ""},
      {Variant(u"256"), VT_UI1, 0, DISP_E_OVERFLOW, ""},
      {Variant(u"1e400"), VT_R8, 0, DISP_E_OVERFLOW, ""},
      {Variant(LONG{70000}), VT_I2, 0, DISP_E_OVERFLOW, ""},
      {Variant(LONG{-1}), VT_UI4, 0, DISP_E_OVERFLOW, ""},
      {Variant(ULONG{0x80000000u}), VT_I4, 0, DISP_E_OVERFLOW, ""},
      {Variant(2147483647.5), VT_I4, 0, DISP_E_OVERFLOW, ""},
      {Variant(1e39), VT_R4, 0, DISP_E_OVERFLOW, ""},
      // Numbers between themselves.
      {Variant(SHORT{-3}), VT_I4, 0, S_OK, "I4 -3"},
      {Variant(LONG{-32768}), VT_I2, 0, S_OK, "I2 -32768"},
      {Variant(1.25f), VT_R8, 0, S_OK, "R8 1.250000"},
      {Variant(LONG{12}), VT_INT, 0, S_OK, "INT 12"},
      // Numbers to text.
      {Variant(LONG{12}), VT_BSTR, 0, S_OK, "BSTR '12'"},
      {Variant(LONG{-5}), VT_BSTR, 0, S_OK, "BSTR '-5'"},
      {Variant(0.5), VT_BSTR, 0, S_OK, "BSTR '0.5'"},
      {Variant(1e20), VT_BSTR, 0, S_OK, "BSTR '1E+20'"},
      {Variant(ULONG{4000000000u}), VT_BSTR, 0, S_OK, "BSTR '4000000000'"},
      // Booleans.
      {Variant(true), VT_I4, 0, S_OK, "I4 -1"},
      {Variant(false), VT_I2, 0, S_OK, "I2 0"},
      {Variant(true), VT_UI1, 0, S_OK, "UI1 255"},
      {Variant(LONG{5}), VT_BOOL, 0, S_OK, "BOOL -1"},
      {Variant(0.0), VT_BOOL, 0, S_OK, "BOOL 0"},
      {Variant(true), VT_BSTR, 0, S_OK, "BSTR '-1'"},
      {Variant(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, "BSTR 'True'"},
      {Variant(false), VT_BSTR, VARIANT_ALPHABOOL, S_OK, "BSTR 'False'"},
      {Variant(u"True"), VT_BOOL, 0, S_OK, "BOOL -1"},
      {Variant(u" false "), VT_BOOL, 0, S_OK, "BOOL 0"},
      {Variant(u"-1"), VT_BOOL, 0, S_OK, "BOOL -1"},
      {Variant(u"0"), VT_BOOL, 0, S_OK, "BOOL 0"},
      {Variant(u"yes"), VT_BOOL, 0, DISP_E_TYPEMISMATCH, ""},
      // Empty and null.
      {Variant(), VT_I4, 0, S_OK, "I4 0"},
      {Variant(), VT_BSTR, 0, S_OK, "BSTR ''"},
      {Variant(), VT_BOOL, 0, S_OK, "BOOL 0"},
      {Variant::null(), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      {Variant::null(), VT_BSTR, 0, DISP_E_TYPEMISMATCH, ""},
      {Variant(LONG{12}), VT_NULL, 0, DISP_E_TYPEMISMATCH, ""},
      {Variant(LONG{12}), VT_EMPTY, 0, S_OK, "empty"},
      // Errors convert to nothing else.
      {Variant::error(E_FAIL), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
      {Variant(LONG{1}), VT_ERROR, 0, DISP_E_TYPEMISMATCH, ""},
      // Types this layer does not have.
      {Variant(LONG{1}), 7 /* VT_DATE */, 0, DISP_E_BADVARTYPE, ""},
      {Variant(LONG{1}), VT_BYREF | VT_I4, 0, DISP_E_BADVARTYPE, ""},
  };
  // Each case starts from a fresh empty `out`, so a failed conversion can be told apart by `out`
  // still being VT_EMPTY.
  for (const Case& c : cases) {
    // Tags every failure in the loop with the source and target, since all cases share the same
    // EXPECT lines.
    SCOPED_TRACE(describe(c.from) + " -> vt " + std::to_string(c.to));
    Variant out;
    // `&c.from` converts to a const VARIANT* because Variant derives from VARIANT.
    EXPECT_EQ(VariantChangeType(&out, &c.from, c.flags, c.to), c.result);
    if (c.result != S_OK) {
      EXPECT_EQ(out.vt, VT_EMPTY) << "a failed conversion leaves the destination";
      continue;
    }
    EXPECT_EQ(describe(out), c.expected);
  }
}

// Converts the same object twice, so each changeType must free the old value (the text, then
// nothing) before writing the new one.
TEST(VariantConvert, ConvertsInPlace) {
  Variant v(u"42");
  ASSERT_EQ(v.changeType(VT_I4), S_OK);
  EXPECT_EQ(describe(v), "I4 42");
  ASSERT_EQ(v.changeType(VT_BSTR), S_OK);
  EXPECT_EQ(describe(v), "BSTR '42'");
}

// "forty" fails in parseNumber; since VariantChangeType works on a copy and touches the
// destination only on success, the original text survives.
TEST(VariantConvert, FailureInPlaceKeepsTheValue) {
  Variant v(u"forty");
  EXPECT_EQ(v.changeType(VT_I4), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(describe(v), "BSTR 'forty'");
}

TEST(VariantConvert, ReadsThroughAReference) {
  SHORT source = 300;
  // The variant points at `source`, so the conversion must read 300 through the pointer; 300 fits
  // in text but exceeds UI1's 0..255.
  Variant ref = Variant::byRef(VT_I2, &source);
  Variant out;
  ASSERT_EQ(VariantChangeType(&out, &ref, 0, VT_BSTR), S_OK);
  EXPECT_EQ(describe(out), "BSTR '300'");
  EXPECT_EQ(VariantChangeType(&out, &ref, 0, VT_UI1), DISP_E_OVERFLOW);
}

// The test expects a null BSTR to act as empty text: it is no number and not "true"/"false", so
// VT_BOOL fails with a type mismatch.
TEST(VariantConvert, NullTextIsEmptyText) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = nullptr;
  Variant out;
  EXPECT_EQ(VariantChangeType(&out, &v, 0, VT_BOOL), DISP_E_TYPEMISMATCH);
  // Same type as the source, so the value is copied rather than converted; only the tag is
  // checked, since a null text stays null through VariantCopy.
  ASSERT_EQ(VariantChangeType(&out, &v, 0, VT_BSTR), S_OK);
  EXPECT_EQ(out.vt, VT_BSTR);
}

}  // namespace
