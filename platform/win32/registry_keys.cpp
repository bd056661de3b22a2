/*
 * Maps HKEY values to KeyRefs. Predefined root values resolve straight to their hive and prefix;
 * every other handle is an entry in a mutex-guarded, process-wide table that addKeyHandle fills
 * and removeKeyHandle empties. readKey and writeKey resolve a handle, check the requested rights
 * against the access stored with it, then find the key by path inside the hive's read or write
 * callback, so a key removed since opening gives ERROR_KEY_DELETED. The value and sub-key helpers
 * build on readKey. copyValueData applies the buffer rules to the stored bytes.
 */
#include "platform/win32/registry_keys.h"

#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/error.h"

namespace kv::win32::reg {
namespace {

constexpr LONG kSuccess = ERROR_SUCCESS;

struct HandleTable {
  std::mutex lock;
  // Each handle value maps to a KeyRef. resolveKey copies the entry out under the lock, so the
  // table lock is not held while a hive is read or written.
  std::unordered_map<std::uintptr_t, KeyRef> keys;
  // Values grow by 4 below the predefined range and are not reused soon, so
  // a closed handle fails instead of naming another key.
  std::uintptr_t next = 0x1000;
};

// A function-local static is built on first use, and C++ makes that first construction
// thread-safe.
HandleTable& table() {
  static HandleTable t;
  return t;
}

// The predefined root of a handle value, also when it went through a 32-bit
// integer and came back zero- instead of sign-extended.
std::optional<Root> predefinedRoot(HKEY key) {
  // The high 32 bits must be all zero or all one. For example, 0xFFFFFFFF80000002 and
  // 0x0000000080000002 both give LocalMachine, while 0x0000000180000002 is refused.
  const auto v = reinterpret_cast<std::uintptr_t>(key);
  const std::uint64_t high = static_cast<std::uint64_t>(v) >> 32;
  if (high != 0 && high != 0xFFFFFFFFu) return std::nullopt;
  switch (static_cast<std::uint32_t>(v)) {
    case 0x80000000u:
      return Root::ClassesRoot;
    case 0x80000001u:
      return Root::CurrentUser;
    case 0x80000002u:
      return Root::LocalMachine;
    case 0x80000003u:
      return Root::Users;
    default:
      return std::nullopt;
  }
}

// Counts the whole all-zero units at the end of `data`, stopping at `most` or at the first unit
// with a nonzero byte. For example, bytes {'a',0,0,0,0,0} with unit 2 and most 2 give 2.
std::size_t trailingZeroUnits(const std::vector<BYTE>& data, unsigned unit, std::size_t most) {
  std::size_t count = 0;
  std::size_t end = data.size();
  while (count < most && end >= unit) {
    for (unsigned k = 0; k < unit; ++k)
      if (data[end - 1 - k] != 0) return count;
    end -= unit;
    ++count;
  }
  return count;
}

}  // namespace

bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

LONG resolveKey(HKEY key, KeyRef& out) {
  // Predefined roots never touch the table. They carry KEY_ALL_ACCESS and predefined=true, and
  // RegCloseKey uses that flag to treat closing them as success.
  if (auto root = predefinedRoot(key)) {
    RootLocation where = locateRoot(*root);
    out = KeyRef{where.hive, std::move(where.prefix), KEY_ALL_ACCESS, true};
    return kSuccess;
  }
  auto& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.keys.find(reinterpret_cast<std::uintptr_t>(key));
  if (it == t.keys.end()) return static_cast<LONG>(ERROR_INVALID_HANDLE);
  out = it->second;
  return kSuccess;
}

HKEY addKeyHandle(KeyRef ref) {
  // A KeyRef copied from a predefined root becomes an ordinary table entry that RegCloseKey can
  // remove.
  ref.predefined = false;
  auto& t = table();
  std::lock_guard guard(t.lock);
  for (;;) {
    const std::uintptr_t value = t.next;
    t.next += 4;
    // Wrapping below 0x7FFF0000 keeps table values under the 0x80000000 predefined range. After a
    // wrap, emplace fails on a value still in use, and the loop moves on to the next one.
    if (t.next >= 0x7FFF0000u) t.next = 0x1000;
    if (t.keys.emplace(value, ref).second) return reinterpret_cast<HKEY>(value);
  }
}

bool removeKeyHandle(HKEY key) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  return t.keys.erase(reinterpret_cast<std::uintptr_t>(key)) != 0;
}

