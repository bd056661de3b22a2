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
constexpr DWORD MB_COMPOSITE = 0x00000002;
constexpr DWORD MB_USEGLYPHCHARS = 0x00000004;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x00000008;
constexpr DWORD WC_DISCARDNS = 0x00000010;
constexpr DWORD WC_SEPCHARS = 0x00000020;
constexpr DWORD WC_DEFAULTCHAR = 0x00000040;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x00000080;
constexpr DWORD WC_COMPOSITECHECK = 0x00000200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x00000400;

// Win32 semantics: a length of -1 means "terminated, and convert the
// terminator too"; a destination size of 0 asks for the needed size; a
// destination too small fails with ERROR_INSUFFICIENT_BUFFER; a bad code page
// or argument with ERROR_INVALID_PARAMETER, flags the code page does not take
// with ERROR_INVALID_FLAGS.
// Decoding: a byte sequence that the code page does not define becomes
// U+FFFD (a lead byte with an impossible trail byte gives one U+FFFD and the
// trail byte is read again on its own); MB_ERR_INVALID_CHARS makes the call
// fail with ERROR_NO_UNICODE_TRANSLATION instead. Ill-formed UTF-8 likewise.
// Encoding: without WC_NO_BEST_FIT_CHARS, characters without a code of their
// own take the Windows best-fit code (À -> 'A'); anything else becomes the
// default character ('?' or the caller's, which may be a two-byte one) and
// *usedDefaultChar is set. For UTF-8, defaultChar and usedDefaultChar must be
// null; a lone surrogate becomes U+FFFD, or fails with WC_ERR_INVALID_CHARS.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR defaultChar,
                        BOOL* usedDefaultChar);
UINT GetACP();
UINT GetOEMCP();
BOOL IsDBCSLeadByte(BYTE b);
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE b);
BOOL IsValidCodePage(UINT codePage);

namespace kv::win32 {

// Convenience forms used by our own code, with the substitutions above ('?'
// for unmappable characters; *usedDefault also reports U+FFFD put in place of
// a lone surrogate in UTF-8). An unknown code page gives the empty text.
std::u16string toWide(std::string_view bytes, UINT codePage = CP_ACP);
std::string toMultiByte(std::u16string_view text, UINT codePage = CP_ACP, bool* usedDefault = nullptr);
// Ill-formed input becomes U+FFFD.
std::u16string fromUtf8(std::string_view utf8);
std::string toUtf8(std::u16string_view text);

}  // namespace kv::win32
