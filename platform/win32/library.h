// Loading the suite's shared libraries by their Windows names: "Tonelink.dll"
// is looked up as Tonelink.so in the program folder (the folder of the running
// program), then in the machine root's system folder; a full path (Windows or
// host form) is loaded as given, with ".dll" read as ".so".
#pragma once

#include "platform/win32/types.h"

using FARPROC = void (*)();

HMODULE LoadLibraryW(LPCWSTR name);
HMODULE LoadLibraryA(LPCSTR name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR symbol);
// The host path of a loaded module, or of the running program for nullptr.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
