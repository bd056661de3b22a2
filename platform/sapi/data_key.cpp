/*
 * Backs SAPI data keys with the Windows registry. A KeyLocation, a root plus a path, names a key;
 * each dataKey function opens or creates that key for the one call, does one registry operation,
 * lets RegistryKey close it, and maps the Win32 result to an HRESULT through resultOf. Setters
 * create missing keys, while getters, enumerations and deletes open existing ones, so a missing
 * key reads as SPERR_NOT_FOUND. readString and readDword add type checks, so a value of another
 * type also reads as not found. DataKey objects keep only a location, never an open handle.
 */
#include "platform/sapi/data_key.h"

#include <cstring>

#include "platform/com/com_object.h"
#include "platform/sapi/token.h"
#include "platform/win32/error.h"

namespace kv::sapi::detail {

// A key already held is closed first, so reusing a RegistryKey does not leak a handle. The view is
// copied into a string to get a terminator.
LONG RegistryKey::open(HKEY root, std::u16string_view path, REGSAM access) {
  close();
  std::u16string text(path);
  return RegOpenKeyExW(root, text.c_str(), 0, access, &key_);
}

LONG RegistryKey::create(HKEY root, std::u16string_view path) {
  close();
  std::u16string text(path);
  return RegCreateKeyExW(root, text.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key_,
                         nullptr);
}

void RegistryKey::close() {
  if (key_) RegCloseKey(key_);
  key_ = nullptr;
}

// Missing keys and values, including a key deleted while open, become SPERR_NOT_FOUND; the end of
// an enumeration becomes SPERR_NO_MORE_ITEMS; other errors keep their Win32 code.
HRESULT resultOf(LONG error) {
  switch (error) {
    case ERROR_SUCCESS:
      return S_OK;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_KEY_DELETED:
      return SPERR_NOT_FOUND;
    case ERROR_NO_MORE_ITEMS:
      return SPERR_NO_MORE_ITEMS;
    default:
      return HRESULT_FROM_WIN32(static_cast<DWORD>(error));
  }
}

HRESULT readString(HKEY key, LPCWSTR name, std::u16string& out) {
  DWORD type = 0;
  DWORD size = 0;
  // The first query asks only for the type and the byte size.
  LONG error = RegQueryValueExW(key, name, nullptr, &type, nullptr, &size);
  if (error != ERROR_SUCCESS) return resultOf(error);
  if (type != REG_SZ && type != REG_EXPAND_SZ) return SPERR_NOT_FOUND;
  // The value may change between the two reads; a short buffer is retried.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // One char more than the reported size lets odd-length or unterminated data fit. Example:
    // "abc" stored with its NUL reports 8 bytes, giving a 5-char buffer; got returns 8, the resize
    // leaves 4 chars, and the NUL is stripped.
    std::u16string buffer(size / sizeof(char16_t) + 1, u'\0');
    DWORD got = static_cast<DWORD>(buffer.size() * sizeof(char16_t));
    error = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got);
    // On ERROR_MORE_DATA got holds the size now needed, which sizes the next attempt; after four
    // short reads the call gives up with E_FAIL.
    if (error == ERROR_MORE_DATA) {
      size = got;
      continue;
    }
    if (error != ERROR_SUCCESS) return resultOf(error);
    // The type is checked again because the value may have been rewritten with another type
    // between the two reads.
    if (type != REG_SZ && type != REG_EXPAND_SZ) return SPERR_NOT_FOUND;
    buffer.resize(got / sizeof(char16_t));
    while (!buffer.empty() && buffer.back() == u'\0') buffer.pop_back();
    out = std::move(buffer);
    return S_OK;
  }
  return E_FAIL;
}

HRESULT readDword(HKEY key, LPCWSTR name, DWORD& out) {
  DWORD type = 0;
  BYTE data[4];
  DWORD size = sizeof(data);
  LONG error = RegQueryValueExW(key, name, nullptr, &type, data, &size);
  // Data longer than 4 bytes does not fit and counts as not found, as does any type other than
  // REG_DWORD or a shorter size.
  if (error == ERROR_MORE_DATA) return SPERR_NOT_FOUND;
  if (error != ERROR_SUCCESS) return resultOf(error);
  if (type != REG_DWORD || size != 4) return SPERR_NOT_FOUND;
  // The bytes are put together low byte first, so the result does not depend on the host's byte
  // order.
  out = static_cast<DWORD>(data[0]) | static_cast<DWORD>(data[1]) << 8 | static_cast<DWORD>(data[2]) << 16 |
        static_cast<DWORD>(data[3]) << 24;
  return S_OK;
}

