/*
 * Makes and calls one IDispatch object. CreateByProgId resolves the ProgID to a CLSID and creates
 * an in-process instance; Call invokes a method by DISPID, and CallByName first looks up the
 * DISPID. AsLong and AsText turn a result VARIANT into a number or a text. lastResult_ holds the
 * HRESULT of the last step taken.
 */
#include "mainprog/kit/services/late_bound.h"

#include <string>

#include "platform/com/bstr.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"

bool LateBound::CreateByProgId(std::u16string_view progId) {
  // Drops any earlier object first, so a failure leaves Created false rather than keeping the old
  // object.
  object_ = nullptr;
  const std::u16string id(progId);
  CLSID clsid;
  lastResult_ = CLSIDFromProgID(id.c_str(), &clsid);
  if (FAILED(lastResult_)) return false;
  lastResult_ = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, object_.putVoid());
  if (FAILED(lastResult_)) object_ = nullptr;
  return Created();
}

kv::com::Variant LateBound::Call(DISPID id, std::initializer_list<VARIANT> args) {
  kv::com::Variant result;
  if (!object_) {
    lastResult_ = E_POINTER;
    return result;
  }
  lastResult_ =
      kv::com::invoke(object_.get(), id, DISPATCH_METHOD, args.begin(), static_cast<UINT>(args.size()), &result);
  // On failure a fresh empty variant is returned, not whatever Invoke may have put in result.
  if (FAILED(lastResult_)) return kv::com::Variant();
  return result;
}

kv::com::Variant LateBound::CallByName(std::u16string_view name, std::initializer_list<VARIANT> args) {
  DISPID id = 0;
  if (!object_) {
    lastResult_ = E_POINTER;
    return kv::com::Variant();
  }
  lastResult_ = kv::com::getDispId(object_.get(), name, &id);
  if (FAILED(lastResult_)) return kv::com::Variant();
  return Call(id, args);
}

LONG AsLong(const VARIANT& v, LONG fallback) {
  kv::com::Variant converted;
  // VT_EMPTY is tested first because VariantChangeType would turn it into 0, while a failed call
  // should give the fallback.
  if (v.vt == VT_EMPTY || FAILED(VariantChangeType(&converted, &v, 0, VT_I4))) return fallback;
  return converted.lVal;
}

std::u16string AsText(const VARIANT& v) {
  // A BSTR is copied directly, without a conversion.
  if (v.vt == VT_BSTR) return std::u16string(kv::com::bstrView(v.bstrVal));
  kv::com::Variant converted;
  if (v.vt == VT_EMPTY || FAILED(VariantChangeType(&converted, &v, 0, VT_BSTR))) return {};
  return std::u16string(kv::com::bstrView(converted.bstrVal));
}
