// Per-thread COM initialisation. Calls nest: the first CoInitialize of a
// thread answers S_OK, later ones S_FALSE, and each needs its CoUninitialize.
// Objects are created only on initialised threads, or on any thread while
// some thread of the process holds the multithreaded apartment, as on Windows.
// Apartments are not enforced otherwise: an interface pointer may be used
// from any thread (the suite's objects guard their own state).
#pragma once

#include "platform/com/hresult.h"
#include "platform/win32/types.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

HRESULT CoInitialize(LPVOID reserved);
// RPC_E_CHANGED_MODE when the thread is already in the other apartment kind.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
void CoUninitialize();

namespace kv::com {

// Whether the calling thread may create objects now.
bool comUsableOnThisThread();

}  // namespace kv::com
