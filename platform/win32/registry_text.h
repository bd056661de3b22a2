// The registry's text syntax, shared by the hive files, the installer's
// scripts and the tests' fixtures. It is the syntax of REGEDIT 5 files, in
// UTF-8, with escapes that let every value round-trip:
//
//   Windows Registry Editor Version 5.00        first line (header)
//   ; comment                                   ignored, as are blank lines
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Korvale]       a key (created when missing)
//   [-HKEY_CURRENT_USER\Software\Old]           deletes a key and all below it
//   @="text"                                    the key's default value
//   "AppPath"="C:\\Program Files\\Korvale"      REG_SZ (stored terminated)
//   "Count"=dword:0000001a                      REG_DWORD (1 to 8 hex digits)
//   "Blob"=hex:00,ff,1a                         REG_BINARY
//   "Path"=hex(2):25,00,00,00                   any type N (hex): the raw bytes;
//                                               strings as UTF-16LE, as regedit
//                                               writes REG_EXPAND_SZ (2),
//                                               REG_MULTI_SZ (7), REG_QWORD (b)
//   "Old"=-                                     deletes a value
//
// Quoted names and texts use the escapes \\ (backslash), \" (quote), \n (line
// feed), \r (carriage return) and \uXXXX (any UTF-16 unit, written for other
// control characters and unpaired surrogates); any other backslash sequence
// is an error. A hex list may go on over the next lines after ",\" as
// regedit wraps it. Key names are written as they are between the brackets
// (they cannot hold control characters, see validKeyName); the last "]" of the
// line closes the key. HKEY_CLASSES_ROOT keys name HKEY_LOCAL_MACHINE\SOFTWARE
// \Classes. Lines may end in LF or CR LF; a UTF-8 byte-order mark is skipped.
//
// A key deeper than kMaxKeyDepth, a key name longer than kMaxKeyNameChars or
// a value name longer than kMaxValueNameChars is refused like any malformed
// line (registry_tree.h).
//
// Writing: a REG_SZ that holds one terminator at its end and no other zero
// unit is written quoted; a 4-byte REG_DWORD as dword:; REG_BINARY as hex:;
// everything else (an unterminated REG_SZ included) as hex(N): so that its
// exact bytes come back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/registry_tree.h"

namespace kv::win32::reg {

enum class Root { LocalMachine, CurrentUser, ClassesRoot, Users };

// "HKEY_LOCAL_MACHINE" ...
const char* rootName(Root root);
// The root named by a full name, or (with `shortNames`) HKLM, HKCU, HKCR, HKU;
// case is ignored.
std::optional<Root> rootFromName(std::string_view name, bool shortNames);

struct ScriptOp {
  enum Kind { CreateKey, DeleteKey, SetValue, DeleteValue };
  Kind kind = CreateKey;
  Root root = Root::LocalMachine;
  Path path;  // the key; for value operations the key of the section
  std::u16string name;
  DWORD type = 0;
  std::vector<BYTE> data;
  int line = 0;
};

struct ScriptError {
  int line = 0;
  std::string message;
};

struct Script {
  std::vector<ScriptOp> ops;
  std::vector<ScriptError> errors;  // lines refused; the others are in ops
};

inline constexpr std::string_view kScriptHeader = "Windows Registry Editor Version 5.00";

// The largest script or hive file read or written, in bytes. The suite's own
// hives are a few kilobytes; this leaves room for large imports while a
// file that is no script (or a hive grown without bound) is refused.
inline constexpr std::size_t kMaxScriptBytes = 64u << 20;

Script parseScript(std::string_view utf8);

// Appends `key` and everything below it as sections, `keyPath` being the
// key's full name ("HKEY_CURRENT_USER\Software").
void formatKeyTree(std::string& out, const std::string& keyPath, const Key& key);

// UTF-8 of a name or text; unpaired surrogates become U+FFFD.
std::string toUtf8Text(std::u16string_view text);
// UTF-16 of well-formed UTF-8, nullopt otherwise.
std::optional<std::u16string> fromUtf8Text(std::string_view text);

}  // namespace kv::win32::reg
