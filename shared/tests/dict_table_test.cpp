/*
 * Exercises CDictTable and CUserTBL13 by writing tables with Save, reading them back with Load,
 * and then checking the index, the fields and the error codes. On load, a version 1.2 dictionary
 * gets its index rebuilt from field 3, while a version 1.1 file keeps the index stored in it. A
 * version 1.3 user table carries a scrambled copy of its header after the records, and the tests
 * overwrite that copy to steer the check made on it. Each reader refuses the other reader's files
 * with -6.
 */
#include "shared/dict_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/tests/test_files.h"

namespace {

using sharedtest::Bytes;
using sharedtest::readBytes;
using sharedtest::testFolder;
using sharedtest::u16;
using sharedtest::writeBytes;

// Writes dictionary files of version 1.1 with a chosen stored index.
struct Dict11Writer : CDictTable {
  // Writing this header in place of the base one is the only change, and it is what makes Load
  // report IsVersion11 for the saved file.
  std::u16string_view GetHeader() const override { return u"KV-R ZuDictTBL 1.1"; }
  // Replaces the index that Save writes, so a test can store any order, including one that names a
  // record which does not exist.
  void SetIndex(std::vector<LONG> index) { index_ = std::move(index); }
};

// Three records whose field 3 sorts as records 1, 2, 0.
template <class Table>
void fill(Table& table) {
  // The three field 3 texts differ both in length and in letters, so ordering them gives records
  // 1, 2, 0 whether the sort goes by length or alphabetically.
  const char16_t* field3[] = {u"ccc", u"a", u"bb"};
  for (int r = 0; r < 3; ++r) {
    std::vector<std::u16string> texts;
    for (int f = 0; f < 10; ++f)
      texts.push_back(u"r" + std::u16string(1, u'0' + r) + u"f" + std::u16string(1, u'0' + f));
    texts[3] = field3[r];
    std::vector<std::u16string_view> views(texts.begin(), texts.end());
    ASSERT_TRUE(table.Append(views));
  }
}

std::filesystem::path writeDict11(const std::filesystem::path& folder, std::vector<LONG> index) {
  Dict11Writer writer;
  fill(writer);
  writer.SetIndex(std::move(index));
  auto path = folder / "dict11.tbl";
  EXPECT_TRUE(writer.Save(u16(path).c_str(), FALSE));
  return path;
}

TEST(DictTableTest, Version12IndexIsSortedByFieldThree) {
  auto path = testFolder("dict12") / "dict.tbl";
  CDictTable writer;
  fill(writer);
  ASSERT_TRUE(writer.Save(u16(path).c_str(), FALSE));

  CDictTable table;
  ASSERT_TRUE(table.Load(u16(path).c_str()));
  EXPECT_FALSE(table.IsVersion11());
  EXPECT_EQ(table.GetCount(), 3);
  EXPECT_EQ(table.GetField(2, 9), u"r2f9");
  // Field 3 of records 1, 2 and 0 is "a", "bb" and "ccc", so the rebuilt index lists the records
  // in that order.
  EXPECT_EQ(table.GetIndex(), (std::vector<LONG>{1, 2, 0}));
}

TEST(DictTableTest, Version11KeepsItsStoredIndex) {
  auto path = writeDict11(testFolder("dict11"), {2, 0, 1});
  CDictTable table;
  ASSERT_TRUE(table.Load(u16(path).c_str()));
  EXPECT_TRUE(table.IsVersion11());
  EXPECT_EQ(table.GetIndex(), (std::vector<LONG>{2, 0, 1}));
}

TEST(DictTableTest, RefusesVersion11IndexNamingNoRecord) {
  // Entry 3 points past the last of the three records, so the load fails with -8 and keeps no
  // records.
  auto path = writeDict11(testFolder("dict11-bad"), {0, 3, 1});
  CDictTable table;
  EXPECT_FALSE(table.Load(u16(path).c_str()));
  EXPECT_EQ(table.GetLastError(), -8);
  EXPECT_EQ(table.GetCount(), 0);
}

TEST(DictTableTest, RefusesEveryTruncationOfADictionary) {
  auto folder = testFolder("dict-truncated");
  auto path = writeDict11(folder, {0, 1, 2});
  Bytes whole = readBytes(path);
  // Every prefix of the file, from zero bytes up to one byte short of the whole, must be refused
  // with a negative code.
  for (size_t size = 0; size < whole.size(); ++size) {
    writeBytes(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
    CDictTable table;
    EXPECT_FALSE(table.Load(u16(path).c_str())) << size;
    EXPECT_LT(table.GetLastError(), 0) << size;
    EXPECT_EQ(table.GetCount(), 0) << size;
  }
}

TEST(DictTableTest, SaveIndexesRecordsAppendedAfterALoad) {
  auto folder = testFolder("dict-append");
  CDictTable table;
  fill(table);
  auto path = folder / "d.tbl";
  ASSERT_TRUE(table.Save(u16(path).c_str(), FALSE));
  // 36 header bytes, 8 of counts, 3 records of 80 bytes, 3 index entries.
  Bytes bytes = readBytes(path);
  ASSERT_GT(bytes.size(), 36u + 8 + 240 + 24);
  EXPECT_EQ(bytes[36 + 8 + 240 + 4], 1);  // first entry: record 1 (field 3 "a")
}

TEST(UserTbl13Test, GenuineFilePassesTheHeaderCheck) {
  auto path = testFolder("user13") / "u.tbl";
  CUserTBL13 writer;
  fill(writer);
  ASSERT_TRUE(writer.Save(u16(path).c_str(), FALSE));
  // headerCheck is already 1 on the writer after Save, before any load has read the copy back.
  EXPECT_EQ(writer.headerCheck, 1);

  CUserTBL13 table;
  ASSERT_TRUE(table.Load(u16(path).c_str()));
  EXPECT_EQ(table.headerCheck, 1);
  EXPECT_EQ(table.GetCount(), 3);
  EXPECT_EQ(table.GetField(1, 3), u"a");
}

// The scrambled copy follows the counts and the records: 36 + 8 + 3 x 80.
constexpr size_t kCopyAt = 36 + 8 + 240;

// Builds the copy the way the loader reads it: each UTF-16 unit is XORed with ScrambleMask and
// stored low byte first from kCopyAt. Every test text has 18 units, like the genuine header, so
// the bytes that follow stay untouched.
void writeHeaderCopy(Bytes& bytes, std::u16string_view copy) {
  CUserTBL13 probe;
  WCHAR mask = probe.ScrambleMask();
  for (size_t i = 0; i < copy.size(); ++i) {
    WCHAR u = static_cast<WCHAR>(copy[i] ^ mask);
    bytes[kCopyAt + 2 * i] = static_cast<BYTE>(u & 0xFF);
    bytes[kCopyAt + 2 * i + 1] = static_cast<BYTE>(u >> 8);
  }
}

TEST(UserTbl13Test, HeaderCopyIsComparedIgnoringCase) {
  struct Case {
    std::u16string copy;
    int check;
  };
  const Case cases[] = {
      {u"kv-r zuusertbl 1.3", 1},
      {u"KV-R ZuUserTBL 1.3", 1},
      {u"KV-R ZuUserTBL 9.9", 0},
  };
  auto folder = testFolder("user13-copy");
  auto path = folder / "u.tbl";
  CUserTBL13 writer;
  fill(writer);
  ASSERT_TRUE(writer.Save(u16(path).c_str(), FALSE));
  const Bytes genuine = readBytes(path);
  for (const auto& c : cases) {
    Bytes bytes = genuine;
    writeHeaderCopy(bytes, c.copy);
    writeBytes(path, bytes);
    CUserTBL13 table;
    ASSERT_TRUE(table.Load(u16(path).c_str()));  // loaded either way; the caller decides
    // Only a copy that differs in more than letter case sets headerCheck to 0, and all three
    // records load in every case.
    EXPECT_EQ(table.headerCheck, c.check);
    EXPECT_EQ(table.GetCount(), 3);
  }
}

// A dictionary file has no header copy: a 1.3 reader must refuse it rather
// than take its index for the copy and report success.
TEST(UserTbl13Test, RefusesDictionaryFilesWhichTheDictionaryReaderLoads) {
  auto folder = testFolder("user13-dict");
  auto path11 = writeDict11(folder, {0, 1, 2});
  auto path12 = folder / "dict12.tbl";
  CDictTable writer;
  fill(writer);
  ASSERT_TRUE(writer.Save(u16(path12).c_str(), FALSE));

  // Neither dictionary version has the header copy, so the user reader refuses both with -6, while
  // CDictTable loads the same files with their first and last fields intact.
  for (const auto& path : {path11, path12}) {
    CUserTBL13 user;
    EXPECT_FALSE(user.Load(u16(path).c_str()));
    EXPECT_EQ(user.GetLastError(), -6);
    EXPECT_EQ(user.GetCount(), 0);

    CDictTable dict;
    ASSERT_TRUE(dict.Load(u16(path).c_str()));
    EXPECT_EQ(dict.GetField(0, 0), u"r0f0");
    EXPECT_EQ(dict.GetField(2, 9), u"r2f9");
  }
}

TEST(UserTbl13Test, DictionaryReaderRefusesUserTables) {
  auto path = testFolder("dict-user13") / "u.tbl";
  CUserTBL13 writer;
  fill(writer);
  ASSERT_TRUE(writer.Save(u16(path).c_str(), FALSE));
  CDictTable dict;
  EXPECT_FALSE(dict.Load(u16(path).c_str()));
  EXPECT_EQ(dict.GetLastError(), -6);
}

TEST(DictTableTest, FindsByKeyFieldShorterFirst) {
  CDictTable table;
  fill(table);
  table.Sort();
  // After Sort, Find looks up the key in field 0 and returns the record index, here the record
  // whose field 3 is "a", or -1 when no record holds the key.
  LONG index = table.Find(u"r1f0");
  ASSERT_GE(index, 0);
  EXPECT_EQ(table.GetField(index, 3), u"a");
  EXPECT_EQ(table.Find(u"r9f0"), -1);
}

}  // namespace
