/*
 * Reads and writes keys under HKEY_CLASSES_ROOT with the registry API, copying each view into a
 * u16string to get a terminated path, and builds "CLSID\{...}" key paths. readDefault accepts only
 * string-typed default values and strips their trailing zero characters.
 */
#include "platform/com/class_registry.h"

#include <algorithm>
#include <vector>

#include "platform/win32/error.h"
#include "platform/win32/reg_key.h"
#include "platform/win32/registry.h"

namespace kv::com::classes {

std::optional<std::u16string> readDefault(std::u16string_view path) {
  kv::win32::UniqueRegKey key;
  std::u16string subKey(path);
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD type = REG_NONE;
  DWORD size = 0;
  // This first query passes no buffer and only learns the value's type and byte size.
  if (RegQueryValueExW(key.get(), nullptr, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return std::nullopt;
  if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
  // The value may change between the two reads; ask again while it grows.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // One extra character covers an odd byte count and a missing terminator. For example, 10 bytes
    // give 6 characters, which is 12 bytes.
    std::vector<char16_t> buffer(size / sizeof(char16_t) + 1, u'\0');
    DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
    LONG rc = RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes);
    // ERROR_MORE_DATA leaves the needed size in bytes, so the next attempt sizes its buffer from
    // it. After four attempts the function gives up.
    if (rc == ERROR_MORE_DATA) {
      size = bytes;
      continue;
    }
    if (rc != ERROR_SUCCESS) return std::nullopt;
    // The count is capped at the buffer size, and trailing zero characters are stripped so the
    // result holds no terminator.
    std::u16string value(buffer.data(), std::min<std::size_t>(bytes / sizeof(char16_t), buffer.size()));
    while (!value.empty() && value.back() == u'\0') value.pop_back();
    return value;
  }
  return std::nullopt;
}

bool writeValue(std::u16string_view path, std::u16string_view name, std::u16string_view value) {
  kv::win32::UniqueRegKey key;
  std::u16string subKey(path);
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS)
    return false;
  std::u16string valueName(name);
  std::u16string data(value);
  // The size includes the terminator: "abc" is stored as 4 characters, which is 8 bytes.
  const DWORD bytes = static_cast<DWORD>((data.size() + 1) * sizeof(char16_t));
  // An empty name becomes null, which selects the key's default value.
  return RegSetValueExW(key.get(), valueName.empty() ? nullptr : valueName.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()), bytes) == ERROR_SUCCESS;
}

bool createKey(std::u16string_view path) {
  kv::win32::UniqueRegKey key;
  std::u16string subKey(path);
  // RegCreateKeyExW also opens a key that already exists, so calling this twice succeeds both
  // times.
  return RegCreateKeyExW(HKEY_CLASSES_ROOT, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                         key.put(), nullptr) == ERROR_SUCCESS;
}

bool deleteTree(std::u16string_view path) {
  std::u16string subKey(path);
  LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, subKey.c_str());
  // A missing key counts as success, so deleting twice does not fail.
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
}

std::u16string clsidKey(REFCLSID clsid) { return u"CLSID\\" + guidToString(clsid); }

}  // namespace kv::com::classes
