/*
 * Implements in-process object creation. CoGetClassObject answers the built-in global interface
 * table class itself; for any other class it reads the server path under the class's
 * InprocServer32 key, loads that library and calls its DllGetClassObject. Loaded libraries are
 * remembered in a process-wide cache guarded by a recursive mutex, with one library reference per
 * cached module and the library's DllCanUnloadNow if it exports one. CoFreeUnusedLibraries is the
 * only place that drops a cached library. The ProgID and string conversions read the same registry
 * through the class registry.
 */
#include "platform/com/creation.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/diagnostics.h"
#include "platform/com/apartment.h"
#include "platform/com/class_registry.h"
#include "platform/com/git.h"
#include "platform/com/server.h"
#include "platform/com/task_mem.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/library.h"

namespace {

// canUnloadNow is null when the library exports no DllCanUnloadNow; CoFreeUnusedLibraries never
// unloads such a server.
struct LoadedServer {
  HMODULE module;
  DllCanUnloadNowFunction canUnloadNow;
};

// The servers this process has loaded for COM. Each holds one reference of
// its library. Recursive: a server's DllGetClassObject may create objects of
// other servers.
struct ServerCache {
  std::recursive_mutex lock;
  std::vector<LoadedServer> servers;
};

ServerCache& cache() {
  // Never destroyed: at process exit, libraries must not be unloaded under
  // objects that other static destructors may still release.
  static ServerCache* c = new ServerCache;
  return *c;
}

HRESULT lastErrorResult() {
  DWORD code = GetLastError();
  // A failed load that leaves no system error code still gives a failure HRESULT.
  return code ? HRESULT_FROM_WIN32(code) : CO_E_DLLNOTFOUND;
}

// Loads (or finds) the server library of `path` and asks it for the class.
HRESULT classObjectFromServer(const std::u16string& path, REFCLSID clsid, REFIID iid, void** object) {
  ServerCache& c = cache();
  std::lock_guard guard(c.lock);
  // Every LoadLibraryW adds a library reference, even for a library already loaded; the known
  // check below balances it.
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) {
    kv::diagnosticf("com", "cannot load the server %s of class %s", kv::win32::toUtf8(path).c_str(),
                    kv::com::guidToUtf8(clsid).c_str());
    return lastErrorResult();
  }
  // One reference per cached server: a second load of the same library (by
  // another name, too) gives back its extra reference.
  bool known = false;
  for (const LoadedServer& s : c.servers) {
    if (s.module == module) {
      known = true;
      break;
    }
  }
  auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(module, "DllGetClassObject"));
  if (!getClassObject) {
    kv::diagnosticf("com", "%s has no DllGetClassObject", kv::win32::toUtf8(path).c_str());
    // Only the reference just taken is given back; a library already cached keeps its own.
    FreeLibrary(module);
    return CO_E_ERRORINDLL;
  }
  if (known) {
    FreeLibrary(module);
  } else {
    auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(GetProcAddress(module, "DllCanUnloadNow"));
    c.servers.push_back({module, canUnload});
  }
  // Asked under the lock, so that CoFreeUnusedLibraries cannot unload the
  // library before the class object exists and holds it.
  return getClassObject(clsid, iid, object);
}

HRESULT builtInClassObject(REFCLSID clsid, REFIID iid, void** object, bool& found);

}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!kv::com::comUsableOnThisThread()) return CO_E_NOTINITIALIZED;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  bool builtIn = false;
  HRESULT hr = builtInClassObject(clsid, iid, object, builtIn);
  // The built-in class is answered without touching the registry, whatever its result.
  if (builtIn) return hr;
  auto path = kv::com::classes::readDefault(kv::com::classes::clsidKey(clsid) + u"\\InprocServer32");
  // A missing default value and an empty one both count as an unregistered class.
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  return classObjectFromServer(*path, clsid, iid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  kv::com::ComPtr<IClassFactory> factory;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, factory.putVoid());
  if (FAILED(hr)) return hr;
  // The ComPtr releases the factory when it goes out of scope, after CreateInstance has made the
  // object.
  return factory->CreateInstance(outer, iid, object);
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  *clsid = CLSID_NULL;
  std::u16string name(progId);
  if (name.empty()) return CO_E_CLASSSTRING;
  auto clsidOf = [](const std::u16string& key) -> std::optional<GUID> {
    auto text = kv::com::classes::readDefault(key + u"\\CLSID");
    return text ? kv::com::parseGuid(*text) : std::nullopt;
  };
  std::optional<GUID> found;
  // A ProgID whose CurVer names a versioned ProgID takes that ProgID's CLSID; if that lookup finds
  // nothing, the ProgID's own CLSID key is tried.
  if (auto current = kv::com::classes::readDefault(name + u"\\CurVer"); current && !current->empty())
    found = clsidOf(*current);
  if (!found) found = clsidOf(name);
  if (!found) return CO_E_CLASSSTRING;
  *clsid = *found;
  return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
  if (!progId) return E_INVALIDARG;
  *progId = nullptr;
  auto text = kv::com::classes::readDefault(kv::com::classes::clsidKey(clsid) + u"\\ProgID");
  if (!text || text->empty()) return REGDB_E_CLASSNOTREG;
  auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((text->size() + 1) * sizeof(OLECHAR)));
  if (!copy) return E_OUTOFMEMORY;
  // Copies the terminating zero too; the caller frees the string with CoTaskMemFree.
  std::memcpy(copy, text->c_str(), (text->size() + 1) * sizeof(OLECHAR));
  *progId = copy;
  return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!text) {
    *clsid = CLSID_NULL;
    return S_OK;
  }
  std::u16string_view view(text);
  if (!view.empty() && view.front() == u'{') {
    // A braced GUID is exactly 38 characters: 32 hex digits, 4 hyphens and 2 braces. Text of any
    // other length that starts with a brace is rejected, not tried as a ProgID.
    auto parsed = view.size() == 38 ? kv::com::parseGuid(view) : std::nullopt;
    if (!parsed) return CO_E_CLASSSTRING;
    *clsid = *parsed;
    return S_OK;
  }
  // Text that does not start with a brace is taken as a ProgID.
  return CLSIDFromProgID(text, clsid);
}

void CoFreeUnusedLibraries() {
  ServerCache& c = cache();
  std::vector<HMODULE> unload;
  {
    std::lock_guard guard(c.lock);
    for (auto it = c.servers.begin(); it != c.servers.end();) {
      // DllCanUnloadNow is asked under the lock, so no other thread can fetch a class object from
      // the library between its answer and the erase.
      if (it->canUnloadNow && it->canUnloadNow() == S_OK) {
        unload.push_back(it->module);
        it = c.servers.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Freed after the lock is released. Each module has already left the list, so a concurrent load
  // of the same library adds a fresh entry with its own reference, which keeps the library loaded
  // past this call.
  for (HMODULE module : unload) FreeLibrary(module);
}

namespace {

HRESULT builtInClassObject(REFCLSID clsid, REFIID iid, void** object, bool& found) {
  found = false;
  if (clsid == CLSID_StdGlobalInterfaceTable) {
    found = true;
    return kv::com::globalInterfaceTableFactory(iid, object);
  }
  // S_OK with found false: the caller ignores this result and goes on to the registry.
  return S_OK;
}

}  // namespace
