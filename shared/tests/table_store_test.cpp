/*
 * Exercises the record table of shared/table_store.h through fixed-field CTableFile instances.
 * Appended texts go into one pool of zero-ended UTF-16 units, and each record holds a per-field
 * offset into that pool. Sort, SortAndUnique, Find, Remove, Update and RebuildPool then reorder,
 * look up, replace and compact the records. Lookups are only checked after a Sort, so most tests
 * append first and sort before calling Find. Where growth is under test, SetCapacities sets the
 * record and pool sizes before the first Append.
 */
#include "shared/table_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A two-field key table (key, value), keyed on field 0.
struct KeyTable : CTableFile<2> {
  // Keyed order is chosen in the base constructor. Tables built without it, such as the plain
  // CTableFile<3> further down, use the plain order, which the tests check as a, ab, bb.
  KeyTable() : CTableFile<2>(TableOrder::Keyed) {}
};

// Collects one field of every record in index order, so a test can compare a whole column with one
// expectation. Each field is copied into an owned string, so later appends cannot disturb the
// result.
std::vector<std::u16string> column(const CTableStore& table, int field) {
  std::vector<std::u16string> texts;
  for (LONG r = 0; r < table.GetCount(); ++r) texts.emplace_back(table.GetField(r, field));
  return texts;
}

// The table starts with default capacities here, so only the unit count of the pool is checked,
// not its growth.
TEST(TableStoreTest, EmptyFieldTakesOneZeroUnit) {
  KeyTable table;
  ASSERT_TRUE(table.Append({u"key", u""}));
  EXPECT_EQ(table.GetCount(), 1);
  EXPECT_EQ(table.GetFieldLength(0, 1), 0);
  EXPECT_EQ(table.GetField(0, 1), u"");
  EXPECT_EQ(table.GetPoolUsed(), 5);  // "key" + 0, then one 0 for the empty field
  // Reading the raw pool at the stored offset shows that the empty field points at a real zero
  // unit. It also shows that GetField does not merely special-case a length of 0.
  EXPECT_EQ(std::u16string(table.GetString(table.Record(0)[1].offset)), u"");
}

// The record indices -1, one past the end and far past it, and then field 2 of a two-field table,
// all read as empty text of length 0 rather than failing.
TEST(TableStoreTest, OutOfRangeRecordsGiveEmptyTexts) {
  KeyTable table;
  table.Append({u"a", u"b"});
  for (LONG r : {-1, 1, 1000}) {
    EXPECT_EQ(table.GetField(r, 0), u"") << r;
    EXPECT_EQ(table.GetFieldLength(r, 0), 0) << r;
  }
  EXPECT_EQ(table.GetField(0, 2), u"");
}

// Ten fields of one unit each need 20 units: the pool must grow before a
// record that fits its texts but not their zero units.
TEST(TableStoreTest, PoolGrowsInTimeForRecordsOfManyFields) {
  CTableFile<10> table;
  // A record capacity of 100 never limits here; only the 35-unit pool is under test. The first
  // record leaves 15 units free.
  table.SetCapacities(100, 35);
  std::vector<std::u16string_view> texts(10, u"x");
  ASSERT_TRUE(table.Append(texts));
  EXPECT_EQ(table.GetPoolUsed(), 20);
  ASSERT_TRUE(table.Append(texts));  // texts 20 + 10 fit, zero units 10 more do not
  EXPECT_GE(table.GetPoolCapacity(), 40);
  EXPECT_EQ(table.GetPoolUsed(), 40);
  for (LONG r = 0; r < 2; ++r)
    for (int f = 0; f < 10; ++f) EXPECT_EQ(table.GetField(r, f), u"x");
}

