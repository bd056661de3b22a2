#include "platform/com/dispatch_table.h"

#include <cstring>

namespace kv::com {
namespace {

char16_t foldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

// Member names are ASCII identifiers; Automation matches them ignoring case.
bool sameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (foldAscii(a[i]) != foldAscii(b[i])) return false;
  return true;
}

// The entry that serves `flags` for `id`: a method before a property get (a
// client may ask for either), a put or putref only when asked for.
const DispMember* findMember(std::span<const DispMember> members, DISPID id, WORD flags) {
  const DispMember* get = nullptr;
  const DispMember* put = nullptr;
  const DispMember* putRef = nullptr;
  for (const DispMember& m : members) {
    if (m.id != id) continue;
    switch (m.kind) {
      case MemberKind::Method:
        if (flags & DISPATCH_METHOD) return &m;
        break;
      case MemberKind::Get:
        get = &m;
        break;
      case MemberKind::Put:
        put = &m;
        break;
      case MemberKind::PutRef:
        putRef = &m;
        break;
    }
  }
  if ((flags & DISPATCH_PROPERTYGET) && get) return get;
  if ((flags & DISPATCH_PROPERTYPUT) && put) return put;
  if ((flags & DISPATCH_PROPERTYPUTREF) && putRef) return putRef;
  return nullptr;
}

// One argument converted to its parameter type. `owned` says whether the
// converted value must be cleared after the call (a borrowed argument is the
// caller's own value, passed on as it is).
HRESULT prepareArgument(VARIANT& source, VARTYPE type, VARIANT& converted, bool& owned) {
  owned = false;
  if (source.vt == VT_ERROR && source.scode == DISP_E_PARAMNOTFOUND) return DISP_E_PARAMNOTOPTIONAL;
  if (type & VT_BYREF) {
    // An [out] argument must be a reference of exactly the parameter's type.
    if (source.vt != type || !source.byref) return DISP_E_TYPEMISMATCH;
    converted = source;
    return S_OK;
  }
  if (type == VT_VARIANT) {
    if (!(source.vt & VT_BYREF)) {
      converted = source;
      return S_OK;
    }
    owned = true;
    VariantInit(&converted);
    return VariantCopyInd(&converted, &source);
  }
  if (source.vt == type) {
    converted = source;
    return S_OK;
  }
  owned = true;
  VariantInit(&converted);
  HRESULT hr = VariantChangeType(&converted, &source, 0, type);
  if (hr == DISP_E_BADVARTYPE) hr = DISP_E_TYPEMISMATCH;
  return hr;
}

}  // namespace

HRESULT dispatchGetIDsOfNames(std::span<const DispMember> members, REFIID riid, LPOLESTR* names, UINT count,
                              DISPID* ids) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (count == 0) return S_OK;
  if (!names || !ids) return E_POINTER;
  for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  if (!names[0]) return DISP_E_UNKNOWNNAME;
  std::u16string_view wanted(names[0]);
  for (const DispMember& m : members) {
    if (sameName(m.name, wanted)) {
      ids[0] = m.id;
      // Parameters have no names here: asking for them fails, the member's
      // own id still comes back.
      return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

HRESULT dispatchInvoke(std::span<const DispMember> members, void* object, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) {
  if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
  if (!params || (params->cArgs && !params->rgvarg) || (params->cNamedArgs && !params->rgdispidNamedArgs) ||
      params->cNamedArgs > params->cArgs)
    return E_INVALIDARG;
  const DispMember* member = findMember(members, id, flags);
  if (!member) return DISP_E_MEMBERNOTFOUND;

  // The only named argument understood is the value of a property put.
  const bool isPut = member->kind == MemberKind::Put || member->kind == MemberKind::PutRef;
  for (UINT i = 0; i < params->cNamedArgs; ++i) {
    if (!(isPut && i == 0 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT)) {
      if (argErr) *argErr = i;
      return DISP_E_PARAMNOTFOUND;
    }
  }
  if (params->cArgs != member->paramCount) return DISP_E_BADPARAMCOUNT;

  VARIANT converted[kMaxDispParams];
  bool owned[kMaxDispParams] = {};
  auto release = [&](std::size_t upTo) {
    for (std::size_t i = 0; i < upTo; ++i)
      if (owned[i]) VariantClear(&converted[i]);
  };
  // rgvarg holds the arguments last first; a put's value (named or not) is
  // rgvarg[0], the last parameter, either way.
  const std::size_t n = member->paramCount;
  for (std::size_t i = 0; i < n; ++i) {
    const UINT index = static_cast<UINT>(n - 1 - i);
    HRESULT hr = prepareArgument(params->rgvarg[index], member->params[i], converted[i], owned[i]);
    if (FAILED(hr)) {
      release(i);
      if (argErr) *argErr = index;
      return hr;
    }
  }

  VARIANT value;
  VariantInit(&value);
  if (member->result != VT_VARIANT) value.vt = member->result;
  HRESULT hr = member->invoke(object, converted, &value);
  release(n);

  if (FAILED(hr)) {
    VariantClear(&value);
    if (excepInfo) {
      std::memset(excepInfo, 0, sizeof *excepInfo);
      excepInfo->scode = hr;
    }
    return DISP_E_EXCEPTION;
  }
  if (result) {
    // The caller passes an empty variant; it owns what it receives.
    *result = value;
  } else {
    VariantClear(&value);
  }
  return hr;
}

}  // namespace kv::com
