/*
 * Folds names to code points with ICU's simple case folding, so that they compare without regard
 * to case. UTF-16 and UTF-8 inputs both end as UTF-32 strings, which equalsIgnoringCase compares
 * and matchesWildcard walks with '*' and '?'.
 */
#include "platform/win32/case_fold.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace kv::win32 {

std::u32string foldCase(std::u16string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c;
    // U16_NEXT reads a surrogate pair as one code point and an unpaired surrogate as itself, which
    // u_foldCase leaves unchanged.
    U16_NEXT(text.data(), i, length, c);
    out.push_back(static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
  }
  return out;
}

std::u32string foldCaseUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  const auto* s = reinterpret_cast<const uint8_t*>(utf8.data());
  const int32_t length = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(s, i, length, c);
    if (c < 0) {
      // On an invalid sequence only its first byte is taken: byte 0xFF gives 0xDCFF, and the next
      // byte is read afresh.
      i = start + 1;
      out.push_back(static_cast<char32_t>(0xDC00 + s[start]));
      continue;
    }
    out.push_back(static_cast<char32_t>(u_foldCase(c, U_FOLD_CASE_DEFAULT)));
  }
  return out;
}

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b) { return a == b || foldCase(a) == foldCase(b); }

bool matchesWildcard(std::u32string_view pattern, std::u32string_view name) {
  // Iterative glob match with one backtrack point: linear in practice and
  // never recursive, so a hostile pattern cannot exhaust the stack.
  size_t p = 0, n = 0, starP = std::u32string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == U'*') {
      starP = p++;
      starN = n;
    } else if (starP != std::u32string_view::npos) {
      // Backtrack so the last '*' takes one more character: for "a*c" against "abc", the star is
      // seen at position 1, 'b' fails against 'c', the star absorbs 'b', and then 'c' matches.
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == U'*') ++p;
  return p == pattern.size();
}

}  // namespace kv::win32
