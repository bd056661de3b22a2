// Big5 codes of the characters that the Chinese analysis, its reading rules
// and the pause classes name. The rules are written with the characters
// themselves; each is converted once, the way the text input converts it, so
// a rule always sees the code that the text gave its unit.
#pragma once

#include <algorithm>
#include <string_view>
#include <vector>

#include "engine/text/big5.h"
#include "platform/win32/types.h"

// The engine's code of one UTF-16 character: Big5 (lead byte high), a single
// byte, or 0 when neither Big5 nor GBK holds it.
inline WORD Big5CodeOf(char16_t ch) {
  const big5::Big5Char c = big5::ConvertCharacter(ch);
  return c.bytes == 2 ? static_cast<WORD>((c.b0 << 8) | c.b1) : c.b0;
}

// A small set of character codes, written as a string of the characters.
class CodeSet {
 public:
  explicit CodeSet(std::u16string_view characters) {
    for (char16_t ch : characters) codes_.push_back(Big5CodeOf(ch));
  }
  bool Contains(WORD code) const {
    return code != 0 && std::find(codes_.begin(), codes_.end(), code) != codes_.end();
  }
  // The code of the character at `index` of the string.
  WORD operator[](std::size_t index) const { return codes_[index]; }
  std::size_t size() const { return codes_.size(); }

 private:
  std::vector<WORD> codes_;
};
