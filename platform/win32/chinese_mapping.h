// Traditional <-> simplified Chinese character mapping, as LCMapStringW does
// it with LCMAP_SIMPLIFIED_CHINESE and LCMAP_TRADITIONAL_CHINESE: one UTF-16
// unit for one, every unit without a counterpart left as it is (surrogates
// included). The two flat tables are built once per process from ICU's
// Hant-Hans and Hans-Hant transliterators, so the mapping needs no lock and
// gives the same result for a character whatever stands around it.
//
// Where ICU's mapping differs from the one the suite was written against, a
// small exception table of ours wins (see chinese_mapping.cpp): 麽 stays 麽
// in the simplified direction, as it is also a simplified character.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

constexpr DWORD LCMAP_SIMPLIFIED_CHINESE = 0x02000000;
constexpr DWORD LCMAP_TRADITIONAL_CHINESE = 0x04000000;

// Win32 semantics for the two flags above (exactly one of them; anything else
// fails with ERROR_INVALID_FLAGS): srcLen -1 means terminated, the terminator
// mapped too; dstLen 0 asks for the needed length; a destination too small
// fails with ERROR_INSUFFICIENT_BUFFER. The locale is not looked at. When ICU
// lacks the mapping, characters stay as they are (said once on the
// diagnostics channel).
int LCMapStringW(LCID locale, DWORD flags, LPCWSTR src, int srcLen, LPWSTR dst, int dstLen);

namespace kv::win32 {

// The same mapping over a view.
std::u16string toSimplifiedChinese(std::u16string_view text);
std::u16string toTraditionalChinese(std::u16string_view text);
// One unit.
char16_t simplifiedOf(char16_t unit);
char16_t traditionalOf(char16_t unit);

}  // namespace kv::win32
