// sapi.so: the in-process server of the speech platform's classes, which
// live in libkvsapi; this library only gives them to COM.
#include "platform/sapi/sapi_classes.h"

KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  return kv::com::serverGetClassObject(kv::sapi::speechClasses(), clsid, iid, object);
}

// The objects are counted by libkvsapi, not here: the server stays while any
// of them (or a factory of this library) lives.
KV_COM_EXPORT HRESULT DllCanUnloadNow() {
  return kv::com::thisModule.canUnload() && !kv::sapi::speechObjectsAlive() ? S_OK : S_FALSE;
}

KV_COM_EXPORT HRESULT DllRegisterServer() {
  return kv::com::registerClasses(kv::sapi::speechClasses(),
                                  kv::com::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer)));
}

KV_COM_EXPORT HRESULT DllUnregisterServer() {
  return kv::com::unregisterClasses(kv::sapi::speechClasses(),
                                    kv::com::modulePathOf(reinterpret_cast<const void*>(&DllUnregisterServer)));
}
