// UTF-8 <-> UTF-16 conversion cores for the code-page functions (code page
// 65001) and for kv::win32::fromUtf8/toUtf8. Ill-formed input becomes U+FFFD:
// one for each maximal ill-formed subsequence of UTF-8, one for each lone
// surrogate of UTF-16. Internal to codepage.cpp and utf8.cpp.
#pragma once

#include <cstddef>

namespace kv::win32::detail {

struct Utf8Result {
  std::size_t size = 0;  // units (or bytes) of the whole output, even past `capacity`
  bool invalid = false;  // ill-formed input was met
};

// Both write at most `capacity` elements to `dst` (null with capacity 0 to
// measure) and, with stopOnInvalid, return at the first ill-formed input.
Utf8Result decodeUtf8(const unsigned char* src, std::size_t size, char16_t* dst, std::size_t capacity,
                      bool stopOnInvalid);
Utf8Result encodeUtf8(const char16_t* src, std::size_t size, char* dst, std::size_t capacity, bool stopOnInvalid);

}  // namespace kv::win32::detail
