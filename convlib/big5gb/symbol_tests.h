// The symbol tests of KVBig5GB: whether a code of the GBK or Big5 code space,
// or a UTF-16 unit, is a full-width symbol or a symbol that breaks a
// sentence. The code-page tests read ICU's windows-936-2000 and
// windows-950-2000 tables (platform/win32/codepage.h), so a code the table
// does not define is never a symbol.
//   GBK full symbol:   0x2121..0x296F, the symbol rows of GB 2312 written
//                      without their high bits (0xA1A1..0xA9EF in GBK);
//   GBK break symbol:  0xA1A0..0xA1FF, the punctuation row;
//   Big5 full symbol:  0xA140..0xF9FE, a code whose character is neither a
//                      Han character nor a private-use one (punctuation,
//                      symbols, Greek, Zhuyin, box drawing);
//   Big5 break symbol: a code whose character is a Unicode break symbol;
//   Unicode full symbol: U+2000..U+28FF;
//   Unicode break symbol: U+2500, U+2502, U+250C, U+2518, U+3001, U+3002,
//                      U+300C, U+300D and U+FB00..U+FFFD.
#pragma once

#include <cstdint>

namespace convlib {

bool IsFullSymbolGBK2Code(std::uint16_t code);
bool IsBreakSymbolGBK2Code(std::uint16_t code);
bool IsFullSymbolBig5Code(std::uint16_t code);
bool IsBreakSymbolBig5Code(std::uint16_t code);
bool IsFullSymbolUnicodeUnit(char16_t unit);
bool IsBreakSymbolUnicodeUnit(char16_t unit);

// The UTF-16 unit of a two-byte code of code page 936 or 950, or 0 when the
// table does not define it.
char16_t DecodeDoubleByte(unsigned codePage, std::uint16_t code);

}  // namespace convlib
