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
// The path of a loaded module, or of the running program for nullptr: its
// Windows form ("C:\Program Files\Korvale\x.so") inside the machine root's
// drive C, else its host path. A cut name returns `size` with
// ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
