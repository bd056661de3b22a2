// The A forms of the registry functions: names and string data cross in the
// ANSI code page (950) and are kept as UTF-16, as Windows keeps them.
#include <cstring>
#include <optional>

#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/registry_keys.h"

using namespace kv::win32::reg;

namespace {

constexpr LONG kSuccess = ERROR_SUCCESS;
// Converts the DWORD error constants to the LONG these functions return.
constexpr LONG code(DWORD error) { return static_cast<LONG>(error); }

// A name in UTF-16; nullopt stands for a null pointer.
std::optional<std::u16string> wide(LPCSTR text) {
  // A null name stays null, so the W function receives a null pointer rather than an empty string.
  if (!text) return std::nullopt;
  return kv::win32::toWide(text, CP_ACP);
}

// The pointer is valid only while the optional lives; each caller keeps the optional in a local
// across the W call.
LPCWSTR ptr(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

// Copies an ANSI name and its terminator into a buffer of `*size` bytes; on
// success *size is the length without terminator.
LONG copyName(const std::string& name, LPSTR out, LPDWORD size) {
  // The incoming size counts the terminator. For "Run", a *size of 3 gives 4 > 3, so
  // ERROR_MORE_DATA is returned with *size unchanged; a *size of 4 copies four bytes and sets
  // *size to 3.
  if (name.size() + 1 > *size) return code(ERROR_MORE_DATA);
  std::memcpy(out, name.data(), name.size());
  out[name.size()] = 0;
  *size = static_cast<DWORD>(name.size());
  return kSuccess;
}

// String data in ANSI bytes (terminators convert to single zero bytes).
std::vector<BYTE> ansiData(DWORD type, const std::vector<BYTE>& stored) {
  // Non-string data is passed through byte for byte.
  if (!isStringType(type)) return stored;
  // The result's length is an ANSI byte count, which can differ from the stored UTF-16 size.
  std::string bytes = kv::win32::toMultiByte(fromLittleEndianBytes(stored), CP_ACP);
  return std::vector<BYTE>(bytes.begin(), bytes.end());
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  auto sub = wide(subKey);
  return RegOpenKeyExW(key, ptr(sub), options, access, result);
}

LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  auto sub = wide(subKey);
  return RegOpenKeyW(key, ptr(sub), result);
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR, DWORD options, REGSAM access,
                     const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition) {
  auto sub = wide(subKey);
  return RegCreateKeyExW(key, ptr(sub), reserved, nullptr, options, access, security, result, disposition);
}

LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  auto sub = wide(subKey);
  return RegCreateKeyW(key, ptr(sub), result);
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  // A buffer without a size cannot be bounded.
  if (data && !size) return code(ERROR_INVALID_PARAMETER);
  auto valueName = wide(name);
  DWORD storedType = 0;
  std::vector<BYTE> stored;
  LONG rc =
      queryRawValue(key, valueName ? std::u16string_view(*valueName) : std::u16string_view(), &storedType, &stored);
  if (rc != kSuccess) return rc;
  if (type) *type = storedType;
  // The data is converted before copyValueData, so the sizes it compares and reports are those of
  // the ANSI bytes.
  return copyValueData(storedType, ansiData(storedType, stored), 1, data, size);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
  // A null buffer is accepted only with size 0.
  if (!data && size) return code(ERROR_INVALID_PARAMETER);
  auto valueName = wide(name);
  // Non-string types and null data need no conversion and go straight to the W form.
  if (!isStringType(type) || !data) return RegSetValueExW(key, ptr(valueName), reserved, type, data, size);
  // Exactly the bytes given are converted: data without a terminator is
  // stored without one, as the suite's own writers do.
  std::vector<BYTE> utf16 =
      toLittleEndianBytes(kv::win32::toWide(std::string_view(reinterpret_cast<const char*>(data), size), CP_ACP));
  return RegSetValueExW(key, ptr(valueName), reserved, type, utf16.data(), static_cast<DWORD>(utf16.size()));
}

LONG RegDeleteValueA(HKEY key, LPCSTR name) {
  auto valueName = wide(name);
  return RegDeleteValueW(key, ptr(valueName));
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  auto sub = wide(subKey);
  return RegDeleteKeyW(key, ptr(sub));
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPSTR keyClass, LPDWORD classSize,
                   FILETIME* lastWrite) {
  if (!name || !nameSize) return code(ERROR_INVALID_PARAMETER);
  std::u16string subKey;
  if (LONG rc = enumSubKeyName(key, index, &subKey); rc != kSuccess) return rc;
  // On ERROR_MORE_DATA, *nameSize keeps the caller's value.
  if (LONG rc = copyName(kv::win32::toMultiByte(subKey, CP_ACP), name, nameSize); rc != kSuccess) return rc;
  // Classes and write times are not kept: an empty class, size 0 and time 0 are reported.
  if (keyClass && classSize && *classSize > 0) keyClass[0] = 0;
  if (classSize) *classSize = 0;
  if (lastWrite) *lastWrite = FILETIME{0, 0};
  return kSuccess;
}

LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize) {
  // The size is passed by the address of a local copy, so nothing is written back to the caller.
  return RegEnumKeyExA(key, index, name, &nameSize, nullptr, nullptr, nullptr, nullptr);
}

LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize) {
  // A data buffer without a size is rejected, as in RegQueryValueExA.
  if (!name || !nameSize || (data && !dataSize)) return code(ERROR_INVALID_PARAMETER);
  std::u16string valueName;
  DWORD storedType = 0;
  std::vector<BYTE> stored;
  if (LONG rc = enumRawValue(key, index, &valueName, &storedType, &stored); rc != kSuccess) return rc;
  if (LONG rc = copyName(kv::win32::toMultiByte(valueName, CP_ACP), name, nameSize); rc != kSuccess) return rc;
  if (type) *type = storedType;
  return copyValueData(storedType, ansiData(storedType, stored), 1, data, dataSize);
}
