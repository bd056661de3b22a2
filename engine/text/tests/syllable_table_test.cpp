// The engine's 420 syllables and the syllable table file that holds them.
#include "engine/text/syllable_table.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/testing/engine_support.h"

using namespace enginetest;

namespace {

// Instance() is one table shared by all tests, and Load answers true at once when the table is
// already loaded. The table is therefore unloaded before and after each test.
class SyllableTableFile : public ::testing::Test {
 protected:
  void SetUp() override {
    CSyllableTable::Instance().Unload();
    MakeDataFolder();
  }
  void TearDown() override { CSyllableTable::Instance().Unload(); }
};

// Indices 0 and 421, one past kSyllableCount, spell as empty. Only indices from 1 to
// kSyllableCount are checked for the round trip back to an index.
TEST(ZhuyinSpellings, FollowTheEnginesSyllableOrder) {
  struct Case {
    int index;
    std::u16string spelling;
  } cases[] = {{1, u"ㄓ"},     {8, u"ㄚ"},     {24, u"ㄇㄚ"}, {104, u"ㄍㄡ"}, {186, u"ㄧ"},
               {269, u"ㄧㄣ"}, {159, u"ㄏㄤ"}, {407, u"ㄦ"},  {411, u"ㄇㄜ"}, {418, u"ㄅ"},
               {420, u"ㄈ"},   {0, u""},       {421, u""}};
  for (const auto& c : cases) {
    EXPECT_EQ(ZhuyinSpelling(c.index), c.spelling) << c.index;
    if (c.index >= 1 && c.index <= kSyllableCount) {
      EXPECT_EQ(SyllableIndexOfSpelling(c.spelling), c.index);
    }
  }
  EXPECT_EQ(SyllableIndexOfSpelling(u"ㄇㄚˇ"), 0);  // tone marks are not part of a spelling
  EXPECT_EQ(SyllableIndexOfSpelling(u""), 0);
  // The reading values of the engine's examples.
  EXPECT_EQ(MakeReading(2, SyllableIndexOfSpelling(u"ㄦ")), 2407);
  EXPECT_EQ(MakeReading(4, SyllableIndexOfSpelling(u"ㄍㄡ")), 4104);
}

// Every valid index must have a non-empty spelling that no other index shares. Each spelling must
// convert to Big5 at two bytes per character, with nothing lost.
TEST(ZhuyinSpellings, AreDistinctAndHaveBig5Forms) {
  std::set<std::u16string_view> seen;
  for (int i = 1; i <= kSyllableCount; ++i) {
    const auto spelling = ZhuyinSpelling(i);
    ASSERT_FALSE(spelling.empty()) << i;
    EXPECT_TRUE(seen.insert(spelling).second) << i;
    bool lossy = false;
    EXPECT_EQ(kv::win32::toMultiByte(spelling, CP_BIG5, &lossy).size(), 2 * spelling.size()) << i;
    EXPECT_FALSE(lossy) << i;
  }
}

TEST_F(SyllableTableFile, LoadsTheWrittenTable) {
  std::string error;
  ASSERT_TRUE(WriteEngineSyllableFile(HostFile("mSyllableInfo.dat"), &error)) << error;
  auto& table = CSyllableTable::Instance();
  ASSERT_TRUE(table.Load(kDataFolder));
  EXPECT_TRUE(table.Load(kDataFolder));  // loaded: true at once
  EXPECT_EQ(table.Count(), kSyllableCount);
  // Spelling answers the Big5 bytes of the syllable and an empty string outside 1..420.
  EXPECT_EQ(table.Spelling(407), kv::win32::toMultiByte(u"ㄦ", CP_BIG5));
  EXPECT_EQ(table.Spelling(263), kv::win32::toMultiByte(u"ㄊㄧㄢ", CP_BIG5));
  EXPECT_EQ(table.Spelling(0), "");
  EXPECT_EQ(table.Spelling(421), "");
}

TEST_F(SyllableTableFile, RefusesEmptyCountsAndFilesShorterThanTheirCount) {
  std::string good;
  // The three-record table gives the good bytes that the bad cases are cut from. Its layout is a
  // two-byte count followed by 20-byte records, so 2 + 2 × 20 bytes hold exactly two records.
  ASSERT_TRUE(BuildSyllableTable({"a", "b", "c"}, good, nullptr));
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a count of zero", std::string("\0\0", 2) + std::string(20, 'x')},
      {"one byte", std::string("\3", 1)},
      {"three records promised, two given", good.substr(0, 2 + 2 * 20)},
      {"the last record cut", good.substr(0, good.size() - 1)},
  };
  for (const auto& c : cases) {
    // Each bad file must fail to load and leave the table unloaded with a count of 0.
    ASSERT_TRUE(kv::win32::writeFileAtomically(HostFile("mSyllableInfo.dat"), c.bytes));
    EXPECT_FALSE(CSyllableTable::Instance().Load(kDataFolder)) << c.name;
    EXPECT_FALSE(CSyllableTable::Instance().IsLoaded()) << c.name;
    EXPECT_EQ(CSyllableTable::Instance().Count(), 0) << c.name;
  }
  std::filesystem::remove(HostFile("mSyllableInfo.dat"));
  EXPECT_FALSE(CSyllableTable::Instance().Load(kDataFolder));  // missing
  ASSERT_TRUE(kv::win32::writeFileAtomically(HostFile("mSyllableInfo.dat"), good));
  // A failed load is not remembered, so writing a good file afterwards lets the next Load succeed
  // with 3 records.
  EXPECT_TRUE(CSyllableTable::Instance().Load(kDataFolder));  // a failed load is tried again
  EXPECT_EQ(CSyllableTable::Instance().Count(), 3);
}

}  // namespace
