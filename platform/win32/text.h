// UTF-16 text helpers for the suite's C-style code: terminated char16_t
// strings (the wcslen/wcscpy family under clear names, and the Win32 lstr*W
// functions), case-insensitive comparison, number parsing and formatting with
// the C runtime's Windows semantics, and a printf-style formatter for
// char16_t format strings. UTF-8 and code-page conversions: codepage.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace kv::text {

// ---- Terminated strings. A null pointer counts as the empty text. ----

// Units before the terminator (wcslen); at most `max` (wcsnlen).
std::size_t length(const char16_t* s);
std::size_t length(const char16_t* s, std::size_t max);
// The view of a terminated string (empty for nullptr).
std::u16string_view view(const char16_t* s);

// Copies `src` into `dst` of `dstSize` units, always terminated when dstSize
// > 0; returns false when `src` had to be cut (wcsncpy_s with truncation).
bool copy(char16_t* dst, std::size_t dstSize, std::u16string_view src);
// Appends `src` to the terminated text in `dst` likewise (wcsncat_s).
bool append(char16_t* dst, std::size_t dstSize, std::u16string_view src);

// ---- Comparison. Results are <0, 0, >0. ----

// Ordinal: UTF-16 unit by unit, a shorter prefix first (wcscmp).
int compare(std::u16string_view a, std::u16string_view b);
// Ordinal after Unicode simple case folding of each character (ASCII and
// every script ICU folds), compared by code point, a shorter prefix first.
// This is the suite's "ignoring case"; unlike lstrcmpi on Windows it does not
// apply the user locale's collation, so punctuation sorts by code point.
int compareNoCase(std::u16string_view a, std::u16string_view b);
// At most the first `count` units of each (_wcsnicmp).
int compareNoCase(std::u16string_view a, std::u16string_view b, std::size_t count);
bool equalsNoCase(std::u16string_view a, std::u16string_view b);
bool startsWithNoCase(std::u16string_view text, std::u16string_view prefix);
// The case-folded form of a character or text, for case-insensitive keys.
char32_t foldCase(char32_t c);
std::u16string foldCase(std::u16string_view text);

// ---- Number parsing with the C runtime's rules (wcstol family). ----
// Leading blanks (space, TAB, LF, VT, FF, CR) and one sign are skipped;
// digits are ASCII only and parsing stops at the first unit that is not one.
// base 0 reads "0x"/"0X" as hexadecimal and a leading 0 as octal; base 16
// allows the "0x" prefix; bases 2..36 are accepted, others read nothing.
// `end` receives the index of the first unit not read: 0 when no digit was
// read (then the result is 0).
// Overflow: the signed forms clamp to their minimum or maximum, the unsigned
// form gives its maximum; *overflow (when given) is set, as errno = ERANGE
// would be. Within range, the unsigned form negates modulo 2^32 after '-'.

// wcstol (LONG is 32 bits, as on Windows).
std::int32_t parseInt32(std::u16string_view s, std::size_t* end = nullptr, int base = 10, bool* overflow = nullptr);
// wcstoul.
std::uint32_t parseUInt32(std::u16string_view s, std::size_t* end = nullptr, int base = 10, bool* overflow = nullptr);
// _wcstoi64.
std::int64_t parseInt64(std::u16string_view s, std::size_t* end = nullptr, int base = 10, bool* overflow = nullptr);
// _wtoi: base 10, clamping on overflow.
int toInt(std::u16string_view s);
// wcstod / _wtof: blanks, sign, digits with one '.', an optional exponent,
// also "inf", "infinity" and "nan" in any case, and hexadecimal "0x1.8p3".
// Independent of the process locale: the decimal mark is always '.'. Out of
// range gives ±HUGE_VAL (overflow) or 0 (underflow) and sets *overflow.
double parseDouble(std::u16string_view s, std::size_t* end = nullptr, bool* overflow = nullptr);

// ---- Number formatting (the "C" locale's forms). ----
std::u16string formatInt(std::int64_t value);
std::u16string formatUInt(std::uint64_t value);
// Hexadecimal digits, at least `minDigits` of them (zero-padded), no prefix.
std::u16string formatHex(std::uint64_t value, bool upperCase = true, int minDigits = 1);
// As "%.*g": `precision` significant digits, trailing zeros dropped.
std::u16string formatDouble(double value, int precision = 6);

// ---- printf-style formatting for char16_t format strings. ----
// Conversions, as the Windows C runtime's wide functions read them:
//   %d %i %u %o %x %X  integers; the argument is 32 bits, also with 'l'
//                      (LONG and DWORD are 32 bits); "ll", "I64" or 'j' read
//                      64 bits, 'z', 't' or 'I' size_t; 'h' a short, "hh" a char
//   %c                 a char16_t (passed as int); %C or %hc an 8-bit char
//   %s                 a const char16_t* ("%ls" too); %S or %hs a const char*
//                      in the ANSI code page (950); null prints "(null)"
//   %f %F %e %E %g %G %a %A  a double, locale-independent
//   %p                 a pointer as 16 upper-case hexadecimal digits
//   %%                 a percent sign
// with the flags '-', '+', ' ', '#', '0', a width and a precision (each may
// be '*', read as an int argument before the value). %n writes nothing (its
// pointer argument is skipped) and an unknown conversion is copied as it is.
std::u16string format(const char16_t* fmt, ...);
std::u16string formatV(const char16_t* fmt, std::va_list args);
// Formats into `buffer` of `size` units, always terminated when size > 0.
// Returns the length written, or -1 when the text had to be cut
// (_snwprintf_s with _TRUNCATE).
int formatTo(char16_t* buffer, std::size_t size, const char16_t* fmt, ...);

}  // namespace kv::text

// Win32 string functions over the helpers above. Null pointers count as
// empty texts (lstrlenW(nullptr) is 0); lstrcmpiW is compareNoCase.
int lstrlenW(LPCWSTR s);
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
// Copies at most maxLength - 1 units and always terminates (maxLength > 0).
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int maxLength);
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
