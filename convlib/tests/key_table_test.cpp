// KVKeyTable through its interface: appends, sorting and unique passes,
// lookups, removal and update, sort by length, and what a bad handle gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convlib/keytable/kv_key_table.h"

namespace {

using kv::com::Bstr;

class KeyTableTest : public ::testing::Test {
 protected:
  // ReleaseHdl runs before AllocHdl so the table starts from no handles whatever createObject
  // left, and the count of 1 then means handle 0 is the only valid one, which every helper below
  // passes.
  void SetUp() override {
    ASSERT_EQ(KVKeyTable::createObject(&table_), S_OK);
    table_->ReleaseHdl();
    LONG count = 0;
    ASSERT_EQ(table_->AllocHdl(1, &count), S_OK);
    ASSERT_EQ(count, 1);
  }
  // Releases the handle before the object reference, the reverse of the order SetUp took them in.
  void TearDown() override {
    table_->ReleaseHdl();
    table_->Release();
  }
  // ASSERT_EQ in a void helper ends only this helper on failure, not the calling test, so later
  // checks in that test still run.
  void append(const char16_t* key, const char16_t* value) {
    ASSERT_EQ(table_->Append(0, Bstr(key).get(), Bstr(value).get()), S_OK);
  }
  LONG count() {
    // Starts at -5 so that a call which never writes its output shows up as -5 rather than as a
    // plausible 0.
    LONG n = -5;
    EXPECT_EQ(table_->GetCount(0, &n), S_OK);
    return n;
  }
  std::u16string key(LONG index) {
    Bstr out;
    EXPECT_EQ(table_->GetKey(0, index, out.put()), S_OK);
    return out.str();
  }
  std::u16string value(LONG index) {
    Bstr out;
    EXPECT_EQ(table_->GetVal(0, index, out.put()), S_OK);
    return out.str();
  }
  LONG indexOf(const char16_t* k) {
    // Starts at -5 so that an unwritten output can be told apart from -1, which GetIndex writes
    // when the key is absent.
    LONG index = -5;
    EXPECT_EQ(table_->GetIndex(0, Bstr(k).get(), &index), S_OK);
    return index;
  }

