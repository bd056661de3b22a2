// Name comparison ignoring case, as Windows compares file, section and key
// names: every code point is mapped by Unicode simple case folding, so ASCII
// and Latin letters match across case and CJK text compares as it is.
#pragma once

#include <string>
#include <string_view>

namespace kv::win32 {

// The folded code points of a UTF-16 text (an unpaired surrogate stays as is).
std::u32string foldCase(std::u16string_view text);
// The folded code points of a UTF-8 name; a byte that is no valid UTF-8 is
// kept as a code point of its own (0xDC00 + byte), so every name folds.
std::u32string foldCaseUtf8(std::string_view utf8);

bool equalsIgnoringCase(std::u16string_view a, std::u16string_view b);

// Windows wildcard match of a folded name: '*' any run, '?' one character.
bool matchesWildcard(std::u32string_view pattern, std::u32string_view name);

}  // namespace kv::win32