TEST(TableStoreTest, RecordArrayAndPoolGrowByTheirSteps) {
  KeyTable table;
  // 25 records of a two-unit key and "value", each text with its zero, take 9 units apiece, 225 in
  // all. The equal capacities show that each array grew exactly one step from 2 and from 4. For i
  // = 24 the key letter is 'a' + 24, giving "ky".
  table.SetCapacities(2, 4);
  for (int i = 0; i < 25; ++i) {
    std::u16string key = u"k" + std::u16string(1, static_cast<char16_t>(u'a' + i));
    ASSERT_TRUE(table.Append({key, u"value"})) << i;
  }
  EXPECT_EQ(table.GetCount(), 25);
  EXPECT_EQ(table.GetRecordCapacity(), 2 + kRecordGrowth);
  EXPECT_EQ(table.GetPoolCapacity(), 4 + kPoolGrowth);
  EXPECT_EQ(table.GetField(24, 0), u"ky");
  EXPECT_EQ(table.GetField(24, 1), u"value");
}

// Copying a record of the table into the table: the pool may move while the
// texts are still views into it.
TEST(TableStoreTest, AppendOfTextsFromTheOwnPoolSurvivesGrowth) {
  KeyTable table;
  // Eight units hold "abc" and "def" with their zeros exactly. The second Append must therefore
  // grow the pool while its inputs still view it. Equal texts afterwards show that growth did not
  // leave the new fields reading released units.
  table.SetCapacities(10, 8);
  ASSERT_TRUE(table.Append({u"abc", u"def"}));
  ASSERT_TRUE(table.Append({table.GetField(0, 0), table.GetField(0, 1)}));
  EXPECT_GT(table.GetPoolCapacity(), 8);
  EXPECT_EQ(table.GetField(1, 0), u"abc");
  EXPECT_EQ(table.GetField(1, 1), u"def");
}

TEST(TableStoreTest, RefusesTextsLongerThanTheLengthField) {
  KeyTable table;
  // A text of 0xFFFF units is refused with error -3 and no record is added. 0xFFFE units is the
  // longest accepted, because 0xFFFF serves as the removed mark.
  std::u16string huge(0xFFFF, u'a');
  EXPECT_FALSE(table.Append({huge, u""}));
  EXPECT_EQ(table.GetLastError(), -3);
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_TRUE(table.Append({std::u16string(0xFFFE, u'a'), u""}));
}

// Duplicates of key "b" collapse to one record; which of the two values survives is not checked. A
// table of three equal keys keeps one record.
TEST(TableStoreTest, SortAndUniqueKeepsOneRecordPerKey) {
  KeyTable table;
  table.Append({u"b", u"2"});
  table.Append({u"a", u"1"});
  table.Append({u"b", u"3"});
  table.SortAndUnique();
  EXPECT_EQ(column(table, 0), (std::vector<std::u16string>{u"a", u"b"}));

  KeyTable same;
  for (auto value : {u"1", u"2", u"3"}) same.Append({u"k", value});
  same.SortAndUnique();
  EXPECT_EQ(same.GetCount(), 1);
}

TEST(TableStoreTest, KeyedOrderPutsEmptyKeysLastAndHonoursTheSortMode) {
  struct Case {
    int sortMode;
    std::vector<std::u16string> order;
  };
  // Mode 0 is plain text order, mode 1 shorter keys first and then text order, and mode 2 longer
  // keys first. In every mode the empty key comes last.
  const Case cases[] = {
      {0, {u"a", u"ab", u"b", u"ba", u""}},
      {1, {u"a", u"b", u"ab", u"ba", u""}},
      {2, {u"ab", u"ba", u"a", u"b", u""}},
  };
  for (const auto& c : cases) {
    KeyTable table;
    table.sortMode = c.sortMode;
    // Keys are appended out of order, with the empty key second, so every mode must move it to the
    // end.
    for (auto key : {u"ba", u"", u"b", u"ab", u"a"}) table.Append({key, u"v"});
    table.Sort();
    EXPECT_EQ(column(table, 0), c.order) << "mode " << c.sortMode;
  }
}

