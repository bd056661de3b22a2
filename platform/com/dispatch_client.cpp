/*
 * Client helpers for late binding: GetIDsOfNames turns a member name into a DISPID, and arguments
 * given in declaration order are reversed into DISPPARAMS before Invoke.
 */
#include "platform/com/dispatch_client.h"

#include <algorithm>
#include <string>
#include <vector>

namespace kv::com {

HRESULT getDispId(IDispatch* object, std::u16string_view name, DISPID* id) {
  if (!object || !id) return E_POINTER;
  // The copy gives a zero-terminated, writable buffer, which a string_view does not promise and
  // the LPOLESTR array of GetIDsOfNames needs.
  std::u16string copy(name);
  LPOLESTR names[] = {copy.data()};
  return object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, id);
}

HRESULT invoke(IDispatch* object, DISPID id, WORD flags, const VARIANT* args, UINT count, VARIANT* result,
               EXCEPINFO* excepInfo, UINT* argErr) {
  if (!object) return E_POINTER;
  if (count && !args) return E_INVALIDARG;
  // Shallow copies: Invoke reads its arguments and writes only through
  // references, so the caller keeps ownership of every value.
  std::vector<VARIANT> reversed(args ? std::vector<VARIANT>(args, args + count) : std::vector<VARIANT>{});
  // Example: args {a, b, c} become rgvarg {c, b, a}.
  std::reverse(reversed.begin(), reversed.end());
  DISPID putId = DISPID_PROPERTYPUT;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  // For a put, the last argument, now rgvarg[0], is named DISPID_PROPERTYPUT; with no arguments
  // there is nothing to name, so cNamedArgs stays 0.
  DISPPARAMS params{reversed.data(), put ? &putId : nullptr, count, put && count ? 1u : 0u};
  if (result) VariantClear(result);
  return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, excepInfo, argErr);
}

HRESULT invoke(IDispatch* object, DISPID id, WORD flags, std::initializer_list<VARIANT> args, VARIANT* result) {
  return invoke(object, id, flags, args.begin(), static_cast<UINT>(args.size()), result);
}

HRESULT invokeByName(IDispatch* object, std::u16string_view name, WORD flags, std::initializer_list<VARIANT> args,
                     VARIANT* result) {
  DISPID id = DISPID_UNKNOWN;
  HRESULT hr = getDispId(object, name, &id);
  if (FAILED(hr)) return hr;
  return invoke(object, id, flags, args, result);
}

}  // namespace kv::com
