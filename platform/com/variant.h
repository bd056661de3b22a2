// VARIANT: the tagged value of Automation, for the types the suite passes
// (numbers, booleans, texts, interface pointers, errors, and references to
// them), with the Windows functions that copy, clear and convert it.
// Variant owns one.
#pragma once

#include <string_view>

#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

class IDispatch;

using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,  // only as VT_BYREF | VT_VARIANT, or as "any type" in a signature
  VT_UNKNOWN = 13,
  VT_UI1 = 17,
  VT_UI4 = 19,
  VT_INT = 22,
  VT_UINT = 23,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    ULONG ulVal;
    INT intVal;
    UINT uintVal;
    BYTE* pbVal;
    SHORT* piVal;
    LONG* plVal;
    FLOAT* pfltVal;
    DOUBLE* pdblVal;
    VARIANT_BOOL* pboolVal;
    SCODE* pscode;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    VARIANT* pvarVal;
    ULONG* pulVal;
    INT* pintVal;
    UINT* puintVal;
    void* byref;
  };
};
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
using LPVARIANTARG = VARIANT*;

// VariantChangeType flags.
constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
constexpr USHORT VARIANT_ALPHABOOL = 0x02;  // booleans become "True"/"False", not "-1"/"0"
constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
constexpr USHORT VARIANT_LOCALBOOL = 0x10;

void VariantInit(VARIANTARG* v);
// Frees what the variant owns (text, interface reference) and empties it;
// DISP_E_BADVARTYPE for a type this layer does not know.
HRESULT VariantClear(VARIANTARG* v);
// Clears `dest`, then copies `src` (a new text, a new reference). A reference
// (VT_BYREF) is copied as the same reference.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// As VariantCopy, but a reference is replaced by a copy of what it points to.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);
// Converts as Automation does: "12" <-> 12, VARIANT_TRUE <-> -1 (or "True"
// with VARIANT_ALPHABOOL), numbers out of range give DISP_E_OVERFLOW, text that
// is no number DISP_E_TYPEMISMATCH. `src` may be a reference and may equal
// `dest`; on failure `dest` is left unchanged. Numbers read and write with '.'
// as the decimal point whatever the locale.
HRESULT VariantChangeType(VARIANTARG* dest, const VARIANTARG* src, USHORT flags, VARTYPE vt);
HRESULT VariantChangeTypeEx(VARIANTARG* dest, const VARIANTARG* src, LCID lcid, USHORT flags, VARTYPE vt);

namespace kv::com {

// Whether a variant of this type is one this layer handles.
bool isValidVarType(VARTYPE vt);

// An owned VARIANT: cleared when it goes.
class Variant : public VARIANT {
 public:
  Variant() { VariantInit(this); }
  Variant(const Variant& other) : Variant() { VariantCopy(this, &other); }
  Variant(Variant&& other) noexcept : VARIANT(other) { VariantInit(&other); }
  explicit Variant(const VARIANT& other) : Variant() { VariantCopy(this, &other); }
  Variant(LONG v) : Variant() { setValue(VT_I4).lVal = v; }
  Variant(SHORT v) : Variant() { setValue(VT_I2).iVal = v; }
  Variant(BYTE v) : Variant() { setValue(VT_UI1).bVal = v; }
  Variant(ULONG v) : Variant() { setValue(VT_UI4).ulVal = v; }
  Variant(FLOAT v) : Variant() { setValue(VT_R4).fltVal = v; }
  Variant(DOUBLE v) : Variant() { setValue(VT_R8).dblVal = v; }
  Variant(bool v) : Variant() { setValue(VT_BOOL).boolVal = v ? VARIANT_TRUE : VARIANT_FALSE; }
  Variant(std::u16string_view text) : Variant() {
    setValue(VT_BSTR).bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  Variant(const char16_t* text) : Variant(std::u16string_view(text ? text : u"")) {}
  // A BSTR too (copied up to its first zero character).
  Variant(char16_t* text) : Variant(static_cast<const char16_t*>(text)) {}
  // Takes a new reference.
  explicit Variant(IDispatch* p);
  explicit Variant(IUnknown* p);
  // Any other pointer would silently become a boolean.
  template <class T>
  Variant(T*) = delete;
  ~Variant() { VariantClear(this); }

  Variant& operator=(const Variant& other) {
    if (this != &other) VariantCopy(this, &other);
    return *this;
  }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(this);
      static_cast<VARIANT&>(*this) = other;
      VariantInit(&other);
    }
    return *this;
  }

  // VARIANT_BOOL is a SHORT, so Variant(VARIANT_TRUE) is VT_I2; a VT_BOOL
  // comes from a bool or from this.
  static Variant boolean(VARIANT_BOOL value) { return Variant(value != VARIANT_FALSE); }
  static Variant error(SCODE code) {
    Variant v;
    v.setValue(VT_ERROR).scode = code;
    return v;
  }
  static Variant null() {
    Variant v;
    v.vt = VT_NULL;
    return v;
  }
  // A reference to the caller's storage: VT_BYREF | `type`, pointing at `target`.
  static Variant byRef(VARTYPE type, void* target) {
    Variant v;
    v.vt = static_cast<VARTYPE>(VT_BYREF | type);
    v.byref = target;
    return v;
  }

  void clear() { VariantClear(this); }
  // Hands the value to the caller (who clears it) and leaves this empty.
  VARIANT detach() {
    VARIANT v = *this;
    VariantInit(this);
    return v;
  }
  HRESULT changeType(VARTYPE type, USHORT flags = 0) { return VariantChangeType(this, this, flags, type); }

 private:
  Variant& setValue(VARTYPE type) {
    vt = type;
    llVal = 0;
    return *this;
  }
};

}  // namespace kv::com
