// Code-page conversions through ICU. The "ANSI" code page is 950 (Big5, ICU's
// windows-950-2000 table); 936 is GBK (windows-936-2000); 65001 is UTF-8.
// Unmappable characters become '?' and the call reports that a default
// character was used.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;
constexpr UINT CP_BIG5 = 950;
constexpr UINT CP_GBK = 936;

constexpr DWORD MB_PRECOMPOSED = 0x00000001;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// Win32 semantics: a length of -1 means "terminated, and convert the
// terminator too"; a destination size of 0 asks for the needed size; a
// destination too small fails with ERROR_INSUFFICIENT_BUFFER.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen,
                        LPCSTR defaultChar, BOOL* usedDefaultChar);
UINT GetACP();
UINT GetOEMCP();
BOOL IsDBCSLeadByte(BYTE b);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);
BOOL IsValidCodePage(UINT codePage);

namespace kv::win32 {

// Convenience forms used by our own code.
std::u16string toWide(std::string_view bytes, UINT codePage = CP_ACP);
std::string toMultiByte(std::u16string_view text, UINT codePage = CP_ACP, bool* usedDefault = nullptr);
std::u16string fromUtf8(std::string_view utf8);
std::string toUtf8(std::u16string_view text);

}  // namespace kv::win32
