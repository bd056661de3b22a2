/*
 * Writes and removes the registry keys that let in-process classes be found by CLSID and ProgID.
 * registerClasses walks the class list in order, writes each class's keys, then runs its hook with
 * true, and stops at the first failure, leaving earlier classes registered. unregisterClasses runs
 * each hook with false before deleting that class's keys and keeps going after failures, returning
 * the last failing code unless a class has no clsid. modulePathOf supplies the path written under
 * InprocServer32, taken from the loaded library containing a given address.
 */
#include "platform/com/server.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "platform/base/diagnostics.h"
#include "platform/com/class_registry.h"
#include "platform/win32/codepage.h"

namespace kv::com {
namespace {

void complain(std::u16string_view key) {
  kv::diagnosticf("com", "registration: cannot write HKEY_CLASSES_ROOT\\%s", kv::win32::toUtf8(key).c_str());
}

bool writeDefault(std::u16string_view path, std::u16string_view value) {
  if (classes::writeValue(path, u"", value)) return true;
  complain(path);
  return false;
}

bool writeNamed(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
  if (classes::writeValue(path, name, value)) return true;
  complain(path);
  return false;
}

// A null string becomes an empty view, so a missing description writes an empty default value.
std::u16string_view text(const char16_t* s) { return s ? std::u16string_view(s) : std::u16string_view(); }

bool registerClass(const ClassEntry& c, std::u16string_view modulePath) {
  const std::u16string clsidText = guidToString(*c.clsid);
  const std::u16string key = classes::clsidKey(*c.clsid);
  const std::u16string_view description = text(c.description);
  // Because && short-circuits, once one write fails the later ones are skipped, so only the first
  // failing key is logged.
  bool ok = writeDefault(key, description);
  if (c.progId) ok = ok && writeDefault(key + u"\\ProgID", c.progId);
  // versionIndependentValue, when given, is the text written here; the version-independent ProgID
  // key itself is still named by versionIndependentProgId.
  if (c.versionIndependentProgId || c.versionIndependentValue)
    ok = ok && writeDefault(key + u"\\VersionIndependentProgID",
                            c.versionIndependentValue ? c.versionIndependentValue : c.versionIndependentProgId);
  ok = ok && classes::createKey(key + u"\\Programmable");
  ok = ok && writeDefault(key + u"\\InprocServer32", modulePath);
  if (c.threadingModel) ok = ok && writeNamed(key + u"\\InprocServer32", u"ThreadingModel", c.threadingModel);
  if (c.typeLib) ok = ok && writeDefault(key + u"\\TypeLib", guidToString(*c.typeLib));
  if (c.progId) {
    const std::u16string progKey(c.progId);
    ok = ok && writeDefault(progKey, description) && writeDefault(progKey + u"\\CLSID", clsidText);
  }
  if (c.versionIndependentProgId) {
    const std::u16string indKey(c.versionIndependentProgId);
    ok = ok && writeDefault(indKey, description) && writeDefault(indKey + u"\\CLSID", clsidText);
    // CurVer points the version-independent ProgID at the versioned one.
    if (c.progId) ok = ok && writeDefault(indKey + u"\\CurVer", c.progId);
  }
  return ok;
}

bool unregisterClass(const ClassEntry& c) {
  bool ok = classes::deleteTree(classes::clsidKey(*c.clsid));
  // The delete comes before && ok, so every tree is attempted even after an earlier failure.
  if (c.progId) ok = classes::deleteTree(c.progId) && ok;
  if (c.versionIndependentProgId) ok = classes::deleteTree(c.versionIndependentProgId) && ok;
  return ok;
}

}  // namespace

std::u16string modulePathOf(const void* address) {
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return {};
  // dladdr gives the name the library was opened with, which may be relative.
  std::error_code ec;
  // The error_code overload reports failure instead of throwing; on error the name is kept as
  // dladdr gave it.
  std::filesystem::path path = std::filesystem::weakly_canonical(info.dli_fname, ec);
  if (ec) path = info.dli_fname;
  return kv::win32::fromUtf8(path.string());
}

HRESULT registerClasses(std::span<const ClassEntry> classes, std::u16string_view modulePath) {
  // Fails before writing anything when the path is empty.
  if (modulePath.empty()) {
    kv::diagnostic("com", "registration: the server's own path is unknown");
    return SELFREG_E_CLASS;
  }
  for (const ClassEntry& c : classes) {
    if (!c.clsid) return SELFREG_E_CLASS;
    if (!registerClass(c, modulePath)) return SELFREG_E_CLASS;
    if (c.hook) {
      HRESULT hr = c.hook(c, modulePath, true);
      if (FAILED(hr)) return hr;
    }
  }
  return S_OK;
}

HRESULT unregisterClasses(std::span<const ClassEntry> classes, std::u16string_view modulePath) {
  HRESULT result = S_OK;
  for (const ClassEntry& c : classes) {
    if (!c.clsid) return SELFREG_E_CLASS;
    // The hook runs while the class's keys are still in place.
    if (c.hook) {
      HRESULT hr = c.hook(c, modulePath, false);
      if (FAILED(hr)) result = hr;
    }
    if (!unregisterClass(c)) {
      kv::diagnosticf("com", "unregistration: cannot remove the keys of %s", guidToUtf8(*c.clsid).c_str());
      result = SELFREG_E_CLASS;
    }
  }
  return result;
}

}  // namespace kv::com
