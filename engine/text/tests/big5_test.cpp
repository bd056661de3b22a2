// Big5 classes, the symbol index and the GBK-to-Big5 table.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/big5.h"

// The cases pin the range edges. Symbols end at 0xA3BF, and 0xA3C0 is invalid. 0xC67E is valid but
// 0xC6A1 through 0xC8FE are not. 0xF9DC is the last valid code. Trail byte 0x7F, lead bytes 0xA0
// and 0xFA, and single ASCII codes are all invalid.
TEST(Big5, TellsValidCodesAndSymbols) {
  struct Case {
    std::uint16_t code;
    bool valid, symbol;
  } cases[] = {
      {0xA140, true, true},   {0xA3BF, true, true},   {0xA3C0, false, false}, {0xA440, true, false},
      {0xC67E, true, false},  {0xC6A1, false, false}, {0xC7A1, false, false}, {0xC8FE, false, false},
      {0xF9DC, true, false},  {0xF9DD, false, false}, {0xA17F, false, false}, {0xA0A1, false, false},
      {0xFA40, false, false}, {0x0041, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(big5::IsValid(c.code), c.valid) << std::hex << c.code;
    EXPECT_EQ(big5::IsSymbol(c.code), c.symbol) << std::hex << c.code;
  }
}

// Each lead row holds 157 symbols: 63 trail bytes from 0x40 to 0x7E, then 94 from 0xA1 to 0xFE. So
// 0xA3BF gives 2 × 157 + 63 + 30 = 407. The loop checks that SymbolCode undoes SymbolIndex for
// every symbol.
TEST(Big5, IndexesTheSymbolRows) {
  EXPECT_EQ(big5::SymbolIndex(0xA140), 0);
  EXPECT_EQ(big5::SymbolIndex(0xA1A1), 63);
  EXPECT_EQ(big5::SymbolIndex(0xA240), 157);
  EXPECT_EQ(big5::SymbolIndex(0xA3BF), 407);
  EXPECT_EQ(big5::SymbolIndex(0xA3C0), -1);
  EXPECT_EQ(big5::SymbolIndex(0xA17F), -1);
  for (int i = 0; i < big5::kSymbolCount; ++i) EXPECT_EQ(big5::SymbolIndex(big5::SymbolCode(i)), i);
}

// Each GBK pair becomes one Big5 pair, and a lead byte up to 0x80 is copied as a single byte. A
// pair that falls before the table's range becomes two zero bytes.
TEST(GbkToBig5, MapsSimplifiedToTraditional) {
  struct Case {
    std::string gbk;
    std::string big5;
  } cases[] = {
      {"\xB9\xFA", "\xB0\xEA"},                            // 国 → 國
      {"\xBA\xF3", "\xAB\xE1"},                            // 后 → 後
      {"\xB7\xA2", "\xB5\x6F"},                            // 发 → 發
      {"\xD6\xD0", "\xA4\xA4"},                            // 中
      {"A", "A"},                                          // a lead byte up to 0x80 is copied
      {std::string("\x81\x40", 2), std::string(2, '\0')},  // before the table: blank
  };
  for (const Case& c : cases) {
    std::string out;
    GbkToBig5(c.gbk, out);
    EXPECT_EQ(out, c.big5);
  }
}

// Characters pass through ReplaceVariant before conversion. A lone surrogate yields one zero byte,
// and a control code is kept as one byte. b1 is only checked when the result has two bytes.
TEST(Big5, ConvertsCharactersForTheTextInput) {
  struct Case {
    char16_t ch;
    int bytes;
    std::uint8_t b0, b1;
  } cases[] = {
      {u'A', 1, 'A', 0},      {u'中', 2, 0xA4, 0xA4},
      {u'国', 2, 0xB0, 0xEA}, {0x51E5, 2, 0xA9, 0x7E},  // via the variant table: 居
      {0xD83D, 1, 0, 0},                                // a lone surrogate: nothing
      {0x0001, 1, 1, 0},
  };
  for (const Case& c : cases) {
    const big5::Big5Char r = big5::ConvertCharacter(big5::ReplaceVariant(c.ch));
    EXPECT_EQ(r.bytes, c.bytes) << static_cast<int>(c.ch);
    EXPECT_EQ(r.b0, c.b0) << static_cast<int>(c.ch);
    if (c.bytes == 2) {
      EXPECT_EQ(r.b1, c.b1) << static_cast<int>(c.ch);
    }
  }
  // Expected syllables for the first Zhuyin letter, for 0x3129, and 0 for 0x312A.
  EXPECT_EQ(big5::ZhuyinLetterSyllable(0x3105), 418);
  EXPECT_EQ(big5::ZhuyinLetterSyllable(0x3129), 216);
  EXPECT_EQ(big5::ZhuyinLetterSyllable(0x312A), 0);
}