LONG readKey(HKEY key, REGSAM need, const std::function<LONG(const Key&)>& fn) {
  KeyRef ref;
  if (LONG rc = resolveKey(key, ref); rc != kSuccess) return rc;
  // Every bit of `need` must be held. For example, a handle opened with only KEY_WRITE fails a
  // KEY_QUERY_VALUE check.
  if ((ref.access & need) != need) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  return hive(ref.hive).read([&](const Key& root) -> LONG {
    const Key* k = findKey(root, ref.path);
    return k ? fn(*k) : static_cast<LONG>(ERROR_KEY_DELETED);
  });
}

LONG writeKey(HKEY key, REGSAM need, const std::function<LONG(Key&, bool&)>& fn) {
  KeyRef ref;
  if (LONG rc = resolveKey(key, ref); rc != kSuccess) return rc;
  if ((ref.access & need) != need) return static_cast<LONG>(ERROR_ACCESS_DENIED);
  return hive(ref.hive).write([&](Key& root, bool& changed) -> LONG {
    Key* k = findKey(root, ref.path);
    return k ? fn(*k, changed) : static_cast<LONG>(ERROR_KEY_DELETED);
  });
}

LONG queryRawValue(HKEY key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data) {
  return readKey(key, KEY_QUERY_VALUE, [&](const Key& k) -> LONG {
    const Value* v = k.value(name);
    if (!v) return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
    *type = v->type;
    *data = v->data;
    return kSuccess;
  });
}

LONG enumRawValue(HKEY key, DWORD index, std::u16string* name, DWORD* type, std::vector<BYTE>* data) {
  return readKey(key, KEY_QUERY_VALUE, [&](const Key& k) -> LONG {
    if (index >= k.values().size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    const Value& v = k.values()[index];
    *name = v.name;
    *type = v.type;
    *data = v.data;
    return kSuccess;
  });
}

LONG enumSubKeyName(HKEY key, DWORD index, std::u16string* name) {
  return readKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const Key& k) -> LONG {
    if (index >= k.subKeys().size()) return static_cast<LONG>(ERROR_NO_MORE_ITEMS);
    // Takes the index-th entry in the container's iteration order by stepping from the start, so
    // listing all n sub-keys costs n² steps. The name comes back as stored.
    auto it = k.subKeys().begin();
    std::advance(it, index);
    *name = it->second->name();
    return kSuccess;
  });
}

// For string types whose size is a whole number of units, `missing` is the terminator bytes that
// are absent. For example, REG_SZ data "h\0i\0" with unit 2 has no zero unit, wants 1 and gets
// missing 2, so needed is 6. A null `out` reports 6. A 4-byte buffer gets the 4 bytes and size 4.
// A 6-byte buffer gets the terminator too and size 6.
LONG copyValueData(DWORD type, const std::vector<BYTE>& stored, unsigned unit, LPBYTE out, LPDWORD size) {
  std::size_t missing = 0;
  if (isStringType(type) && stored.size() % unit == 0) {
    // A string ends with one zero character, a string list with two (an
    // empty list may be a single zero).
    const std::size_t have = trailingZeroUnits(stored, unit, 2);
    std::size_t want = 1;
    // A REG_MULTI_SZ that is exactly one zero unit counts as a complete empty list; any other list
    // needs two trailing zero units.
    if (type == REG_MULTI_SZ && !(stored.size() == unit && have == 1)) want = 2;
    missing = have >= want ? 0 : (want - have) * unit;
  }
  const std::size_t needed = stored.size() + missing;
  if (!out) {
    if (size) *size = static_cast<DWORD>(needed);
    return kSuccess;
  }
  // ERROR_MORE_DATA is returned only when even the stored bytes do not fit. A buffer that holds
  // them but not the added terminators succeeds with the data unterminated.
  if (*size < stored.size()) {
    *size = static_cast<DWORD>(needed);
    return static_cast<LONG>(ERROR_MORE_DATA);
  }
  if (!stored.empty()) std::memcpy(out, stored.data(), stored.size());
  if (*size >= needed) {
    std::memset(out + stored.size(), 0, missing);
    *size = static_cast<DWORD>(needed);
  } else {
    *size = static_cast<DWORD>(stored.size());
  }
  return kSuccess;
}

// The low byte comes first, so u'A' (0x0041) becomes 0x41, 0x00.
std::vector<BYTE> toLittleEndianBytes(std::u16string_view text) {
  std::vector<BYTE> bytes;
  bytes.reserve(text.size() * 2);
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

std::u16string fromLittleEndianBytes(const std::vector<BYTE>& bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // The bound i + 1 < size drops an odd last byte, so three bytes give one character.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text += static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8));
  return text;
}

}  // namespace kv::win32::reg
