// Copying a result text into a caller's buffer under the two Win32
// conventions the layer's calls follow. The A forms hold ANSI (code page 950)
// bytes and never cut a double-byte character in half.
#pragma once

#include <string>
#include <string_view>

#include "platform/win32/types.h"

namespace kv::win32 {

// GetTempPath / GetCurrentDirectory style: the text and its terminator when
// they fit in `size` units (returns the length), else nothing is copied and
// the size needed with the terminator is returned.
DWORD copyOrNeedW(std::u16string_view text, LPWSTR buffer, DWORD size);
DWORD copyOrNeedA(std::u16string_view text, LPSTR buffer, DWORD size);

// GetModuleFileName / private-profile style: as much of the text as fits
// before a terminator (nothing at all when size is 0); returns the units
// copied without the terminator and sets `truncated` when the text was cut.
DWORD copyTruncatedW(std::u16string_view text, LPWSTR buffer, DWORD size, bool* truncated = nullptr);
DWORD copyTruncatedA(std::string_view ansi, LPSTR buffer, DWORD size, bool* truncated = nullptr);

// The length of the longest prefix of `ansi` of at most `limit` bytes that
// ends on a character boundary.
size_t ansiPrefixLength(std::string_view ansi, size_t limit);

}  // namespace kv::win32
