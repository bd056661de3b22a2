// Key handles and the helpers that the W and A forms of the registry
// functions share. A key handle is a small number naming an entry of a
// process-wide table: the key's hive, its path there and the access it was
// opened with. The key is looked up by path on every call, so a key deleted
// by any process makes later calls on the handle fail with ERROR_KEY_DELETED
// (a key created again under the same name counts as the same key).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/registry_hive.h"

namespace kv::win32::reg {

struct KeyRef {
  HiveId hive = HiveId::LocalMachine;
  Path path;
  REGSAM access = 0;
  bool predefined = false;
};

// The key of a handle (predefined or from the table).
LONG resolveKey(HKEY key, KeyRef& out);
HKEY addKeyHandle(KeyRef ref);
bool removeKeyHandle(HKEY key);

// Runs `fn` on the key of a handle, after checking that the handle holds
// `need` rights; ERROR_KEY_DELETED when the key is gone.
LONG readKey(HKEY key, REGSAM need, const std::function<LONG(const Key&)>& fn);
LONG writeKey(HKEY key, REGSAM need, const std::function<LONG(Key&, bool&)>& fn);

// The stored type and bytes of a value (no terminator added).
LONG queryRawValue(HKEY key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data);
// The name, type and bytes of the value at `index`.
LONG enumRawValue(HKEY key, DWORD index, std::u16string* name, DWORD* type, std::vector<BYTE>* data);
// The name of the sub-key at `index`.
LONG enumSubKeyName(HKEY key, DWORD index, std::u16string* name);

// Hands a value's data to a caller with RegQueryValueEx's capacity rules.
// `unit` is the size of a character of string data (2, or 1 for ANSI): a
// string value lacking its terminator(s) is reported and copied with them
// when the buffer has room (see registry.h).
LONG copyValueData(DWORD type, const std::vector<BYTE>& stored, unsigned unit, LPBYTE out, LPDWORD size);

// UTF-16LE bytes of a text and back (an odd last byte is dropped).
std::vector<BYTE> toLittleEndianBytes(std::u16string_view text);
std::u16string fromLittleEndianBytes(const std::vector<BYTE>& bytes);

bool isStringType(DWORD type);

}  // namespace kv::win32::reg
