// The registry: the hives HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER, each a
// UTF-8 text file in the machine root's registry folder, read and written
// through the Win32 registry functions. HKEY_CLASSES_ROOT is a view of
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes; HKEY_USERS is an empty, read-only root.
// Key and value names compare ignoring case and keep the case they were
// created with. Every call is safe across threads and processes of the same
// machine root. The file syntax: registry_text.h; files and locking:
// registry_hive.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

// The predefined keys, with the values Windows gives them (sign-extended on
// 64-bit, as there). A root key that went through a 32-bit integer and came
// back zero-extended is accepted too.
namespace kv::win32::detail {
inline HKEY predefinedKey(DWORD value) {
  return reinterpret_cast<HKEY>(static_cast<std::intptr_t>(static_cast<LONG>(value)));
}
}  // namespace kv::win32::detail
inline HKEY const HKEY_CLASSES_ROOT = kv::win32::detail::predefinedKey(0x80000000u);
inline HKEY const HKEY_CURRENT_USER = kv::win32::detail::predefinedKey(0x80000001u);
inline HKEY const HKEY_LOCAL_MACHINE = kv::win32::detail::predefinedKey(0x80000002u);
inline HKEY const HKEY_USERS = kv::win32::detail::predefinedKey(0x80000003u);

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights of a key handle. A handle lacking KEY_QUERY_VALUE cannot read
// values, lacking KEY_SET_VALUE cannot change them, lacking
// KEY_ENUMERATE_SUB_KEYS cannot list sub-keys (ERROR_ACCESS_DENIED). The
// machine root belongs to the user, so every open grants what it asks for.
// The WOW64 flags are accepted and change nothing (there is one view).
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_EXECUTE = 0x20019;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// RegCreateKeyEx options and dispositions. Volatile keys are kept like any
// other (nothing here outlives a "reboot" differently).
constexpr DWORD REG_OPTION_RESERVED = 0x0000;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000;
constexpr DWORD REG_OPTION_VOLATILE = 0x0001;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

using PLONG = LONG*;

// Win32 semantics. Results are system error codes: ERROR_SUCCESS,
// ERROR_FILE_NOT_FOUND, ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS,
// ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED, ERROR_KEY_DELETED (the key of an
// open handle was deleted), ERROR_INVALID_PARAMETER, ERROR_BAD_PATHNAME.
// The A forms pass names and string data in the ANSI code page (950).
LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
LONG RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM access,
                     const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LONG RegCreateKeyW(HKEY key, LPCWSTR subKey, PHKEY result);
LONG RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result);
LONG RegCloseKey(HKEY key);

// String data (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) stored without its
// terminator reads back terminated: the size asked for or reported counts
// the terminator, and a buffer that holds the stored characters but not the
// terminator still receives them (unterminated) with the stored size.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
// Deletes a key that has no sub-keys (ERROR_ACCESS_DENIED otherwise).
LONG RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Deletes a key with everything below it; with no sub-key, empties `key`.
LONG RegDeleteTreeW(HKEY key, LPCWSTR subKey);

// Sub-keys enumerate in the order of their upper-cased names, values in the
// order they were first set. Last-write times are not kept (reported as 0). Name sizes are in characters (A: bytes) and
// count the terminator on the way in, not on the way out.
LONG RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPWSTR keyClass,
                   LPDWORD classSize, FILETIME* lastWrite);
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, FILETIME* lastWrite);
LONG RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD nameSize);
LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameSize);
LONG RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize);
LONG RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type, LPBYTE data,
                   LPDWORD dataSize);

// Counts and the longest sub-key name, value name (characters, without
// terminator) and value data (bytes, as RegQueryValueExW would need them).
LONG RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                      LPDWORD maxValueLength, LPDWORD securityDescriptorSize, FILETIME* lastWrite);
// The default value of `subKey` (or of `key`) as text; a key without a
// default value gives the empty text. `size` is in bytes.
LONG RegQueryValueW(HKEY key, LPCWSTR subKey, LPWSTR data, PLONG size);

namespace kv::win32 {

// Applies a registry script (the hive syntax, see registry_hive.h): keys are
// created, "[-KEY]" deletes a key with everything below it, "name"=- deletes
// a value. The whole script is checked first; on any error nothing is
// applied and `error` says which line and why. Each hive is changed in one
// locked step.
bool importRegistryText(std::string_view utf8, std::string* error);
// The same for a file (UTF-8, or UTF-16LE with a byte-order mark).
bool importRegistryFile(const std::filesystem::path& path, std::string* error);

// A key and everything below it as a registry script, e.g. for
// "HKEY_LOCAL_MACHINE\SOFTWARE\Korvale" (HKLM, HKCU and HKCR are accepted as
// short root names). Nothing, with `error` set, when the key does not exist.
std::optional<std::string> exportRegistryKey(std::string_view keyPath, std::string* error);

}  // namespace kv::win32
