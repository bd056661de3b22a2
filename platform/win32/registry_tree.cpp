/*
 * Implements the key tree of a hive. Each Key owns its sub-keys in a map keyed by folded name, so
 * lookups ignore case while the Key keeps its own spelling. Its values sit in a vector in
 * first-set order, with an index from folded name to position that every removal must renumber.
 * clear frees a tree iteratively and is used by both the destructor and removeSubKey, so deep
 * trees are freed without recursion. splitPath, validKeyName and findKey turn text into a Path and
 * walk it from a root.
 */
#include "platform/win32/registry_tree.h"

#include <unicode/uchar.h>

namespace kv::win32::reg {

std::u16string foldName(std::u16string_view name) {
  // Windows upper-cases each UTF-16 unit on its own; surrogate halves and
  // characters whose upper case lies outside the BMP stay as they are.
  std::u16string out(name);
  for (auto& c : out) {
    if (c < 0x80) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
    } else if (c < 0xD800 || c > 0xDFFF) {
      // Other BMP units take ICU's simple upper case; for example, 0xE9 becomes 0xC9.
      UChar32 upper = u_toupper(c);
      if (upper <= 0xFFFF) c = static_cast<char16_t>(upper);
    }
  }
  return out;
}

Key* Key::subKey(std::u16string_view name) const {
  auto it = subKeys_.find(foldName(name));
  return it == subKeys_.end() ? nullptr : it->second.get();
}

Key& Key::ensureSubKey(std::u16string_view name, bool* created) {
  // The name is folded once for the lookup. An existing key keeps the case of the name it was
  // created with.
  auto [it, inserted] = subKeys_.try_emplace(foldName(name));
  if (inserted) it->second = std::make_unique<Key>(std::u16string(name));
  if (created) *created = inserted;
  return *it->second;
}

bool Key::removeSubKey(std::u16string_view name) {
  auto it = subKeys_.find(foldName(name));
  if (it == subKeys_.end()) return false;
  std::unique_ptr<Key> gone = std::move(it->second);
  subKeys_.erase(it);
  // The key is emptied here and then destroyed with nothing below it, so its destructor does not
  // recurse.
  gone->clear();
  return true;
}

void Key::clear() {
  // Sub-keys are taken out level by level, so that freeing a deep tree needs
  // no stack of its own.
  std::vector<std::unique_ptr<Key>> pending;
  for (auto& entry : subKeys_) pending.push_back(std::move(entry.second));
  subKeys_.clear();
  while (!pending.empty()) {
    std::unique_ptr<Key> key = std::move(pending.back());
    pending.pop_back();
    // Each key's children are moved out before that key is destroyed at the end of this iteration,
    // so no destructor ever sees sub-keys.
    for (auto& entry : key->subKeys_) pending.push_back(std::move(entry.second));
    key->subKeys_.clear();
  }
  values_.clear();
  valueIndex_.clear();
}

const Value* Key::value(std::u16string_view name) const {
  auto it = valueIndex_.find(foldName(name));
  return it == valueIndex_.end() ? nullptr : &values_[it->second];
}

bool Key::setValue(std::u16string_view name, DWORD type, std::vector<BYTE> data) {
  // The new value's position is its index in values_, taken before the push.
  auto [it, inserted] = valueIndex_.try_emplace(foldName(name), values_.size());
  if (inserted) {
    values_.push_back(Value{std::u16string(name), type, std::move(data)});
    return true;
  }
  // The stored name keeps the case of its first setting, as on Windows.
  Value& existing = values_[it->second];
  // The same type and bytes count as no change, which the false result reports; the name's case is
  // not compared.
  if (existing.type == type && existing.data == data) return false;
  existing.type = type;
  existing.data = std::move(data);
  return true;
}

bool Key::removeValue(std::u16string_view name) {
  auto it = valueIndex_.find(foldName(name));
  if (it == valueIndex_.end()) return false;
  const std::size_t pos = it->second;
  valueIndex_.erase(it);
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(pos));
  // Positions above the erased one shift down: with a, b and c at 0, 1 and 2, removing b moves c's
  // index from 2 to 1.
  for (auto& entry : valueIndex_)
    if (entry.second > pos) --entry.second;
  return true;
}

std::optional<Path> splitPath(std::u16string_view text) {
  Path path;
  // An empty text is the empty path, meaning the key the walk starts from, and is not an error.
  if (text.empty()) return path;
  if (text.back() == u'\\') text.remove_suffix(1);
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(u'\\', start);
    std::u16string_view name = text.substr(start, end == std::u16string_view::npos ? end : end - start);
    // "\A" and "A\\B" hold an empty name and fail; "A\" was already shortened to "A" above.
    if (name.empty()) return std::nullopt;
    path.emplace_back(name);
    if (end == std::u16string_view::npos) break;
    start = end + 1;
  }
  return path;
}

bool validKeyName(std::u16string_view name) {
  if (name.size() > kMaxKeyNameChars) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char16_t c = name[i];
    if (c < 0x20 || c == 0x7F) return false;
    if (c >= 0xD800 && c <= 0xDBFF) {
      // A surrogate pair is accepted as one character but counts as two units toward the length
      // limit.
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  // An empty name is refused.
  return !name.empty();
}

// An empty path returns root itself.
const Key* findKey(const Key& root, const Path& path) {
  const Key* key = &root;
  for (const auto& name : path) {
    key = key->subKey(name);
    if (!key) return nullptr;
  }
  return key;
}

Key* findKey(Key& root, const Path& path) { return const_cast<Key*>(findKey(static_cast<const Key&>(root), path)); }

}  // namespace kv::win32::reg
