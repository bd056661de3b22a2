// VariantChangeType: the Automation conversions between numbers, booleans,
// texts and interface pointers.
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/com/dispatch.h"
#include "platform/com/variant.h"

namespace {

// A source value reduced to what conversions need.
struct Scalar {
  // Empty is also what any type that scalarOf does not list reduces to.
  enum Kind { Empty, Number, Boolean, Text } kind = Empty;
  double number = 0;  // also the value of a boolean (-1 or 0)
  // Borrows the source variant's text, so a Scalar must not outlive that variant.
  std::u16string_view text;
};

// VT_BOOL is excluded, so booleans take their own paths in toText and toNumber.
bool isNumericType(VARTYPE vt) {
  switch (vt) {
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_UI1:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

Scalar numberOf(double value, Scalar::Kind kind = Scalar::Number) {
  Scalar s;
  s.kind = kind;
  s.number = value;
  return s;
}

// By the time convert calls this, null, error and interface sources have been turned away, so
// Empty here means VT_EMPTY.
Scalar scalarOf(const VARIANT& v) {
  Scalar s;
  switch (v.vt) {
    case VT_I2:
      s = numberOf(static_cast<double>(v.iVal));
      break;
    case VT_I4:
      s = numberOf(static_cast<double>(v.lVal));
      break;
    case VT_INT:
      s = numberOf(static_cast<double>(v.intVal));
      break;
    case VT_UI1:
      s = numberOf(static_cast<double>(v.bVal));
      break;
    case VT_UI4:
      s = numberOf(static_cast<double>(v.ulVal));
      break;
    case VT_UINT:
      s = numberOf(static_cast<double>(v.uintVal));
      break;
    case VT_R4:
      s = numberOf(static_cast<double>(v.fltVal));
      break;
    case VT_R8:
      s = numberOf(v.dblVal);
      break;
    case VT_BOOL:
      // Any nonzero boolVal counts as true and becomes -1.
      s = numberOf(v.boolVal ? -1.0 : 0.0, Scalar::Boolean);
      break;
    case VT_BSTR:
      s.kind = Scalar::Text;
      s.text = kv::com::bstrView(v.bstrVal);
      break;
    default:
      break;
  }
  return s;
}

// Only these four ASCII blanks are trimmed.
bool isSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view trimmed(std::u16string_view t) {
  while (!t.empty() && isSpace(t.front())) t.remove_prefix(1);
  while (!t.empty() && isSpace(t.back())) t.remove_suffix(1);
  return t;
}

// Only ASCII capitals in `t` are folded, so `word` must be lower case: "True" and "TRUE" both
// match "true".
bool equalsAscii(std::u16string_view t, std::string_view word) {
  if (t.size() != word.size()) return false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    char16_t c = t[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<char16_t>(word[i])) return false;
  }
  return true;
}

// A decimal number: sign, digits (commas allowed between them), an optional
// fraction and exponent, blanks around. DISP_E_TYPEMISMATCH for anything else.
HRESULT parseNumber(std::u16string_view text, double& out) {
  // Blanks around the number are dropped first, so "  -7 " parses as "-7".
  text = trimmed(text);
  std::string ascii;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
  bool digits = false;
  // A comma is taken only once a digit has been seen and is left out of the digits, so "1,234"
  // becomes "1234" while ",1" stops at once and fails.
  while (i < text.size() && ((text[i] >= u'0' && text[i] <= u'9') || (text[i] == u',' && digits))) {
    if (text[i] != u',') ascii += static_cast<char>(text[i]);
    digits = true;
    ++i;
  }
  // Digits after the point count as well, so ".5" is a number while "." alone is not.
  if (i < text.size() && text[i] == u'.') {
    ascii += '.';
    ++i;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      ascii += static_cast<char>(text[i++]);
      digits = true;
    }
  }
  // Text with no digit at all, such as "", "-" or ".", is rejected here.
  if (!digits) return DISP_E_TYPEMISMATCH;
  // The exponent needs at least one digit of its own: "1e" fails and "1.5e2" gives 150.
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii += static_cast<char>(text[i++]);
    bool expDigits = false;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
      ascii += static_cast<char>(text[i++]);
      expDigits = true;
    }
    if (!expDigits) return DISP_E_TYPEMISMATCH;
  }
  // Anything left over, such as "abc" in "12abc", makes the whole text no number.
  if (i != text.size()) return DISP_E_TYPEMISMATCH;
  out = std::strtod(ascii.c_str(), nullptr);  // our own digits: no locale surprises in this form
  // A magnitude too large for a double, such as "1e400", comes back as infinity and is reported as
  // overflow.
  if (std::isinf(out)) return DISP_E_OVERFLOW;
  return S_OK;
}

