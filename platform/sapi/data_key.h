// The registry behind ISpDataKey: a key named by its root and path, opened
// afresh for each call. DataKeyImpl implements the ISpDataKey methods for
// the data keys and the tokens of token.cpp (internal to the SAPI layer).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sapi/sapi_interfaces.h"
#include "platform/win32/registry.h"

namespace kv::sapi::detail {

// An open registry key, closed at the end of its scope.
class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() { close(); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  LONG open(HKEY root, std::u16string_view path, REGSAM access);
  LONG create(HKEY root, std::u16string_view path);
  void close();
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

// A system error code as the layer's result: a missing key or value is
// SPERR_NOT_FOUND, the end of a list SPERR_NO_MORE_ITEMS.
HRESULT resultOf(LONG error);

// Registry reads with the layer's results.
HRESULT readString(HKEY key, LPCWSTR name, std::u16string& out);
HRESULT readDword(HKEY key, LPCWSTR name, DWORD& out);
// The string and DWORD values of a key (a DWORD as its decimal text).
std::vector<std::pair<std::u16string, std::u16string>> readValuesAsText(HKEY key);
std::u16string joinPath(std::u16string_view path, std::u16string_view sub);

// The keys of this layer: a root key and a path below it.
struct KeyLocation {
  HKEY root = nullptr;
  std::u16string path;
};

// ISpDataKey over the registry key at `where`, for any interface derived
// from ISpDataKey.
HRESULT dataKeySetData(const KeyLocation& where, LPCWSTR name, ULONG size, const BYTE* data);
HRESULT dataKeyGetData(const KeyLocation& where, LPCWSTR name, ULONG* size, BYTE* data);
HRESULT dataKeySetString(const KeyLocation& where, LPCWSTR name, LPCWSTR value);
HRESULT dataKeyGetString(const KeyLocation& where, LPCWSTR name, LPWSTR* value);
HRESULT dataKeySetDword(const KeyLocation& where, LPCWSTR name, DWORD value);
HRESULT dataKeyGetDword(const KeyLocation& where, LPCWSTR name, DWORD* value);
HRESULT dataKeyOpen(const KeyLocation& where, LPCWSTR sub, bool create, ISpDataKey** out);
HRESULT dataKeyDeleteKey(const KeyLocation& where, LPCWSTR sub);
HRESULT dataKeyDeleteValue(const KeyLocation& where, LPCWSTR name);
HRESULT dataKeyEnumKeys(const KeyLocation& where, ULONG index, LPWSTR* name);
HRESULT dataKeyEnumValues(const KeyLocation& where, ULONG index, LPWSTR* name);

template <class Interface>
class DataKeyImpl : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE SetData(LPCWSTR name, ULONG size, const BYTE* data) override {
    return dataKeySetData(where_, name, size, data);
  }
  HRESULT STDMETHODCALLTYPE GetData(LPCWSTR name, ULONG* size, BYTE* data) override {
    return dataKeyGetData(where_, name, size, data);
  }
  HRESULT STDMETHODCALLTYPE SetStringValue(LPCWSTR name, LPCWSTR value) override {
    return dataKeySetString(where_, name, value);
  }
  HRESULT STDMETHODCALLTYPE GetStringValue(LPCWSTR name, LPWSTR* value) override {
    return dataKeyGetString(where_, name, value);
  }
  HRESULT STDMETHODCALLTYPE SetDWORD(LPCWSTR name, DWORD value) override {
    return dataKeySetDword(where_, name, value);
  }
  HRESULT STDMETHODCALLTYPE GetDWORD(LPCWSTR name, DWORD* value) override {
    return dataKeyGetDword(where_, name, value);
  }
  HRESULT STDMETHODCALLTYPE OpenKey(LPCWSTR sub, ISpDataKey** out) override {
    return dataKeyOpen(where_, sub, false, out);
  }
  HRESULT STDMETHODCALLTYPE CreateKey(LPCWSTR sub, ISpDataKey** out) override {
    return dataKeyOpen(where_, sub, true, out);
  }
  HRESULT STDMETHODCALLTYPE DeleteKey(LPCWSTR sub) override { return dataKeyDeleteKey(where_, sub); }
  HRESULT STDMETHODCALLTYPE DeleteValue(LPCWSTR name) override { return dataKeyDeleteValue(where_, name); }
  HRESULT STDMETHODCALLTYPE EnumKeys(ULONG index, LPWSTR* name) override {
    return dataKeyEnumKeys(where_, index, name);
  }
  HRESULT STDMETHODCALLTYPE EnumValues(ULONG index, LPWSTR* name) override {
    return dataKeyEnumValues(where_, index, name);
  }

 protected:
  DataKeyImpl() = default;
  ~DataKeyImpl() = default;

  KeyLocation where_;
};

}  // namespace kv::sapi::detail
