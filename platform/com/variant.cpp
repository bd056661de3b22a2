/*
 * Implements the life cycle of a VARIANT: a type check shared by every function here, Variant
 * constructors that take an interface reference, and VariantInit, VariantClear, VariantCopy and
 * VariantCopyInd. Clear frees only what a plain value owns (a text or an interface reference) and
 * Copy duplicates exactly those, so for a reference variant only the pointer is copied and nothing
 * behind it is freed. VariantCopyInd reads through one level of reference with dereference, which
 * borrows the target, and then copies that into an owned value.
 */
#include "platform/com/variant.h"

#include "platform/com/dispatch.h"

namespace kv::com {

// Any bit beyond the type mask and VT_BYREF makes the type invalid; VT_EMPTY and VT_NULL are valid
// only as plain values and VT_VARIANT only as a reference, so 0x4003 passes while 0x4000 and 12
// alone fail.
bool isValidVarType(VARTYPE vt) {
  const VARTYPE base = vt & VT_TYPEMASK;
  if ((vt & ~(VT_TYPEMASK | VT_BYREF)) != 0) return false;
  switch (base) {
    case VT_EMPTY:
    case VT_NULL:
      return (vt & VT_BYREF) == 0;
    case VT_VARIANT:
      return (vt & VT_BYREF) != 0;
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_UI1:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
      return true;
    default:
      return false;
  }
}

// The AddRef balances the Release done by VariantClear when the Variant is destroyed.
Variant::Variant(IDispatch* p) : Variant() {
  vt = VT_DISPATCH;
  pdispVal = p;
  if (p) p->AddRef();
}

Variant::Variant(IUnknown* p) : Variant() {
  vt = VT_UNKNOWN;
  punkVal = p;
  if (p) p->AddRef();
}

}  // namespace kv::com

// Writing llVal zeroes the value through its 64-bit member; a null argument is ignored.
void VariantInit(VARIANTARG* v) {
  if (!v) return;
  v->vt = VT_EMPTY;
  v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
  v->llVal = 0;
}

HRESULT VariantClear(VARIANTARG* v) {
  if (!v) return E_INVALIDARG;
  if (!kv::com::isValidVarType(v->vt)) return DISP_E_BADVARTYPE;
  // A VT_BYREF type matches none of these cases, so the storage it points at is never freed.
  switch (v->vt) {
    case VT_BSTR:
      SysFreeString(v->bstrVal);
      break;
    case VT_DISPATCH:
      if (v->pdispVal) v->pdispVal->Release();
      break;
    case VT_UNKNOWN:
      if (v->punkVal) v->punkVal->Release();
      break;
    default:
      break;
  }
  VariantInit(v);
  return S_OK;
}

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
  if (!dest || !src) return E_INVALIDARG;
  // Without this early return, clearing `dest` would free the very text or reference about to be
  // copied.
  if (dest == src) return S_OK;
  if (!kv::com::isValidVarType(src->vt)) return DISP_E_BADVARTYPE;
  // Clearing first means an invalid type already in `dest` stops the copy with that error while
  // `dest` is left untouched.
  HRESULT hr = VariantClear(dest);
  if (FAILED(hr)) return hr;
  // The bitwise copy is already correct for numbers and references; only texts and interfaces need
  // a new resource below.
  VARIANT copy = *src;
  switch (src->vt) {
    case VT_BSTR:
      if (src->bstrVal) {
        // Copying by byte length keeps the exact length, including any embedded zero characters; a
        // null text stays null.
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(src->bstrVal), SysStringByteLen(src->bstrVal));
        // On this failure `dest` has already been cleared and stays empty.
        if (!copy.bstrVal) return E_OUTOFMEMORY;
      }
      break;
    case VT_DISPATCH:
      if (copy.pdispVal) copy.pdispVal->AddRef();
      break;
    case VT_UNKNOWN:
      if (copy.punkVal) copy.punkVal->AddRef();
      break;
    default:
      break;
  }
  *dest = copy;
  return S_OK;
}

namespace {

// The value a reference points at, as a (non-owning) variant of the base type.
HRESULT dereference(const VARIANT& src, VARIANT& out) {
  // `out` borrows the target's text or interface pointer without a new reference, so callers must
  // copy it before keeping it.
  VariantInit(&out);
  // A null target pointer is rejected before any read through it.
  if (!src.byref) return E_INVALIDARG;
  const VARTYPE base = src.vt & VT_TYPEMASK;
  out.vt = base;
  switch (base) {
    case VT_I2:
      out.iVal = *src.piVal;
      break;
    case VT_I4:
      out.lVal = *src.plVal;
      break;
    case VT_R4:
      out.fltVal = *src.pfltVal;
      break;
    case VT_R8:
      out.dblVal = *src.pdblVal;
      break;
    case VT_BSTR:
      out.bstrVal = *src.pbstrVal;
      break;
    case VT_DISPATCH:
      out.pdispVal = *src.ppdispVal;
      break;
    case VT_ERROR:
      out.scode = *src.pscode;
      break;
    case VT_BOOL:
      out.boolVal = *src.pboolVal;
      break;
    case VT_UNKNOWN:
      out.punkVal = *src.ppunkVal;
      break;
    case VT_UI1:
      out.bVal = *src.pbVal;
      break;
    case VT_UI4:
      out.ulVal = *src.pulVal;
      break;
    case VT_INT:
      out.intVal = *src.pintVal;
      break;
    case VT_UINT:
      out.uintVal = *src.puintVal;
      break;
    case VT_VARIANT:
      // One level only: a reference to a reference is malformed.
      if ((src.pvarVal->vt & VT_BYREF) || !kv::com::isValidVarType(src.pvarVal->vt)) return E_INVALIDARG;
      // The inner variant is copied bit for bit, still borrowed, and may be of any valid plain
      // type.
      out = *src.pvarVal;
      break;
    default:
      return DISP_E_BADVARTYPE;
  }
  return S_OK;
}

}  // namespace

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!kv::com::isValidVarType(src->vt)) return DISP_E_BADVARTYPE;
  // A plain value needs no dereferencing and is copied as it is.
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  VARIANT target;
  HRESULT hr = dereference(*src, target);
  if (FAILED(hr)) return hr;
  // Copy first: `dest` may be `src` itself.
  VARIANT copy;
  VariantInit(&copy);
  hr = VariantCopy(&copy, &target);
  if (FAILED(hr)) return hr;
  // When `dest` is `src`, it is a VT_BYREF variant here, so this clear frees nothing the new copy
  // depends on.
  VariantClear(dest);
  *dest = copy;
  return S_OK;
}