// A table keyed on field 1 orders by field 1, also when field 0 is empty.
TEST(TableStoreTest, KeyedSortTestsTheKeyFieldNotFieldZero) {
  // Field 0 is empty in two records and the key field is empty in one. The empty field-1 key sorts
  // last, and Find searches field 1, giving index 2 for "c" in a, b, c, "".
  KeyTable table;
  table.keyField = 1;
  table.Append({u"", u"c"});
  table.Append({u"x", u"a"});
  table.Append({u"y", u""});
  table.Append({u"", u"b"});
  table.Sort();
  EXPECT_EQ(column(table, 1), (std::vector<std::u16string>{u"a", u"b", u"c", u""}));
  EXPECT_EQ(table.Find(u"c"), 2);
}

TEST(TableStoreTest, SecondKeyFieldBreaksTies) {
  KeyTable table;
  // Both "k" records tie on the key, so field 1 orders them 1 before 2. Because their second keys
  // differ, SortAndUnique keeps both, and "j" sorts before them.
  table.secondKeyField = 1;
  table.Append({u"k", u"2"});
  table.Append({u"k", u"1"});
  table.Append({u"j", u"9"});
  table.SortAndUnique();  // different values: all stay
  EXPECT_EQ(column(table, 1), (std::vector<std::u16string>{u"9", u"1", u"2"}));
}

TEST(TableStoreTest, FindLocatesKeysOfASortedTable) {
  KeyTable table;
  for (auto key : {u"pear", u"apple", u"fig", u"plum"}) table.Append({key, key});
  table.Sort();
  struct Case {
    std::u16string key;
    bool found;
  };
  // The misses include a prefix of a stored key, "pea" of "pear", and the empty key, which gives
  // -1 instead of matching anything.
  const Case cases[] = {{u"apple", true},  {u"plum", true}, {u"fig", true},
                        {u"grape", false}, {u"", false},    {u"pea", false}};
  for (const auto& c : cases) {
    LONG index = table.Find(c.key);
    if (c.found) {
      ASSERT_GE(index, 0) << std::string(c.key.begin(), c.key.end());
      EXPECT_EQ(table.GetField(index, 0), c.key);
    } else {
      EXPECT_EQ(index, -1);
    }
  }
}

// Without keyed order, field 0 still serves as the key. "b" is a prefix of "bb" yet is not found.
TEST(TableStoreTest, PlainTableFindsByKeyFieldShorterFirst) {
  CTableFile<3> table;
  table.Append({u"bb", u"1", u"x"});
  table.Append({u"a", u"2", u"y"});
  table.Append({u"ab", u"3", u"z"});
  table.Sort();
  EXPECT_EQ(column(table, 0), (std::vector<std::u16string>{u"a", u"ab", u"bb"}));
  EXPECT_EQ(table.Find(u"bb"), 2);
  EXPECT_EQ(table.Find(u"b"), -1);
}

// A removed record's 0xFFFF is a mark, never a length: it sorts as a key of
// length -1, reads as the empty text and is not found.
TEST(TableStoreTest, RemovedRecordIsNeverReadAsLength) {
  KeyTable table;
  for (auto key : {u"c", u"a", u"b"}) table.Append({key, key});
  table.Sort();
  // After sorting, index 2 holds "c". Removal keeps the count at 3, and the marked record then
  // sits at index 0.
  table.Remove(2);  // "c"
  EXPECT_EQ(table.GetCount(), 3);
  EXPECT_TRUE(table.IsRemoved(0));  // sorted first
  EXPECT_EQ(table.GetFieldLength(0, 0), 0);
  EXPECT_EQ(table.GetField(0, 0), u"");
  EXPECT_EQ(table.GetField(0, 1), u"c");
  EXPECT_EQ(table.Find(u"c"), -1);
  // "a" is now at index 1 because the removed record occupies index 0.
  EXPECT_EQ(table.Find(u"a"), 1);
  table.sortMode = 2;  // longer first: the mark must still not be read
  table.Sort();
  // SortAndUnique drops the removed record, so only two columns entries remain.
  table.SortAndUnique();
  EXPECT_EQ(column(table, 0), (std::vector<std::u16string>{u"a", u"b"}));
}

