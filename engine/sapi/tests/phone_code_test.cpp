// Syllable codes and phone codes of units, as the events and dumps carry them.
#include "engine/sapi/phone_code.h"

#include <gtest/gtest.h>

#include "engine/text/syllable_table.h"

namespace {

// Indices 1 to 417 take codes within 15 to 431 and map back one to one. ㄚ is 15, ㄦ is 96, and
// anything outside these ranges gives 0.
TEST(PhoneCodeTest, SyllableCodesNumberEverySyllableOnce) {
  for (int index = 1; index < 418; ++index) {
    const int code = SyllableCodeOfIndex(index);
    ASSERT_GE(code, 15) << index;
    ASSERT_LE(code, 431) << index;
    EXPECT_EQ(SyllableIndexOfCode(code), index) << index;
  }
  EXPECT_EQ(SyllableCodeOfIndex(SyllableIndexOfSpelling(u"ㄚ")), 15);
  EXPECT_EQ(SyllableCodeOfIndex(SyllableIndexOfSpelling(u"ㄦ")), 96);
  for (int index : {0, 418, 419, 420, 431, 432, -1, 1000}) EXPECT_EQ(SyllableCodeOfIndex(index), 0) << index;
  for (int code : {0, 14, 432}) EXPECT_EQ(SyllableIndexOfCode(code), 0) << code;
}

// A syllable's phone code is tone × 1000 plus its syllable code: tone 1 on ㄚ gives 1015, and ㄅ,
// which has no code, gives 3000. Letters give 10000 plus their place in the alphabet whatever
// their case, and 0xA141 gives 4 with or without a tone.
TEST(PhoneCodeTest, CodesByUnitKind) {
  struct Case {
    int doubleByte;
    WORD code;
    int tone;
    int syllable;
    WORD phone;
  };
  const int a = SyllableIndexOfSpelling(u"ㄚ");
  const Case cases[] = {
      {1, 0xF9D5, 1, a, 1015}, {1, 0xF9D5, 5, a, 5015}, {1, 0xA4A4, 3, 418, 3000},  // ㄅ has no code
      {0, 'a', 0, 0, 10001},   {0, 'Z', 0, 0, 10026},   {1, 0xA141, 6, 1, 4},
      {1, 0xA141, 0, 0, 4},    {0, ' ', 0, 0, 7},
  };
  CTextUnitStore store;
  for (const Case& c : cases) {
    TextUnit unit{};
    unit.doubleByte = c.doubleByte;
    unit.code = c.code;
    unit.tone = static_cast<std::uint8_t>(c.tone);
    unit.syllableIndex = static_cast<std::uint16_t>(c.syllable);
    EXPECT_EQ(PhoneCodeOf(unit), c.phone) << c.code << " " << c.tone;
    store.Append(unit);
  }
  // An index outside the store gives 0.
  EXPECT_EQ(PhoneCodeOfUnit(store, 0), 1015);
  EXPECT_EQ(PhoneCodeOfUnit(store, store.Count()), 0);
  EXPECT_EQ(PhoneCodeOfUnit(store, -1), 0);
}

}  // namespace