// Rounds half to even, as Automation rounds when it narrows to an integer.
double roundHalfEven(double x) {
  // A value past the half rounds up, an exact half rounds to the even neighbour: 2.5 gives 2, 3.5
  // gives 4, and -2.5 (floor -3, odd) gives -2.
  double floor = std::floor(x);
  double diff = x - floor;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0)) floor += 1;
  return floor;
}

// An empty source converts to 0 of the target type; text goes through parseNumber, whose mismatch
// or overflow is returned as it is.
HRESULT toNumber(const Scalar& s, VARTYPE target, VARIANT& out) {
  double value = 0;
  bool boolean = false;
  switch (s.kind) {
    case Scalar::Empty:
      break;
    case Scalar::Number:
      value = s.number;
      break;
    case Scalar::Boolean:
      value = s.number;
      boolean = true;
      break;
    case Scalar::Text: {
      HRESULT hr = parseNumber(s.text, value);
      if (FAILED(hr)) return hr;
      break;
    }
  }
  // A NaN source fits no target type and is reported as overflow.
  if (std::isnan(value)) return DISP_E_OVERFLOW;
  // The tag is set before the range checks; on failure the caller clears this result.
  out.vt = target;
  out.llVal = 0;
  if (target == VT_R8) {
    out.dblVal = value;
    return S_OK;
  }
  if (target == VT_R4) {
    // A double beyond the float range, such as 1e39, overflows instead of becoming infinity.
    if (std::fabs(value) > FLT_MAX) return DISP_E_OVERFLOW;
    out.fltVal = static_cast<float>(value);
    return S_OK;
  }
  // Rounding comes before the range test, so 32767.4 fits VT_I2 while 2147483647.5 rounds to
  // 2147483648 and overflows VT_I4.
  double whole = roundHalfEven(value);
  auto inRange = [&](double lo, double hi) { return whole >= lo && whole <= hi; };
  switch (target) {
    case VT_I2:
      if (!inRange(-32768, 32767)) return DISP_E_OVERFLOW;
      out.iVal = static_cast<SHORT>(whole);
      return S_OK;
    case VT_I4:
    case VT_INT:
      // VT_INT shares the 32-bit signed range of VT_I4.
      if (!inRange(-2147483648.0, 2147483647.0)) return DISP_E_OVERFLOW;
      out.lVal = static_cast<LONG>(whole);
      return S_OK;
    case VT_UI1:
      // True is all bits set in an unsigned type, as Automation has it.
      if (boolean && whole < 0) whole = 255;
      // So true, which is -1, becomes 255 instead of overflowing.
      if (!inRange(0, 255)) return DISP_E_OVERFLOW;
      out.bVal = static_cast<BYTE>(whole);
      return S_OK;
    case VT_UI4:
    case VT_UINT:
      // As for VT_UI1, true becomes the all-ones value 4294967295.
      if (boolean && whole < 0) whole = 4294967295.0;
      if (!inRange(0, 4294967295.0)) return DISP_E_OVERFLOW;
      out.ulVal = static_cast<ULONG>(whole);
      return S_OK;
    default:
      return DISP_E_BADVARTYPE;
  }
}

// Empty gives false, numbers and booleans are true when nonzero, and text may be "true" or "false"
// in any case or any number, so "-1" is true, "0" false and "yes" a mismatch.
HRESULT toBoolean(const Scalar& s, VARIANT& out) {
  bool value = false;
  switch (s.kind) {
    case Scalar::Empty:
      break;
    case Scalar::Number:
    case Scalar::Boolean:
      value = s.number != 0;
      break;
    case Scalar::Text: {
      std::u16string_view t = trimmed(s.text);
      if (equalsAscii(t, "true")) {
        value = true;
      } else if (equalsAscii(t, "false")) {
        value = false;
      } else {
        double n = 0;
        HRESULT hr = parseNumber(t, n);
        // Any parse failure, even an overflowing number, is reported as a type mismatch.
        if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
        value = n != 0;
      }
      break;
    }
  }
  out.vt = VT_BOOL;
  out.llVal = 0;
  out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

// %G keeps 15 significant digits for doubles and 7 for floats, dropping trailing zeros and using
// an upper-case exponent only when needed: 0.5 gives "0.5", 1e20 gives "1E+20".
std::string formatNumber(const VARIANT& v) {
  char buf[64];
  switch (v.vt) {
    case VT_R8:
      std::snprintf(buf, sizeof buf, "%.15G", v.dblVal);
      break;
    case VT_R4:
      std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(v.fltVal));
      break;
    case VT_UI4:
      std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v.ulVal));
      break;
    case VT_UINT:
      std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v.uintVal));
      break;
    case VT_UI1:
      std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(v.bVal));
      break;
    case VT_I2:
      std::snprintf(buf, sizeof buf, "%d", v.iVal);
      break;
    case VT_INT:
      std::snprintf(buf, sizeof buf, "%d", v.intVal);
      break;
    default:
      // The default case serves VT_I4.
      std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v.lVal));
      break;
  }
  return buf;
}