  KVKeyTable* table_ = nullptr;
};

// Trace: appends b, a, b; sorting gives a, b, b and the unique pass leaves a, b, so the count is 2
// and b sits at index 1.
TEST_F(KeyTableTest, SortAndUniqueKeepsOneRecordPerKey) {
  append(u"b", u"2");
  append(u"a", u"1");
  append(u"b", u"3");
  ASSERT_EQ(table_->SortAndUnique(0), S_OK);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(key(0), u"a");
  EXPECT_EQ(key(1), u"b");
  EXPECT_EQ(value(0), u"1");
  EXPECT_EQ(indexOf(u"b"), 1);
  EXPECT_EQ(indexOf(u"c"), -1);
  LONG index = 0;
  // A null key is an ordinary miss, answered with S_OK and -1 rather than an error.
  EXPECT_EQ(table_->GetIndex(0, nullptr, &index), S_OK);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(key(9), u"");  // out of range: empty text, S_OK
}

TEST_F(KeyTableTest, RemovedRecordStaysCountedUntilUniqueAndReadsEmpty) {
  append(u"c", u"3");
  append(u"a", u"1");
  append(u"b", u"2");
  table_->Sort(0);
  // After Sort the order is a, b, c, so index 0 marks a as removed; the record stays in place and
  // keeps being counted.
  ASSERT_EQ(table_->Remove(0, 0), S_OK);
  EXPECT_EQ(count(), 3);
  // The removed record sorts first; its key is the empty text, never its
  // 0xFFFF length mark read as a length.
  EXPECT_EQ(key(0), u"");
  EXPECT_EQ(key(1), u"b");
  EXPECT_EQ(indexOf(u"a"), -1);
  // The unique pass drops the removed record, leaving b and c with a count of 2.
  table_->SortAndUnique(0);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(key(0), u"b");

  // Removing a key that is absent still answers S_OK; after c is removed here, only b survives the
  // next unique pass.
  ASSERT_EQ(table_->RemoveKey(0, Bstr(u"c").get()), S_OK);
  ASSERT_EQ(table_->RemoveKey(0, Bstr(u"zz").get()), S_OK);
  table_->SortAndUnique(0);
  EXPECT_EQ(count(), 1);
}

TEST_F(KeyTableTest, UpdateReplacesARecord) {
  // On an empty table the appended pair is record 0 itself, and goes.
  ASSERT_EQ(table_->Update(0, 0, Bstr(u"k").get(), Bstr(u"v").get()), S_OK);
  EXPECT_EQ(count(), 0);

  append(u"a", u"1");
  append(u"b", u"2");
  table_->Sort(0);
  // Record 0 (a) goes and c joins at the end, so the table reads b, c while the count stays 2.
  ASSERT_EQ(table_->Update(0, 0, Bstr(u"c").get(), Bstr(u"3").get()), S_OK);
  EXPECT_EQ(count(), 2);
  EXPECT_EQ(key(0), u"b");
  EXPECT_EQ(key(1), u"c");
  // An index beyond the count leaves the pair appended, unsorted.
  ASSERT_EQ(table_->Update(0, 5, Bstr(u"a").get(), Bstr(u"0").get()), S_OK);
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(key(2), u"a");
  // Unlike an index past the end, -1 adds no record, since the count stays 3 and a removal would
  // not lower it.
  ASSERT_EQ(table_->Update(0, -1, Bstr(u"x").get(), Bstr(u"0").get()), S_OK);
  EXPECT_EQ(count(), 3);
}

TEST_F(KeyTableTest, SortByLengthPutsShorterKeysFirst) {
  append(u"ab", u"");
  append(u"b", u"");
  append(u"aa", u"");
  append(u"c", u"");
  // With the flag off, Sort is plain text order, aa, ab, b, c, so aa comes first.
  table_->SortByLength(0, VARIANT_FALSE);
  table_->Sort(0);
  EXPECT_EQ(key(0), u"aa");
  // With the flag on, length comes first and text order second: b and c of length 1, then aa and
  // ab of length 2.
  table_->SortByLength(0, VARIANT_TRUE);
  table_->Sort(0);
  EXPECT_EQ((std::vector<std::u16string>{key(0), key(1), key(2), key(3)}),
            (std::vector<std::u16string>{u"b", u"c", u"aa", u"ab"}));
  EXPECT_EQ(indexOf(u"aa"), 2);
}

TEST_F(KeyTableTest, EmptyKeysSortLastAndClearKeepsTheHandle) {
  // The empty key sorts after "z", so its record with value "none" ends up at index 1.
  append(u"", u"none");
  append(u"z", u"last letter");
  table_->Sort(0);
  EXPECT_EQ(key(0), u"z");
  EXPECT_EQ(value(1), u"none");
  ASSERT_EQ(table_->Clear(0), S_OK);
  EXPECT_EQ(count(), 0);
  append(u"a", u"1");
  EXPECT_EQ(count(), 1);
}

TEST_F(KeyTableTest, AllocResetTakesBoundedCapacities) {
  // The 10 and 20 are starting sizes only; 50 appends of longer text show the table grows past
  // both.
  ASSERT_EQ(table_->AllocReset(0, 10, 20), S_OK);
  for (int i = 0; i < 50; ++i) append(u"key", u"a value that needs room");  // grows past both
  EXPECT_EQ(count(), 50);
  // A huge request is bounded, not fulfilled.
  ASSERT_EQ(table_->AllocReset(0, 0x7FFFFFFF, 0x7FFFFFFF), S_OK);
  EXPECT_EQ(count(), 0);
  append(u"a", u"1");
  EXPECT_EQ(count(), 1);
}

TEST_F(KeyTableTest, BadHandleLooksInvalidEverywhere) {
  // Handle 7 was never allocated; the outputs are preset to 5 or left empty so that each neutral
  // value the call writes is visible.
  const LONG bad = 7;
  Bstr text;
  LONG number = 5;
  SHORT code = 5;
  EXPECT_EQ(table_->AllocReset(bad, 1, 1), S_FALSE);
  EXPECT_EQ(table_->Clear(bad), S_FALSE);
  EXPECT_EQ(table_->GetCount(bad, &number), S_FALSE);
  EXPECT_EQ(number, 0);
  EXPECT_EQ(table_->Append(bad, Bstr(u"a").get(), Bstr(u"b").get()), S_FALSE);
  EXPECT_EQ(table_->GetIndex(bad, Bstr(u"a").get(), &number), S_FALSE);
  EXPECT_EQ(number, -1);
  EXPECT_EQ(table_->GetKey(bad, 0, text.put()), S_FALSE);
  // Even on failure GetKey writes an empty text rather than leaving a null.
  EXPECT_NE(text.get(), nullptr);
  EXPECT_EQ(text.str(), u"");
  EXPECT_EQ(table_->GetLastErrCode(bad, &code), S_FALSE);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(table_->ShowLastErrCode(bad, 0), S_FALSE);
  EXPECT_EQ(table_->Sort(bad), S_FALSE);
  EXPECT_EQ(table_->Remove(bad, 0), S_FALSE);
  // And after a release, the former handle is bad too.
  table_->ReleaseHdl();
  EXPECT_EQ(table_->GetCount(0, &number), S_FALSE);
}

}  // namespace
