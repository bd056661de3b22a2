// Creating objects through the registry: a CLSID (or a ProgID naming one)
// leads to HKEY_CLASSES_ROOT\CLSID\{clsid}\InprocServer32, the server library
// is loaded with LoadLibraryW and asked for the class through its
// DllGetClassObject. Loaded servers stay loaded until CoFreeUnusedLibraries
// finds that they allow unloading.
#pragma once

#include "platform/com/class_factory.h"
#include "platform/com/guid.h"

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
constexpr DWORD CLSCTX_SERVER = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
constexpr DWORD CLSCTX_ALL = CLSCTX_SERVER | CLSCTX_INPROC_HANDLER;

// Only in-process servers exist: a context without CLSCTX_INPROC_SERVER finds
// no class (REGDB_E_CLASSNOTREG). An unregistered class gives
// REGDB_E_CLASSNOTREG, a server that cannot be loaded the system error as an
// HRESULT, one without DllGetClassObject CO_E_ERRORINDLL, and a thread that
// has not initialised COM CO_E_NOTINITIALIZED.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, LPVOID serverInfo, REFIID iid, LPVOID* object);

// HKCR\<ProgID>\CLSID. A version-independent ProgID with CurVer is followed to
// its current version first. CO_E_CLASSSTRING when no class is found.
HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// HKCR\CLSID\{clsid}\ProgID, in memory from CoTaskMemAlloc;
// REGDB_E_CLASSNOTREG when there is none.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// Asks every loaded server whether it can be unloaded (DllCanUnloadNow) and
// unloads those that answer S_OK.
void CoFreeUnusedLibraries();
