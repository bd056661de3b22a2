/*
 * Reads and writes registry values through the UTF-16 registry functions, each call opening its
 * key under the root it is given, acting on it and closing it again. openKey opens a key or, for
 * the writers, creates it; writeValue is the store step that SetSz and SetDWord share. Failures
 * are swallowed: readers give the empty text or the default, and writers write nothing.
 */
#include "mainprog/kit/reg.h"

#include <vector>

#include "mainprog/kit/do_events.h"
#include "platform/win32/codepage.h"
#include "platform/win32/error.h"
#include "platform/win32/text.h"

namespace {

// Makes an owned copy so c_str gives the NUL-terminated string the API needs; a string_view need
// not end in NUL.
std::u16string z(std::u16string_view text) { return std::u16string(text); }

// The key, opened or (when `create`) made; nullptr when neither works.
HKEY openKey(HKEY root, std::u16string_view path, bool create) {
  HKEY key = nullptr;
  const std::u16string p = z(path);
  if (RegOpenKeyW(root, p.c_str(), &key) == ERROR_SUCCESS && key) return key;
  // Reset before the create attempt, so only a handle that the create call itself returned is
  // handed back.
  key = nullptr;
  if (create && RegCreateKeyW(root, p.c_str(), &key) == ERROR_SUCCESS && key) return key;
  return nullptr;
}

void writeValue(std::u16string_view section, std::u16string_view item, DWORD type, const void* data, DWORD size,
                HKEY root) {
  HKEY key = openKey(root, section, true);
  if (!key) return;
  RegSetValueExW(key, z(item).c_str(), 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
}

}  // namespace

int32_t CReg::LenW(std::u16string_view SzTxt) { return static_cast<int32_t>(kv::win32::toMultiByte(SzTxt).size()); }

void CReg::EnumSz(std::u16string_view SzSec, std::u16string& SzOut, HKEY hKey, std::u16string_view SzSplitSz) {
  HKEY key = openKey(hKey, SzSec, false);
  if (!key) return;
  SzOut.clear();
  // Enumerates from index 0 until the call stops succeeding; a sub-key name longer than 255
  // characters also ends the loop, because the call then fails with ERROR_MORE_DATA.
  for (DWORD index = 0;; ++index) {
    char16_t name[256] = {};
    if (RegEnumKeyW(key, index, name, 256) != ERROR_SUCCESS) break;
    // Bounded by the buffer size in case the name fills it without a terminator.
    const std::u16string_view got(name, kv::text::length(name, 256));
    if (SzOut.empty()) {
      SzOut = got;
    } else {
      SzOut.append(SzSplitSz).append(got);
    }
    DoEvents();
  }
  RegCloseKey(key);
}

std::u16string CReg::GetSz(std::u16string_view SzSec, std::u16string_view SzItem, HKEY hKey) {
  HKEY key = openKey(hKey, SzSec, false);
  if (!key) return {};
  const std::u16string item = z(SzItem);
  DWORD type = 0, size = 0;
  std::u16string text;
  // This first query asks only for the type and the size in bytes.
  if (RegQueryValueExW(key, item.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    // Holds size/2 characters plus one extra zero, so a stored string without a terminator still
    // ends in NUL; for example size 10 gives 6 characters.
    std::vector<char16_t> buffer(size / 2 + 1, 0);
    DWORD got = static_cast<DWORD>(buffer.size() * 2);
    // got is the buffer's size in bytes, 12 in that example.
    if (RegQueryValueExW(key, item.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &got) ==
        ERROR_SUCCESS)
      text.assign(buffer.data(), kv::text::length(buffer.data(), buffer.size()));
  }
  RegCloseKey(key);
  while (!text.empty() && text.back() == u' ') text.pop_back();
  return text;
}

std::u16string CReg::GetVal(std::u16string_view SzSec, std::u16string_view SzItem, int16_t DefVal, HKEY hKey) {
  HKEY key = openKey(hKey, SzSec, false);
  if (!key) return kv::text::formatInt(DefVal);
  DWORD type = 0, value = 0, size = sizeof value;
  const LONG rc = RegQueryValueExW(key, z(SzItem).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // A value of another type or size reads as DefVal; for example a REG_SZ "5" gives DefVal's text.
  if (rc != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return kv::text::formatInt(DefVal);
  // The DWORD is shown signed, so 0xFFFFFFFF reads as -1.
  return kv::text::formatInt(static_cast<int32_t>(value));
}

void CReg::SetSz(std::u16string_view SzSec, std::u16string_view SzItem, std::u16string_view SzVal, HKEY hKey) {
  const std::u16string value = z(SzVal);
  // The size counts the terminator; for example "ab" is stored as 6 bytes.
  writeValue(SzSec, SzItem, REG_SZ, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)), hKey);
}

void CReg::SetDWord(std::u16string_view SzSec, std::u16string_view SzItem, std::u16string_view SzVal, HKEY hKey) {
  // Parsed as a 64-bit number and cut to its low 32 bits.
  const DWORD value = static_cast<DWORD>(kv::text::parseInt64(SzVal));
  writeValue(SzSec, SzItem, REG_DWORD, &value, sizeof value, hKey);
}

void CReg::DelKey(std::u16string_view SzSec, HKEY hKey) { RegDeleteKeyW(hKey, z(SzSec).c_str()); }
