#include "platform/win32/library.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/base/diagnostics.h"
#include "platform/win32/buffer_out.h"
#include "platform/win32/case_fold.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"
#include "platform/win32/special_folders.h"

namespace fs = std::filesystem;

namespace kv::win32 {
namespace {

// Handles given out by LoadLibrary and how often each was given, so that
// FreeLibrary never passes dlclose a handle it does not own.
struct LoadedModules {
  std::mutex lock;
  std::unordered_map<void*, int> counts;
};

LoadedModules& loaded() {
  static auto* modules = new LoadedModules;  // outlives other libraries' static destructors
  return *modules;
}

bool debugLoader() {
  const char* flag = std::getenv("KV_DEBUG_LOADER");
  return flag && *flag && *flag != '0';
}

// The file name as it is here: ".dll" becomes ".so", a name without an
// extension gets ".so", and a trailing dot (Windows' "no extension") goes.
std::u16string sharedObjectName(std::u16string name) {
  const size_t slash = name.find_last_of(u"\\/");
  const size_t start = slash == std::u16string::npos ? 0 : slash + 1;
  if (name.size() > start && name.back() == u'.') {
    name.pop_back();
    return name;
  }
  const size_t dot = name.rfind(u'.');
  if (dot == std::u16string::npos || dot < start) return name + u".so";
  if (equalsIgnoringCase(std::u16string_view(name).substr(dot), u".dll")) return name.substr(0, dot) + u".so";
  return name;
}

// The link map of every object in the process, from the program's own.
std::vector<link_map*> linkMaps() {
  std::vector<link_map*> maps;
  void* self = dlopen(nullptr, RTLD_NOW);
  link_map* map = nullptr;
  if (self && dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map) {
    while (map->l_prev) map = map->l_prev;
    for (; map; map = map->l_next) maps.push_back(map);
  }
  return maps;
}

// A handle that names a loaded object: one of ours, or (glibc's dlopen
// handles are link maps) an object loaded some other way.
bool isModule(void* handle) {
  {
    auto& modules = loaded();
    std::lock_guard g(modules.lock);
    if (modules.counts.count(handle)) return true;
  }
  for (link_map* map : linkMaps())
    if (static_cast<void*>(map) == handle) return true;
  return false;
}

fs::path moduleFile(HMODULE module) {
  if (!module) return programPath();
  link_map* map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name) return programPath();
  return map->l_name;
}

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace
}  // namespace kv::win32

using namespace kv::win32;

HMODULE LoadLibraryW(LPCWSTR name) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string file = sharedObjectName(name);
  std::vector<fs::path> candidates;
  if (file.find_first_of(u"\\/:") != std::u16string::npos) {
    candidates.push_back(hostPath(file));
  } else {
    candidates.push_back(resolveIgnoringCase(programFolder() / toUtf8(file)));
    candidates.push_back(hostPath(u"C:\\Windows\\System32\\" + file));
  }
  for (const fs::path& candidate : candidates) {
    if (debugLoader()) kv::diagnosticf("libraries", "LoadLibrary: trying %s", candidate.c_str());
    if (!present(candidate)) continue;
    // An absolute path: dlopen must not search, and the module's name must
    // stay right when the current folder changes.
    std::error_code ec;
    const fs::path absolute = fs::absolute(candidate, ec);
    void* handle = dlopen((ec ? candidate : absolute).c_str(), RTLD_NOW);
    if (!handle) {
      // The file is there but cannot be loaded (missing symbol, wrong
      // format): that is worth a line even outside debugging.
      const char* why = dlerror();
      kv::diagnosticf("libraries", "LoadLibrary: %s", why ? why : candidate.c_str());
      SetLastError(ERROR_MOD_NOT_FOUND);
      return nullptr;
    }
    auto& modules = loaded();
    std::lock_guard g(modules.lock);
    ++modules.counts[handle];
    return static_cast<HMODULE>(handle);
  }
  if (debugLoader()) kv::diagnosticf("libraries", "LoadLibrary: %s not found", toUtf8(name).c_str());
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

HMODULE LoadLibraryA(LPCSTR name) {
  if (!name) return LoadLibraryW(nullptr);
  return LoadLibraryW(toWide(name, CP_ACP).c_str());
}

BOOL FreeLibrary(HMODULE module) {
  {
    auto& modules = loaded();
    std::lock_guard g(modules.lock);
    auto it = modules.counts.find(module);
    if (it == modules.counts.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (--it->second == 0) modules.counts.erase(it);
  }
  // Outside the lock: the library's destructors may load or free others.
  if (dlclose(module) != 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR symbol) {
  // A value below 64K is an export ordinal; shared objects have none.
  if (!symbol || reinterpret_cast<std::uintptr_t>(symbol) < 0x10000) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  void* handle = module;
  if (!handle) {
    handle = dlopen(nullptr, RTLD_NOW);
  } else if (!isModule(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  dlerror();
  void* address = dlsym(handle, symbol);
  if (!address) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(address);
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (module && !isModule(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  bool truncated = false;
  const DWORD n = copyTruncatedW(windowsPath(moduleFile(module)), buffer, size, &truncated);
  if (truncated) {
    // Windows returns the full buffer size when it had to cut the name.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return n;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (module && !isModule(module)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  bool truncated = false;
  const DWORD n = copyTruncatedA(toMultiByte(windowsPath(moduleFile(module)), CP_ACP), buffer, size, &truncated);
  if (truncated) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  SetLastError(ERROR_SUCCESS);
  return n;
}