std::vector<std::pair<std::u16string, std::u16string>> readValuesAsText(HKEY key) {
  std::vector<std::pair<std::u16string, std::u16string>> values;
  // 16384 chars hold the longest value name the registry allows plus its terminator.
  std::u16string name(16384, u'\0');
  for (DWORD index = 0;; ++index) {
    // nameSize is reset on each pass because RegEnumValueW overwrites it with the length of the
    // name.
    DWORD nameSize = static_cast<DWORD>(name.size());
    DWORD type = 0;
    LONG error = RegEnumValueW(key, index, name.data(), &nameSize, nullptr, &type, nullptr, nullptr);
    if (error == ERROR_NO_MORE_ITEMS) break;
    // A value that fails to enumerate is skipped; the loop ends only at ERROR_NO_MORE_ITEMS.
    if (error != ERROR_SUCCESS) continue;
    std::u16string valueName(name.data(), nameSize);
    // Each value is read again by name. Other types, and strings or DWORDs that fail to read, are
    // left out; a DWORD appears as decimal text, so 300 becomes "300".
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
      std::u16string text;
      if (SUCCEEDED(readString(key, valueName.c_str(), text))) values.emplace_back(valueName, text);
    } else if (type == REG_DWORD) {
      DWORD number = 0;
      if (SUCCEEDED(readDword(key, valueName.c_str(), number))) {
        std::string digits = std::to_string(number);
        values.emplace_back(valueName, std::u16string(digits.begin(), digits.end()));
      }
    }
  }
  return values;
}

std::u16string joinPath(std::u16string_view path, std::u16string_view sub) {
  std::u16string joined(path);
  // The backslash goes in only when both parts are non-empty: "Voices" with "Tokens" gives
  // "Voices\Tokens", and an empty path with "Tokens" gives "Tokens".
  if (!joined.empty() && !sub.empty()) joined += u'\\';
  joined += sub;
  return joined;
}

namespace {

// A sub-key handed out by OpenKey/CreateKey.
class DataKey final : public kv::com::ComObject<DataKey, DataKeyImpl<ISpDataKey>> {
 public:
  explicit DataKey(KeyLocation where) { where_ = std::move(where); }
};

bool emptyName(LPCWSTR name) { return !name || !*name; }

}  // namespace

HRESULT dataKeySetData(const KeyLocation& where, LPCWSTR name, ULONG size, const BYTE* data) {
  // Zero bytes with a null pointer is accepted and writes an empty binary value.
  if (size && !data) return E_INVALIDARG;
  RegistryKey key;
  if (LONG error = key.create(where.root, where.path)) return resultOf(error);
  return resultOf(RegSetValueExW(key.get(), name, 0, REG_BINARY, data, size));
}

HRESULT dataKeyGetData(const KeyLocation& where, LPCWSTR name, ULONG* size, BYTE* data) {
  if (!size) return E_POINTER;
  RegistryKey key;
  if (LONG error = key.open(where.root, where.path, KEY_READ)) return resultOf(error);
  DWORD type = 0;
  // *size is the buffer capacity going in and the registry's byte count coming out, also when the
  // call fails because the buffer was short.
  DWORD got = *size;
  LONG error = RegQueryValueExW(key.get(), name, nullptr, &type, data, &got);
  *size = got;
  return resultOf(error);
}

HRESULT dataKeySetString(const KeyLocation& where, LPCWSTR name, LPCWSTR value) {
  if (!value) return E_POINTER;
  RegistryKey key;
  if (LONG error = key.create(where.root, where.path)) return resultOf(error);
  size_t length = std::char_traits<char16_t>::length(value);
  // The byte count includes the terminating NUL, so "ab" is written as 6 bytes.
  return resultOf(RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                 static_cast<DWORD>((length + 1) * sizeof(char16_t))));
}

