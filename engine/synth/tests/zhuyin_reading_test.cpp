#include "engine/synth/zhuyin_reading.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Big5 of a text of Zhuyin letters (U+3105..U+3129), tone marks and
// ASCII; the marks ˙ ˉ ˊ ˇ ˋ are A3BB..A3BF and the full-width space A140.
std::string Big5(std::u16string_view text) {
  std::string out;
  auto pair = [&](unsigned code) {
    out.push_back(static_cast<char>(code >> 8));
    out.push_back(static_cast<char>(code & 0xFF));
  };
  for (char16_t c : text) {
    if (c >= u'\u3105' && c <= u'\u3129')
      pair(0xA374 + (c - u'\u3105'));
    else if (c == u'\u02D9')
      pair(0xA3BB);
    else if (c == u'\u02C9')
      pair(0xA3BC);
    else if (c == u'\u02CA')
      pair(0xA3BD);
    else if (c == u'\u02C7')
      pair(0xA3BE);
    else if (c == u'\u02CB')
      pair(0xA3BF);
    else if (c == u'\u3000')
      pair(0xA140);
    else
      out.push_back(static_cast<char>(c));
  }
  return out;
}

TEST(ZhuyinReading, ReadsToneAndSyllable) {
  const struct {
    std::u16string text;
    WORD reading;
  } cases[] = {
      {u"ㄇㄚˇ", 3024}, {u"ㄇㄚ", 1024}, {u"ㄇㄚ˙", 5024}, {u"ㄇㄚˉ", 1024}, {u"ㄇ ㄚˊ", 2024}, {u"\u3000ㄇㄚˋ", 4024},
      {u"ㄦˊ", 2407},   {u"ㄈ", 1420},   {u"a", 0},        {u"ㄇㄇ", 0},     {u"ab", 0},        {u"ˇ", 0},
      {u"", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadingValueOfZhuyin(Big5(c.text)), c.reading) << std::string(Big5(c.text));
  }
}

}  // namespace
