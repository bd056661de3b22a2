// The registry functions that read, write, delete and list values and list
// sub-keys (W forms).
#include <algorithm>
#include <cstring>

#include "platform/win32/error.h"
#include "platform/win32/registry_keys.h"

using namespace kv::win32::reg;

namespace {

constexpr LONG kSuccess = ERROR_SUCCESS;
constexpr LONG code(DWORD error) { return static_cast<LONG>(error); }

std::u16string_view nameOf(LPCWSTR name) { return name ? std::u16string_view(name) : std::u16string_view(); }

// Copies a name and its terminator into a buffer of `*size` characters;
// on success *size is the length without terminator.
LONG copyName(std::u16string_view name, LPWSTR out, LPDWORD size) {
  // Room for the terminator is required, so "Run" needs *size of at least 4. On ERROR_MORE_DATA
  // nothing is written and *size is left unchanged.
  if (name.size() + 1 > *size) return code(ERROR_MORE_DATA);
  std::copy(name.begin(), name.end(), out);
  out[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return kSuccess;
}

}  // namespace

LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  // A data buffer without a size is refused before the key is touched.
  if (data && !size) return code(ERROR_INVALID_PARAMETER);
  DWORD storedType = 0;
  std::vector<BYTE> stored;
  if (LONG rc = queryRawValue(key, nameOf(name), &storedType, &stored); rc != kSuccess) return rc;
  if (type) *type = storedType;
  return copyValueData(storedType, stored, 2, data, size);
}

LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return code(ERROR_INVALID_PARAMETER);
  if (name && std::u16string_view(name).size() > kMaxValueNameChars) return code(ERROR_INVALID_PARAMETER);
  // The caller's bytes are copied before writeKey runs the callback. Null data with a size of 0
  // stores an empty value.
  std::vector<BYTE> bytes(data, data + (data ? size : 0));
  return writeKey(key, KEY_SET_VALUE, [&](Key& k, bool& changed) -> LONG {
    // changed reports whether the tree really differs; it is false when the value already held
    // this type and these bytes.
    changed = k.setValue(nameOf(name), type, std::move(bytes));
    return kSuccess;
  });
}

LONG RegDeleteValueW(HKEY key, LPCWSTR name) {
  return writeKey(key, KEY_SET_VALUE, [&](Key& k, bool& changed) -> LONG {
    changed = k.removeValue(nameOf(name));
    // A missing value gives ERROR_FILE_NOT_FOUND and changes nothing.
    return changed ? kSuccess : code(ERROR_FILE_NOT_FOUND);
  });
}

LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPWSTR keyClass, LPDWORD classSize,
                   FILETIME* lastWrite) {
  if (!name || !nameSize) return code(ERROR_INVALID_PARAMETER);
  std::u16string subKey;
  if (LONG rc = enumSubKeyName(key, index, &subKey); rc != kSuccess) return rc;
  // The name is copied before the class and time fields are touched, so a buffer that is too small
  // returns ERROR_MORE_DATA and leaves those fields as they were.
  if (LONG rc = copyName(subKey, name, nameSize); rc != kSuccess) return rc;
  // No class is kept: a non-empty class buffer gets an empty text, its size becomes 0, and the
  // last-write time is always zero.
  if (keyClass && classSize && *classSize > 0) keyClass[0] = 0;
  if (classSize) *classSize = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
  return kSuccess;
}

LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameSize) {
  // nameSize is a local copy, so the length that copyName writes back never reaches the caller.
  return RegEnumKeyExW(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  if (!name || !nameSize || (data && !dataSize)) return code(ERROR_INVALID_PARAMETER);
  std::u16string valueName;
  DWORD storedType = 0;
  std::vector<BYTE> stored;
  if (LONG rc = enumRawValue(key, index, &valueName, &storedType, &stored); rc != kSuccess) return rc;
  // The name is copied first; when it does not fit, type and data are left untouched.
  if (LONG rc = copyName(valueName, name, nameSize); rc != kSuccess) return rc;
  if (type) *type = storedType;
  return copyValueData(storedType, stored, 2, data, dataSize);
}

LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                      LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                      LPDWORD securityDescriptorSize, FILETIME* lastWrite) {
  return readKey(key, KEY_QUERY_VALUE, [&](const Key& k) -> LONG {
    DWORD longestKey = 0, longestName = 0, longestData = 0;
    for (const auto& [folded, sub] : k.subKeys())
      longestKey = std::max(longestKey, static_cast<DWORD>(sub->name().size()));
    for (const auto& v : k.values()) {
      longestName = std::max(longestName, static_cast<DWORD>(v.name.size()));
      DWORD needed = 0;
      // Called without a buffer, only to learn how many bytes the value's data needs.
      copyValueData(v.type, v.data, 2, nullptr, &needed);
      longestData = std::max(longestData, needed);
    }
    if (keyClass && classSize && *classSize > 0) keyClass[0] = 0;
    if (classSize) *classSize = 0;
    if (subKeys) *subKeys = static_cast<DWORD>(k.subKeys().size());
    if (maxSubKeyLength) *maxSubKeyLength = longestKey;
    if (maxClassLength) *maxClassLength = 0;
    if (values) *values = static_cast<DWORD>(k.values().size());
    if (maxValueNameLength) *maxValueNameLength = longestName;
    if (maxValueLength) *maxValueLength = longestData;
    if (securityDescriptorSize) *securityDescriptorSize = 0;
    if (lastWrite) *lastWrite = FILETIME{0, 0};
    return kSuccess;
  });
}

LONG RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG size) {
  if (data && !size) return code(ERROR_INVALID_PARAMETER);
  HKEY target = key;
  if (subKey && *subKey) {
    // A non-empty sub-key is opened only for this read and is closed again below, whatever the
    // query returned.
    if (LONG rc = RegOpenKeyExW(key, subKey, 0, KEY_QUERY_VALUE, &target); rc != kSuccess) return rc;
  }
  DWORD type = REG_SZ;
  std::vector<BYTE> stored;
  LONG rc = queryRawValue(target, u"", &type, &stored);
  if (target != key) RegCloseKey(target);
  if (rc == code(ERROR_FILE_NOT_FOUND)) {
    // A key without a default value reads as the empty text.
    type = REG_SZ;
    stored.clear();
    rc = kSuccess;
  }
  if (rc != kSuccess) return rc;
  // Only string types are read, and REG_EXPAND_SZ data is copied as REG_SZ.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return code(ERROR_INVALID_DATA);
  if (size && *size < 0) return code(ERROR_INVALID_PARAMETER);
  // *size is signed here: it is checked to be non-negative, passed on as an unsigned capacity, and
  // then set to the size that copyValueData reported.
  DWORD capacity = size ? static_cast<DWORD>(*size) : 0;
  rc = copyValueData(REG_SZ, stored, 2, reinterpret_cast<LPBYTE>(data), size ? &capacity : nullptr);
  if (size) *size = static_cast<LONG>(capacity);
  return rc;
}
