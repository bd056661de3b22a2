// The in-memory form of one hive: a tree of keys holding typed values. Names
// compare ignoring case (per UTF-16 unit, upper-cased as Windows does) and
// keep the case they were created with. Owned by the hive (registry_hive.h);
// the caller holds the hive's lock while it touches a tree.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/types.h"

namespace kv::win32::reg {

// The bounds of a tree, as Windows sets them: keys nest at most 512 levels
// below their hive's root (HKEY_CLASSES_ROOT starts two levels down, at
// HKEY_LOCAL_MACHINE\SOFTWARE\Classes); a key's own name has at most 255
// characters, a value's name at most 16,383. What exceeds them is refused
// by the script reader (so also when a hive is loaded) and by the API.
inline constexpr std::size_t kMaxKeyDepth = 512;
inline constexpr std::size_t kMaxKeyNameChars = 255;
inline constexpr std::size_t kMaxValueNameChars = 16383;

struct Value {
  std::u16string name;  // empty: the key's default value
  DWORD type = 0;
  std::vector<BYTE> data;
};

// The comparison form of a name.
std::u16string foldName(std::u16string_view name);

class Key {
 public:
  explicit Key(std::u16string name = {}) : name_(std::move(name)) {}
  // Frees the keys below without recursing, however deep they go.
  ~Key() { clear(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  const std::u16string& name() const { return name_; }

  // Sub-keys in enumeration order: by folded name.
  const std::map<std::u16string, std::unique_ptr<Key>>& subKeys() const { return subKeys_; }
  Key* subKey(std::u16string_view name) const;
  // The sub-key, created when missing (`created` tells which).
  Key& ensureSubKey(std::u16string_view name, bool* created = nullptr);
  // Removes a sub-key with everything below it; false when there is none.
  bool removeSubKey(std::u16string_view name);
  void clear();

  // Values in the order they were first set.
  const std::vector<Value>& values() const { return values_; }
  const Value* value(std::u16string_view name) const;
  // Sets or replaces a value; false when it already held exactly this.
  bool setValue(std::u16string_view name, DWORD type, std::vector<BYTE> data);
  bool removeValue(std::u16string_view name);

 private:
  std::u16string name_;
  std::map<std::u16string, std::unique_ptr<Key>> subKeys_;
  std::vector<Value> values_;
  std::unordered_map<std::u16string, std::size_t> valueIndex_;  // folded name -> position
};

using Path = std::vector<std::u16string>;

// Splits "A\B\C" into its names. A trailing "\" is ignored; an empty name
// elsewhere (a leading "\" or "\\") makes the path invalid (nullopt).
std::optional<Path> splitPath(std::u16string_view text);

// A key name may not hold control characters or unpaired surrogates (they
// could not be written to the hive file), nor be longer than
// kMaxKeyNameChars.
bool validKeyName(std::u16string_view name);

const Key* findKey(const Key& root, const Path& path);
Key* findKey(Key& root, const Path& path);

}  // namespace kv::win32::reg