// Removing a record found through field 1 must also hide it from a later Find on field 1, not only
// from lookups through field 0.
TEST(TableStoreTest, RemovedRecordWithOtherKeyFieldIsNotFound) {
  KeyTable table;
  table.keyField = 1;
  table.Append({u"x", u"same"});
  table.Append({u"y", u"other"});
  table.Sort();
  LONG index = table.Find(u"same");
  ASSERT_GE(index, 0);
  table.Remove(index);
  EXPECT_EQ(table.Find(u"same"), -1);
}

TEST(TableStoreTest, UpdateReplacesARecordAndPurges) {
  KeyTable table;
  table.Append({u"a", u"1"});
  table.Append({u"b", u"2"});
  table.Sort();
  // Passing TRUE replaces record 0 ("a") with c and 3 and leaves the table ordered b, c with
  // modified set.
  ASSERT_TRUE(table.Update(0, std::vector<std::u16string_view>{u"c", u"3"}, TRUE));
  EXPECT_EQ(column(table, 0), (std::vector<std::u16string>{u"b", u"c"}));
  EXPECT_TRUE(table.modified);

  KeyTable empty;  // index 0 names the appended pair itself
  // The count stays 0 afterwards, so no record survives this call.
  empty.Update(0, std::vector<std::u16string_view>{u"k", u"v"}, TRUE);
  EXPECT_EQ(empty.GetCount(), 0);
}

TEST(TableStoreTest, RebuildPoolDropsTextsOfRemovedRecords) {
  KeyTable table;
  table.Append({u"gone", u"value"});
  table.Append({u"kept", u"v"});
  table.Sort();
  table.Remove(table.Find(u"gone"));
  table.SortAndUnique();
  // RebuildPool runs after SortAndUnique has dropped the removed record. A pool use of 7 traces as
  // "kept" plus zero (5) and "v" plus zero (2), without the 11 units of "gone" and "value".
  ASSERT_TRUE(table.RebuildPool(FALSE));
  EXPECT_EQ(table.GetPoolUsed(), 7);  // "kept" + 0, "v" + 0
  EXPECT_EQ(table.GetField(0, 0), u"kept");
  EXPECT_EQ(table.GetField(0, 1), u"v");
}

TEST(TableStoreTest, DescriptorNamesHeaderAndFieldCount) {
  // GetHeader is overridden to supply the TableID text, while the field count 10 comes from the
  // template argument.
  struct Named : CTableFile<10> {
    std::u16string_view GetHeader() const override { return u"KV-R ZuDictTBL 1.2"; }
  } table;
  std::u16string descriptor;
  table.GetDescriptor(descriptor);
  EXPECT_EQ(descriptor,
            u"<?xml version=\"1.0\" encoding=\"big5\"?>\n"
            u"<p:TableInfo xmlns:p=\"urn:NvxTable\">\n"
            u"  <p:TableID>KV-R ZuDictTBL 1.2</p:TableID>\n"
            u"  <p:FiedlTotal>10</p:FiedlTotal>\n"
            u"</p:TableInfo>");
  CStringBuffer buffer;
  buffer.Append(u"x", 1);
  // WriteDescriptor appends to the buffer and keeps what it already held, so the result is "x"
  // followed by the descriptor.
  table.WriteDescriptor(buffer);
  EXPECT_EQ(std::u16string(buffer.GetString()), u"x" + descriptor);
}

TEST(TableStoreTest, SortHooksTellFirstAndFinalSorts) {
  struct Hooked : KeyTable {
    std::vector<int> sorts;
    void OnSort(int final) override { sorts.push_back(final); }
  } table;
  table.Append({u"b", u""});
  table.Append({u"a", u""});
  table.SortAndUnique();
  // SortAndUnique calls OnSort twice, first with 0 and then with 1.
  EXPECT_EQ(table.sorts, (std::vector<int>{0, 1}));
}

}  // namespace