// Empty becomes an empty text; booleans give "-1"/"0", or "True"/"False" when either
// VARIANT_ALPHABOOL or VARIANT_LOCALBOOL is set; any other source type is a mismatch.
HRESULT toText(const VARIANT& v, USHORT flags, VARIANT& out) {
  std::string ascii;
  if (v.vt == VT_EMPTY) {
    ascii = "";
  } else if (v.vt == VT_BOOL) {
    if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
      ascii = v.boolVal ? "True" : "False";
    else
      ascii = v.boolVal ? "-1" : "0";
  } else if (isNumericType(v.vt)) {
    ascii = formatNumber(v);
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  // The text is plain ASCII, so widening each char gives the same characters.
  std::u16string text(ascii.begin(), ascii.end());
  BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  if (!b) return E_OUTOFMEMORY;
  out.vt = VT_BSTR;
  out.llVal = 0;
  out.bstrVal = b;
  return S_OK;
}

// Only interface sources convert; a null pointer gives a null pointer of the target type,
// otherwise QueryInterface supplies the new reference that the result owns, and its failure is a
// type mismatch.
HRESULT toInterface(const VARIANT& v, VARTYPE target, VARIANT& out) {
  if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  IUnknown* source = v.vt == VT_DISPATCH ? static_cast<IUnknown*>(v.pdispVal) : v.punkVal;
  out.vt = target;
  out.llVal = 0;
  if (!source) return S_OK;
  void* p = nullptr;
  HRESULT hr = source->QueryInterface(target == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &p);
  if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
  if (target == VT_DISPATCH)
    out.pdispVal = static_cast<IDispatch*>(p);
  else
    out.punkVal = static_cast<IUnknown*>(p);
  return S_OK;
}

// Converts an owned, dereferenced value of another type.
HRESULT convert(const VARIANT& v, USHORT flags, VARTYPE target, VARIANT& out) {
  // The order of these checks sets the rules: any source may become VT_EMPTY, even null and error;
  // a null source fails every other target; only an empty source becomes VT_NULL; errors convert
  // neither way; interface targets are tried before interface sources are refused.
  VariantInit(&out);
  if (target == VT_EMPTY) return S_OK;
  if (v.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
  if (target == VT_NULL) {
    if (v.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
    out.vt = VT_NULL;
    return S_OK;
  }
  if (v.vt == VT_ERROR || target == VT_ERROR) return DISP_E_TYPEMISMATCH;
  if (target == VT_DISPATCH || target == VT_UNKNOWN) return toInterface(v, target, out);
  if (v.vt == VT_DISPATCH || v.vt == VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  if (target == VT_BSTR) return toText(v, flags, out);
  if (target == VT_BOOL) return toBoolean(scalarOf(v), out);
  if (isNumericType(target)) return toNumber(scalarOf(v), target, out);
  return DISP_E_BADVARTYPE;
}

}  // namespace

// The source is copied and dereferenced into `value` first, so `convert` only sees owned plain
// types, and `dest` is written last, which lets it equal `src`.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  // A target may not be a reference or VT_VARIANT, and must be a type isValidVarType knows, so 7
  // and VT_BYREF | VT_I4 give DISP_E_BADVARTYPE.
  if ((vt & VT_BYREF) || vt == VT_VARIANT || !kv::com::isValidVarType(vt)) return DISP_E_BADVARTYPE;
  if (!kv::com::isValidVarType(src->vt)) return DISP_E_BADVARTYPE;
  VARIANT value;
  VariantInit(&value);
  HRESULT hr = VariantCopyInd(&value, src);
  if (FAILED(hr)) return hr;
  VARIANT result;
  // For the same type, the owned copy becomes the result without conversion, so text to text
  // yields a new allocation.
  if (value.vt == vt) {
    result = value;
  } else {
    hr = convert(value, flags, vt, result);
    // The copy is freed whether or not the conversion succeeded.
    VariantClear(&value);
    if (FAILED(hr)) {
      // Frees whatever a failed conversion had set, leaving `dest` as it was.
      VariantClear(&result);
      return hr;
    }
  }
  // `dest` is cleared and replaced only after success, which is why a failed conversion leaves it
  // unchanged.
  VariantClear(dest);
  *dest = result;
  return S_OK;
}

// The locale is ignored: numbers always use '.' as the decimal point.
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID, USHORT flags, VARTYPE vt) {
  return VariantChangeType(dest, src, flags, vt);
}
