// The named Big5 codes are the codes of their characters, and the two full
// stops are two marks: 。 (A143) ends a sentence and takes the strongest
// pause; ． (A144) is read as 點 between Chinese numerals.
#include "engine/text/chinese_codes.h"

#include <gtest/gtest.h>

#include "engine/text/normaliser.h"
#include "engine/text/tests/unit_text.h"
#include "platform/win32/codepage.h"

namespace {

TEST(ChineseCodes, EveryNamedCodeIsItsCharacter) {
  for (const NamedCode& named : kNamedCodes) {
    const std::u16string character(1, named.character);
    SCOPED_TRACE(kv::win32::toUtf8(character));
    // As the text input converts it, and as the Big5 code page has it.
    EXPECT_EQ(Big5CodeOf(named.character), named.code);
    const std::string bytes = kv::win32::toMultiByte(character, CP_BIG5);
    ASSERT_EQ(bytes.size(), 2u);
    EXPECT_EQ((static_cast<BYTE>(bytes[0]) << 8) | static_cast<BYTE>(bytes[1]), named.code);
  }
}

TEST(ChineseCodes, TheTwoFullStopsAreTwoMarks) {
  EXPECT_EQ(kIdeographicFullStop, 0xA143);
  EXPECT_EQ(kFullWidthFullStop, 0xA144);
  EXPECT_TRUE(big5::IsSentenceFinal(kIdeographicFullStop));
  EXPECT_FALSE(big5::IsSentenceFinal(kFullWidthFullStop));

  struct Case {
    const char* in;
    const char* out;
  } const cases[] = {
      {"三．五", "三點五"},  // the full-width full stop between numerals is a point
      {"三。五", "三。五"},  // the sentence's full stop never is
  };
  for (const Case& c : cases) {
    CTextUnitStore store;
    unittext::Fill(store, c.in);
    NormalizeText(store);
    EXPECT_EQ(unittext::Show(store), c.out) << c.in;
  }
}

}  // namespace