HRESULT dataKeyGetString(const KeyLocation& where, LPCWSTR name, LPWSTR* value) {
  if (!value) return E_POINTER;
  *value = nullptr;
  RegistryKey key;
  if (LONG error = key.open(where.root, where.path, KEY_READ)) return resultOf(error);
  std::u16string text;
  // An empty or null name reads the key's default value.
  HRESULT hr = readString(key.get(), emptyName(name) ? nullptr : name, text);
  if (FAILED(hr)) return hr;
  return copyToTaskMem(text, value);
}

HRESULT dataKeySetDword(const KeyLocation& where, LPCWSTR name, DWORD value) {
  RegistryKey key;
  if (LONG error = key.create(where.root, where.path)) return resultOf(error);
  // Stored low byte first, the order readDword assembles.
  const BYTE data[4] = {static_cast<BYTE>(value), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value >> 16),
                        static_cast<BYTE>(value >> 24)};
  return resultOf(RegSetValueExW(key.get(), name, 0, REG_DWORD, data, sizeof(data)));
}

HRESULT dataKeyGetDword(const KeyLocation& where, LPCWSTR name, DWORD* value) {
  if (!value) return E_POINTER;
  RegistryKey key;
  if (LONG error = key.open(where.root, where.path, KEY_READ)) return resultOf(error);
  return readDword(key.get(), emptyName(name) ? nullptr : name, *value);
}

HRESULT dataKeyOpen(const KeyLocation& where, LPCWSTR sub, bool create, ISpDataKey** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Without a sub-key name the joined path would be the key itself, so it is refused.
  if (emptyName(sub)) return E_INVALIDARG;
  KeyLocation target{where.root, joinPath(where.path, sub)};
  RegistryKey key;
  // The key is opened or created only to check that it is there; it closes on return, and the new
  // DataKey keeps just the joined location, so each later call opens it again.
  LONG error = create ? key.create(target.root, target.path) : key.open(target.root, target.path, KEY_READ);
  if (error) return resultOf(error);
  DataKey* made = nullptr;
  HRESULT hr = DataKey::createObject(&made, std::move(target));
  if (FAILED(hr)) return hr;
  *out = made;
  return S_OK;
}

HRESULT dataKeyDeleteKey(const KeyLocation& where, LPCWSTR sub) {
  if (emptyName(sub)) return E_INVALIDARG;
  RegistryKey key;
  if (LONG error = key.open(where.root, where.path, KEY_ALL_ACCESS)) return resultOf(error);
  // Removes the sub-key together with all its sub-keys and values.
  return resultOf(RegDeleteTreeW(key.get(), sub));
}

HRESULT dataKeyDeleteValue(const KeyLocation& where, LPCWSTR name) {
  RegistryKey key;
  if (LONG error = key.open(where.root, where.path, KEY_ALL_ACCESS)) return resultOf(error);
  return resultOf(RegDeleteValueW(key.get(), name));
}

HRESULT dataKeyEnumKeys(const KeyLocation& where, ULONG index, LPWSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  RegistryKey key;
  if (LONG error = key.open(where.root, where.path, KEY_READ)) return resultOf(error);
  // Key names are at most 255 chars, so 256 hold any name and its terminator; an index past the
  // last key gives SPERR_NO_MORE_ITEMS.
  char16_t buffer[256];
  DWORD size = 256;
  LONG error = RegEnumKeyExW(key.get(), index, buffer, &size, nullptr, nullptr, nullptr, nullptr);
  if (error) return resultOf(error);
  return copyToTaskMem(std::u16string_view(buffer, size), name);
}

HRESULT dataKeyEnumValues(const KeyLocation& where, ULONG index, LPWSTR* name) {
  if (!name) return E_POINTER;
  *name = nullptr;
  RegistryKey key;
  if (LONG error = key.open(where.root, where.path, KEY_READ)) return resultOf(error);
  // Sized like the buffer in readValuesAsText, to hold any value name.
  std::u16string buffer(16384, u'\0');
  DWORD size = static_cast<DWORD>(buffer.size());
  LONG error = RegEnumValueW(key.get(), index, buffer.data(), &size, nullptr, nullptr, nullptr, nullptr);
  if (error) return resultOf(error);
  return copyToTaskMem(std::u16string_view(buffer.data(), size), name);
}

}  // namespace kv::sapi::detail
