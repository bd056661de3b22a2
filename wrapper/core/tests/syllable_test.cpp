// The syllable code table and the decoding of the engine's phonetic dump
// into Zhuyin and pinyin.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/byte_io.h"
#include "platform/sapi/chinese_phones.h"
#include "wrapper/core/syllable_code_table.h"
#include "wrapper/core/tts_engine.h"

namespace {

// Every test reads the one shared instance of the table.
const CSyllableCodeTable& table() { return CSyllableCodeTable::Instance(); }

// Only exactly three digits inside the table's range find a row: "015" is row 0 and "431" is row
// 416, while "014", "432", two or four digits, the empty string and letters all give -1.
TEST(SyllableCodeTable, FindCode) {
  const struct {
    const char16_t* code;
    LONG row;
  } cases[] = {{u"015", 0},  {u"020", 5}, {u"128", 113}, {u"431", 416}, {u"014", -1},
               {u"432", -1}, {u"15", -1}, {u"", -1},     {u"0150", -1}, {u"abc", -1}};
  // The length is printed with a failure, since most bad cases differ from good ones only in
  // length.
  for (const auto& c : cases) EXPECT_EQ(table().FindCode(c.code), c.row) << std::u16string(c.code).size();
  EXPECT_EQ(table().GetCount(), CSyllableCodeTable::kRows);
}

// Some rows have a Zhuyin but an empty pinyin (423, 431); rows outside the table, such as 417 and
// -1, give empty strings.
TEST(SyllableCodeTable, Rows) {
  const struct {
    const char16_t* code;
    const char16_t* zhuyin;
    const char16_t* pinyin;
  } cases[] = {{u"096", u"ㄦ", u"er"},   {u"423", u"ㄝ", u""},        {u"199", u"ㄌㄩㄝ", u"lue"},
               {u"202", u"ㄌㄩ", u"lv"}, {u"243", u"ㄋㄩㄝ", u"nue"}, {u"245", u"ㄋㄩ", u"nv"},
               {u"431", u"ㄈㄨㄥ", u""}, {u"404", u"ㄓ", u"zhi"},     {u"156", u"ㄐㄩㄝ", u"jue"}};
  for (const auto& c : cases) {
    const LONG row = table().FindCode(c.code);
    ASSERT_GE(row, 0);
    EXPECT_EQ(table().GetZhuyin(row), c.zhuyin);
    EXPECT_EQ(table().GetPinyin(row), c.pinyin);
  }
  EXPECT_EQ(table().GetPinyin(416), u"");
  EXPECT_EQ(table().GetZhuyin(417), u"");
  EXPECT_EQ(table().GetZhuyin(-1), u"");
}

// The table and the SAPI layer's pron phones number the syllables alike.
TEST(SyllableCodeTable, AgreesWithThePronPhones) {
  for (int code = 15; code <= 422; ++code) {
    char digits[8];
    // "%03d" pads with zeros, so 15 becomes "015", the form FindCode needs.
    std::snprintf(digits, sizeof digits, "%03d", code);
    const std::u16string text(digits, digits + 3);
    const LONG row = table().FindCode(text);
    ASSERT_GE(row, 0) << code;
    std::u16string pinyin(kv::sapi::pinyinOfSyllableCode(code));
    // The pron phones write ü where the table writes v, as in "lv" and "nv".
    for (char16_t& c : pinyin)
      if (c == u'ü') c = u'v';
    EXPECT_EQ(table().GetPinyin(row), pinyin) << code;
    // The round trip back to the same code shows that both sides number all syllables from 15 to
    // 422 alike.
    EXPECT_EQ(kv::sapi::syllableCodeOfPinyin(table().GetPinyin(row)), code);
  }
}

// A mode-1 dump: the count, then per record position, length and code.
std::string dump(std::int32_t count, const std::vector<std::int16_t>& codes) {
  // Four bytes of count, then eight bytes per record: two codes give 20 bytes.
  std::string bytes(4 + 8 * codes.size(), '\0');
  auto* p = reinterpret_cast<BYTE*>(bytes.data());
  kv::storeLe32(p, static_cast<std::uint32_t>(count));
  for (size_t k = 0; k < codes.size(); ++k) {
    // Record k starts at 4 + 8k with its position, which is k; its length, always 1, is at 8 + 8k
    // and its code at 10 + 8k, all little-endian.
    kv::storeLe32(p + 4 + 8 * k, static_cast<std::uint32_t>(k));
    kv::storeLe16(p + 8 + 8 * k, 1);
    kv::storeLe16(p + 10 + 8 * k, static_cast<std::uint16_t>(codes[k]));
  }
  return bytes;
}

TEST(PhoneticDump, Transcriptions) {
  const struct {
    std::string bytes;
    const char16_t* zhuyin;
    const char16_t* pinyin;
  } cases[] = {
      {dump(2, {1020, 2128}), u"ㄅㄚ ㄏㄤˊ", u"ba1 hang2"},
      {dump(4, {3185, 4185, 5182, 2096}), u"ㄌㄧˇ ㄌㄧˋ ㄌㄜ˙ ㄦˊ", u"li3 li4 le5 er2"},
      // Punctuation, pauses, English and the codes outside the table.
      {dump(5, {6001, 0, 1014, 1432, 1423}), u"ㄝ", u"1"},
      // The count is bounded by what the file holds, and a negative one is 0.
      {dump(1000000, {1020}), u"ㄅㄚ", u"ba1"},
      {dump(-5, {1020}), u"", u""},
      {dump(1, {}), u"", u""},
      {std::string("\x01\x00", 2), u"", u""},
      {std::string(), u"", u""},
  };
  for (const auto& c : cases) {
    // Mode 0 asks for Zhuyin and mode 1 for pinyin; every case checks both from the same bytes.
    EXPECT_EQ(TranscribePhoneticDump(c.bytes, 0), c.zhuyin);
    EXPECT_EQ(TranscribePhoneticDump(c.bytes, 1), c.pinyin);
  }
}

}  // namespace
