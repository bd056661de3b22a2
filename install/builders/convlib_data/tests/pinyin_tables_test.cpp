// The installed pinyin data and romanization tables: written by the builder,
// read by the library's engines as a client would use them.
#include "install/builders/convlib_data/pinyin_tables.h"

#include <gtest/gtest.h>

#include "convlib/hpindata/pinyin_data.h"
#include "convlib/hpintpin/romanizer.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"

namespace {

using namespace convlibdata;

// Tables go under the test machine's root, so every run writes to the test's own area.
std::filesystem::path tempFile(const char* name) { return std::filesystem::path(kvtest::machineRoot()) / name; }

TEST(PinyinTables, PinyinDataTableServesEveryField) {
  std::string error;
  const auto records = MakePinyinDataRecords(&error);
  // `error` is printed if the builder fails and the count comes out short.
  ASSERT_EQ(records.size(), 415u * 5) << error;
  const auto path = tempFile("HPinData.TBL");
  ASSERT_TRUE(WritePinyinDataTable(records, path, &error)) << error;

  CPinyinDataTable table;
  ASSERT_EQ(table.LoadTBL(kv::win32::fromUtf8(path.string())), 1);
  ASSERT_EQ(table.ActiveEngine(), 2);
  struct Case {
    std::u16string in;
    CPinyinDataTable::Target target;
    std::u16string out;
  } cases[] = {
      {u"lv3", CPinyinDataTable::kTongyong, u"lyu3"},         {u"lv3", CPinyinDataTable::kZhuyin, u"ㄌㄩˇ"},
      {u"lv3", CPinyinDataTable::kHanyuFake, u"lǚ"},          {u"lv3", CPinyinDataTable::kThirdFake, u"lǔ"},
      {u"lve4", CPinyinDataTable::kYale, u"lywe4"},           {u"zhi1", CPinyinDataTable::kMps2, u"jr1"},
      {u"he2", CPinyinDataTable::kWadeGiles, u"he,ho2"},      {u"ma1", CPinyinDataTable::kZhuyin, u"ㄇㄚ"},
      {u"ma5", CPinyinDataTable::kZhuyin, u"ㄇㄚ˙"},          {u"xiong2", CPinyinDataTable::kTongyongFake, u"syóng"},
      {u"ni3 hao3", CPinyinDataTable::kHanyuFake, u"nǐ hǎo"},
  };
  // Each case goes through one target. For example, "lv3" becomes "lǔ" in the third fake target,
  // "he2" gives both Wade-Giles spellings before the tone, and "ni3 hao3" converts each syllable.
  for (const Case& c : cases) EXPECT_EQ(table.Convert(c.in, c.target, true), c.out) << kv::win32::toUtf8(c.in);
  // The other ü spellings after a search by Hanyu under their rule.
  table.SetRule(HPinRule_LYU);
  table.SetSearch(CPinyinDataTable::kByHanyu);
  EXPECT_EQ(table.Convert(u"lyu3", CPinyinDataTable::kZhuyin, true), u"ㄌㄩˇ");
  table.SetSearch(CPinyinDataTable::kByZhuyin);
  EXPECT_EQ(table.Convert(u"ㄋㄩˋ", CPinyinDataTable::kHanyu, true), u"nyu4");
}

// The table file written from the generated rows must serve the same results as the built-in
// table, which this test loads with an empty path.
TEST(PinyinTables, RomanizationTableFileMatchesTheBuiltInRows) {
  const auto rows = MakeRomanizationRows(LibraryPairs());
  const auto path = tempFile("HPinTPin.TBL");
  std::string error;
  ASSERT_TRUE(WriteRomanizationTable(rows, path, &error)) << error;
  CRomanizer fromFile, builtIn;
  ASSERT_EQ(fromFile.LoadTBL(kv::win32::fromUtf8(path.string())), 1);
  ASSERT_EQ(builtIn.LoadTBL(u""), 1);
  EXPECT_EQ(fromFile.Table().GetCount(), builtIn.Table().GetCount());
  for (const Romanization& r : rows) {
    if (r.hanyu == "e") continue;  // two rows share it
    // Tone 4 is appended so that each row is looked up as a toned key: "ba" becomes "ba4".
    const std::u16string key = kv::win32::fromUtf8(r.hanyu) + u"4";
    for (int field = 1; field <= 4; ++field)
      EXPECT_EQ(fromFile.ConvertSyllable(key, field, true), builtIn.ConvertSyllable(key, field, true)) << r.hanyu;
  }
}

}  // namespace
