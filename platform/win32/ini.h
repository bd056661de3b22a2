// The private-profile (INI file) functions with Windows semantics: sections
// and keys compare ignoring case; values are trimmed and lose one pair of
// surrounding double (or single) quotes when read; a missing value gives the
// default (without its trailing blanks). A file name without a folder lives
// in C:\Windows, as on Windows; other names are paths (paths.h).
//
// Files are read as UTF-16LE after FF FE, UTF-8 after EF BB BF, else as code
// page 950. A write changes only the lines it must, keeps the file's
// encoding, line ends, comments and order, and replaces the file atomically
// under a lock on its folder, so concurrent writers from several processes do
// not lose each other's keys. A new file is code page 950; when a W text
// cannot be held in code page 950 the file becomes UTF-16LE instead of
// losing the characters. Sections, keys and values holding a line break, and
// keys holding '=', are refused (ERROR_INVALID_PARAMETER): they would write
// entries the caller did not ask for.
#pragma once

#include "platform/win32/types.h"

// The value of `key` in `section`, at most size - 1 units and a terminator
// (returns size - 1 when cut). With `key` nullptr: the section's key names;
// with `section` nullptr: the file's section names; each name terminated and
// the list ending with a second terminator; a list that does not fit is cut
// and ends with two terminators (returns size - 2). Returns the units copied
// without the final terminator. The A form counts bytes and never cuts a
// double-byte character in half.
DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName);

// The leading decimal number of the value (0 when it starts with none); the
// default when the key is missing or its value empty.
UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName);
UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName);

// Sets `key` = `value` in `section` (both made when missing, the file too if
// its folder exists); `value` nullptr deletes the key, `key` nullptr the
// section (every section of that name).
BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// The section names, as GetPrivateProfileStringW with `section` nullptr.
DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName);
