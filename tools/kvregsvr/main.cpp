// kvregsvr [/u] LIBRARY
// Loads an in-process server (a path, or a Windows name such as
// "Talkcore4.dll" looked up in the program folder and the system folder) and
// calls its DllRegisterServer, or DllUnregisterServer with /u.
#include <cstdio>
#include <string>

#include "platform/com/apartment.h"
#include "platform/com/server.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/library.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: kvregsvr [/u] LIBRARY\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  std::string library;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "/u" || arg == "/U" || arg == "-u") {
      unregister = true;
    } else if (library.empty() && !arg.empty() && arg != "-h" && arg != "--help" && arg != "/?") {
      library = arg;
    } else {
      return usage();
    }
  }
  if (library.empty()) return usage();

  HMODULE module = LoadLibraryW(kv::win32::fromUtf8(library).c_str());
  if (!module) {
    const DWORD error = GetLastError();
    std::fprintf(stderr, "kvregsvr: cannot load %s: %s\n", library.c_str(),
                 kv::win32::toUtf8(kv::win32::errorText(error)).c_str());
    return 1;
  }
  const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  auto function = reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, entry));
  if (!function) {
    std::fprintf(stderr, "kvregsvr: %s is not a COM server (it has no %s)\n", library.c_str(), entry);
    FreeLibrary(module);
    return 1;
  }
  // A server may create objects while it registers.
  const HRESULT initialised = CoInitialize(nullptr);
  const HRESULT hr = function();
  if (SUCCEEDED(initialised)) CoUninitialize();
  FreeLibrary(module);
  if (FAILED(hr)) {
    std::fprintf(stderr, "kvregsvr: %s in %s failed (HRESULT 0x%08X)\n", entry, library.c_str(),
                 static_cast<unsigned>(hr));
    return 1;
  }
  std::printf("%s in %s succeeded.\n", entry, library.c_str());
  return 0;
}
