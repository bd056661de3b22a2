/*
 * Implements the symbol tests. The GBK and Big5 tests first bound the code to a range, then decode
 * it with DecodeDoubleByte, so a code the code page does not define fails. The Big5 tests then
 * classify the decoded unit: the full test excludes Han and private-use units, and the break test
 * reuses the Unicode break test.
 */
#include "convlib/big5gb/symbol_tests.h"

#include "platform/win32/codepage.h"

namespace convlib {

namespace {

// ORed into a GB 2312 code to set the high bit of both bytes, so 0x2121 becomes 0xA1A1.
constexpr std::uint16_t kGb2312HighBits = 0x8080;

bool isHanOrPrivateUse(char16_t unit) {
  return (unit >= 0x3400 && unit <= 0x4DBF) || (unit >= 0x4E00 && unit <= 0x9FFF) ||
         (unit >= 0xF900 && unit <= 0xFAFF) || (unit >= 0xE000 && unit <= 0xF8FF);
}

}  // namespace

char16_t DecodeDoubleByte(unsigned codePage, std::uint16_t code) {
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  char16_t unit[2] = {};
  // MB_ERR_INVALID_CHARS makes an invalid pair fail with n == 0; a pair that decodes to two units,
  // such as 0x2121, gives n == 2 and is refused.
  const int n = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, 2, unit, 2);
  // U+FFFD is refused as well, so a replacement character counts as undefined.
  return n == 1 && unit[0] != 0xFFFD ? unit[0] : 0;
}

bool IsFullSymbolGBK2Code(std::uint16_t code) {
  return code >= 0x2121 && code <= 0x296F && DecodeDoubleByte(CP_GBK, code | kGb2312HighBits) != 0;
}

bool IsBreakSymbolGBK2Code(std::uint16_t code) {
  return code >= 0xA1A0 && code <= 0xA1FF && DecodeDoubleByte(CP_GBK, code) != 0;
}

bool IsFullSymbolBig5Code(std::uint16_t code) {
  if (code < 0xA140 || code > 0xF9FE) return false;
  const char16_t unit = DecodeDoubleByte(CP_BIG5, code);
  return unit != 0 && !isHanOrPrivateUse(unit);
}

bool IsBreakSymbolBig5Code(std::uint16_t code) {
  if (code < 0xA140 || code > 0xF9FE) return false;
  const char16_t unit = DecodeDoubleByte(CP_BIG5, code);
  return unit != 0 && IsBreakSymbolUnicodeUnit(unit);
}

bool IsFullSymbolUnicodeUnit(char16_t unit) { return unit >= 0x2000 && unit <= 0x28FF; }

bool IsBreakSymbolUnicodeUnit(char16_t unit) {
  switch (unit) {
    case 0x2500:  // ─
    case 0x2502:  // │
    case 0x250C:  // ┌
    case 0x2518:  // ┘
    case 0x3001:  // 、
    case 0x3002:  // 。
    case 0x300C:  // 「
    case 0x300D:  // 」
      return true;
    default:
      return unit >= 0xFB00 && unit <= 0xFFFD;
  }
}

}  // namespace convlib
