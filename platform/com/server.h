// An in-process server: its table of classes and the four entry points that
// COM asks of a server library, defined by one macro.
//
//   constexpr kv::com::ClassEntry kClasses[] = {
//       {&CLSID_Calc, u"KVTest.Calc.1", u"KVTest.Calc", u"Calc Class", u"Apartment", &Calc::create},
//   };
//   KV_COM_SERVER(kClasses)
//
// Registration writes, for each class, under HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                 = description; sub-keys ProgID,
//                                   VersionIndependentProgID, Programmable,
//                                   InprocServer32 (= the library's path, with
//                                   ThreadingModel), TypeLib when given
//   <ProgID>                      = description, with CLSID
//   <version-independent ProgID>  = description, with CLSID and CurVer
// and unregistration removes those keys.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/com/class_factory.h"

namespace kv::com {

struct ClassEntry;

// Extra registry work of a class (control keys and the like), called after the
// standard keys are written (`registering`) or before they are removed.
using RegistrationHook = HRESULT (*)(const ClassEntry& entry, std::u16string_view modulePath, bool registering);

struct ClassEntry {
  const CLSID* clsid;
  const char16_t* progId;                    // may be null
  const char16_t* versionIndependentProgId;  // may be null
  const char16_t* description;
  const char16_t* threadingModel;  // "Apartment", "Both", "Free"; null writes none
  CreateFunction create;
  const GUID* typeLib = nullptr;
  // The VersionIndependentProgID value under the CLSID when it differs from
  // the key that carries CurVer.
  const char16_t* versionIndependentValue = nullptr;
  RegistrationHook hook = nullptr;
};

// The host path of the library that holds `address` (from dladdr), absolute.
std::u16string modulePathOf(const void* address);

// Write or remove the keys of every class; SELFREG_E_CLASS when the registry
// refuses (and a message on stderr says which key).
HRESULT registerClasses(std::span<const ClassEntry> classes, std::u16string_view modulePath);
HRESULT unregisterClasses(std::span<const ClassEntry> classes, std::u16string_view modulePath);

// DllGetClassObject of a class table: a new factory of the server's own module.
KV_COM_HIDDEN inline HRESULT serverGetClassObject(std::span<const ClassEntry> classes, REFCLSID clsid, REFIID iid,
                                                  void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (const ClassEntry& entry : classes) {
    if (*entry.clsid != clsid) continue;
    ClassFactory* factory = nullptr;
    HRESULT hr = ClassFactory::createObject(&factory, entry.create);
    if (FAILED(hr)) return hr;
    hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

}  // namespace kv::com

// The entry points as COM looks them up in a server library.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

#define KV_COM_EXPORT extern "C" __attribute__((visibility("default")))

#define KV_COM_SERVER(classTable)                                                                                      \
  KV_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {                                 \
    return ::kv::com::serverGetClassObject(classTable, clsid, iid, object);                                            \
  }                                                                                                                    \
  KV_COM_EXPORT HRESULT DllCanUnloadNow() { return ::kv::com::thisModule.canUnload() ? S_OK : S_FALSE; }               \
  KV_COM_EXPORT HRESULT DllRegisterServer() {                                                                          \
    return ::kv::com::registerClasses(classTable,                                                                      \
                                      ::kv::com::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer)));     \
  }                                                                                                                    \
  KV_COM_EXPORT HRESULT DllUnregisterServer() {                                                                        \
    return ::kv::com::unregisterClasses(classTable,                                                                    \
                                        ::kv::com::modulePathOf(reinterpret_cast<const void*>(&DllUnregisterServer))); \
  }
