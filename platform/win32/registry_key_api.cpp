// The registry functions that open, create, close and delete keys (W forms).
#include <cstring>

#include "platform/win32/error.h"
#include "platform/win32/registry_keys.h"

using namespace kv::win32::reg;

namespace {

constexpr LONG kSuccess = ERROR_SUCCESS;
constexpr LONG code(DWORD error) { return static_cast<LONG>(error); }

// Generic and "maximum allowed" rights grant what they stand for; the owner
// of the machine root is granted everything it asks.
REGSAM grantedAccess(REGSAM asked) {
  constexpr REGSAM kMaximumAllowed = 0x02000000, kGenericAll = 0x10000000, kGenericWrite = 0x40000000,
                   kGenericRead = 0x80000000;
  REGSAM granted = asked & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  if (granted & (kMaximumAllowed | kGenericAll)) granted |= KEY_ALL_ACCESS;
  if (granted & kGenericRead) granted |= KEY_READ;
  if (granted & kGenericWrite) granted |= KEY_WRITE;
  return granted;
}

// Keys that every machine has and no program may delete: the hive roots,
// HKLM\SOFTWARE, HKLM\SOFTWARE\Classes (HKEY_CLASSES_ROOT) and HKCU\Software.
bool isProtectedKey(HiveId hive, const Path& path) {
  if (path.empty()) return true;
  if (path.size() > 2 || foldName(path[0]) != u"SOFTWARE") return false;
  if (hive == HiveId::LocalMachine) return path.size() == 1 || foldName(path[1]) == u"CLASSES";
  return path.size() == 1;
}

// The full path of `subKey` below the key of `ref`.
LONG pathBelow(const KeyRef& ref, LPCWSTR subKey, Path& full) {
  auto sub = splitPath(subKey ? std::u16string_view(subKey) : std::u16string_view());
  if (!sub) return code(ERROR_BAD_PATHNAME);
  full = ref.path;
  full.insert(full.end(), sub->begin(), sub->end());
  return kSuccess;
}

}  // namespace

LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return code(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  KeyRef ref;
  if (LONG rc = resolveKey(key, ref); rc != kSuccess) return rc;
  Path full;
  if (LONG rc = pathBelow(ref, subKey, full); rc != kSuccess) return rc;
  LONG rc = hive(ref.hive).read([&](const Key& root) -> LONG {
    if (!findKey(root, ref.path)) return code(ERROR_KEY_DELETED);
    return findKey(root, full) ? kSuccess : code(ERROR_FILE_NOT_FOUND);
  });
  if (rc != kSuccess) return rc;
  *result = addKeyHandle(KeyRef{ref.hive, std::move(full), grantedAccess(access), false});
  return kSuccess;
}

LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  if (!result) return code(ERROR_INVALID_PARAMETER);
  if (!subKey || !*subKey) {
    // The same handle comes back, as on Windows.
    KeyRef ref;
    if (LONG rc = resolveKey(key, ref); rc != kSuccess) return rc;
    *result = key;
    return kSuccess;
  }
  return RegOpenKeyExW(key, subKey, 0, KEY_ALL_ACCESS, result);
}

LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM access, const SECURITY_ATTRIBUTES*,
                     PHKEY result, LPDWORD disposition) {
  if (!result || !subKey) return code(ERROR_INVALID_PARAMETER);
  *result = nullptr;
  KeyRef ref;
  if (LONG rc = resolveKey(key, ref); rc != kSuccess) return rc;
  Path full;
  if (LONG rc = pathBelow(ref, subKey, full); rc != kSuccess) return rc;
  // A name Windows could not hold (longer than 255 characters, control
  // characters) is a bad parameter; a key that would lie deeper than 512
  // levels in its hive is a key the registry cannot have.
  for (std::size_t i = ref.path.size(); i < full.size(); ++i)
    if (!validKeyName(full[i])) return code(ERROR_INVALID_PARAMETER);
  if (full.size() > kMaxKeyDepth) return code(ERROR_BADKEY);

  // An existing key opens without taking the write lock (and so also on a
  // machine root that may not be written).
  bool exists = false;
  LONG rc = hive(ref.hive).read([&](const Key& root) -> LONG {
    if (!findKey(root, ref.path)) return code(ERROR_KEY_DELETED);
    exists = findKey(root, full) != nullptr;
    return kSuccess;
  });
  if (rc != kSuccess) return rc;
  bool created = false;
  if (!exists) {
    rc = hive(ref.hive).write([&](Key& root, bool& changed) -> LONG {
      Key* k = findKey(root, ref.path);
      if (!k) return code(ERROR_KEY_DELETED);
      for (std::size_t i = ref.path.size(); i < full.size(); ++i) k = &k->ensureSubKey(full[i], &created);
      changed = created;
      return kSuccess;
    });
    if (rc != kSuccess) return rc;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = addKeyHandle(KeyRef{ref.hive, std::move(full), grantedAccess(access), false});
  return kSuccess;
}

LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result) {
  if (!result) return code(ERROR_INVALID_PARAMETER);
  if (!subKey || !*subKey) return RegOpenKeyW(key, subKey, result);
  return RegCreateKeyExW(key, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LONG RegCloseKey(HKEY key) {
  KeyRef ref;
  if (resolveKey(key, ref) == kSuccess && ref.predefined) return kSuccess;
  return removeKeyHandle(key) ? kSuccess : code(ERROR_INVALID_HANDLE);
}

LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
  if (!subKey) return code(ERROR_INVALID_PARAMETER);
  KeyRef ref;
  if (LONG rc = resolveKey(key, ref); rc != kSuccess) return rc;
  Path full;
  if (LONG rc = pathBelow(ref, subKey, full); rc != kSuccess) return rc;
  if (isProtectedKey(ref.hive, full)) return code(ERROR_ACCESS_DENIED);
  return hive(ref.hive).write([&](Key& root, bool& changed) -> LONG {
    if (!findKey(root, ref.path)) return code(ERROR_KEY_DELETED);
    const Key* target = findKey(root, full);
    if (!target) return code(ERROR_FILE_NOT_FOUND);
    if (!target->subKeys().empty()) return code(ERROR_ACCESS_DENIED);
    Key* parent = findKey(root, Path(full.begin(), full.end() - 1));
    changed = parent->removeSubKey(full.back());
    return kSuccess;
  });
}

LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
  KeyRef ref;
  if (LONG rc = resolveKey(key, ref); rc != kSuccess) return rc;
  Path full;
  if (LONG rc = pathBelow(ref, subKey, full); rc != kSuccess) return rc;
  const bool contentsOnly = full.size() == ref.path.size();
  if (!contentsOnly && isProtectedKey(ref.hive, full)) return code(ERROR_ACCESS_DENIED);
  return hive(ref.hive).write([&](Key& root, bool& changed) -> LONG {
    if (!findKey(root, ref.path)) return code(ERROR_KEY_DELETED);
    Key* target = findKey(root, full);
    if (!target) return code(ERROR_FILE_NOT_FOUND);
    if (contentsOnly) {
      changed = !target->subKeys().empty() || !target->values().empty();
      target->clear();
    } else {
      changed = findKey(root, Path(full.begin(), full.end() - 1))->removeSubKey(full.back());
    }
    return kSuccess;
  });
}
