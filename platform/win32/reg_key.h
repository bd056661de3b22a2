// A registry key handle closed on every way out of its scope.
//   kv::win32::UniqueRegKey key;
//   if (RegOpenKeyExW(root, path, 0, KEY_READ, key.put()) == ERROR_SUCCESS) use(key.get());
#pragma once

#include <string>

#include "platform/win32/registry.h"

namespace kv::win32 {

class UniqueRegKey {
 public:
  UniqueRegKey() = default;
  ~UniqueRegKey() { reset(); }
  UniqueRegKey(const UniqueRegKey&) = delete;
  UniqueRegKey& operator=(const UniqueRegKey&) = delete;

  // Opens `path` below `root`; false (and no key) when it cannot be opened.
  bool open(HKEY root, const std::u16string& path, REGSAM access) {
    reset();
    return RegOpenKeyExW(root, path.c_str(), 0, access, &key_) == ERROR_SUCCESS;
  }
  // For the functions that hand out a key: closes the one held first.
  HKEY* put() {
    reset();
    return &key_;
  }
  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  void reset() {
    if (key_) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

}  // namespace kv::win32
