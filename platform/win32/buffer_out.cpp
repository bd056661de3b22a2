/*
 * Copies a result text into a caller's buffer under two Win32 contracts. The copyOrNeed pair
 * writes all or nothing and reports the size needed. The copyTruncated pair writes a prefix that
 * is cut without splitting a character. The A forms count in ANSI bytes, converted by toMultiByte
 * or measured by ansiPrefixLength.
 */
#include "platform/win32/buffer_out.h"

#include <algorithm>

#include "platform/win32/codepage.h"

namespace kv::win32 {

DWORD copyOrNeedW(std::u16string_view text, LPWSTR buffer, DWORD size) {
  // For "abc", a size of 3 copies nothing and returns 4, while a size of 4 writes "abc" and its
  // terminator and returns 3, so a return below size means the copy happened.
  if (!buffer || text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

DWORD copyOrNeedA(std::u16string_view text, LPSTR buffer, DWORD size) {
  const std::string bytes = toMultiByte(text, CP_ACP);
  if (!buffer || bytes.size() + 1 > size) return static_cast<DWORD>(bytes.size() + 1);
  std::copy(bytes.begin(), bytes.end(), buffer);
  buffer[bytes.size()] = 0;
  return static_cast<DWORD>(bytes.size());
}

DWORD copyTruncatedW(std::u16string_view text, LPWSTR buffer, DWORD size, bool* truncated) {
  // truncated is reported even when there is no buffer to copy into.
  if (truncated) *truncated = text.size() + 1 > size;
  if (!buffer || size == 0) return 0;
  size_t n = std::min<size_t>(text.size(), size - 1);
  // Do not leave the first half of a surrogate pair at the cut.
  if (n < text.size() && n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  std::copy_n(text.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

DWORD copyTruncatedA(std::string_view ansi, LPSTR buffer, DWORD size, bool* truncated) {
  if (truncated) *truncated = ansi.size() + 1 > size;
  if (!buffer || size == 0) return 0;
  const size_t n = ansiPrefixLength(ansi, size - 1);
  std::copy_n(ansi.begin(), n, buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

size_t ansiPrefixLength(std::string_view ansi, size_t limit) {
  if (ansi.size() <= limit) return ansi.size();
  size_t i = 0;
  while (i < ansi.size()) {
    // A lead byte at the very end of the text counts as one byte on its own, and a pair that would
    // pass the limit ends the walk before it.
    const size_t step = (IsDBCSLeadByteEx(CP_ACP, static_cast<BYTE>(ansi[i])) && i + 1 < ansi.size()) ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return i;
}

}  // namespace kv::win32
