// The paged item container: pages, removal across pages, the owner-driven
// sort, search and de-duplication, and the events they raise.
#include "mainprog/kit/item_collection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "platform/com/bstr.h"

namespace {

// A container whose owner compares column 0 and records the events.
struct Owned {
  Owned() {
    // Two columns per row. CmpUI compares two rows by column 0 and records each pair asked. When
    // answer is set it records only.
    items.ElementN(2);
    items.CmpUI.bind([this](int32_t& a, int32_t& b, int16_t& cmp) {
      calls.emplace_back(a, b);
      if (answer) return;  // leaves CmpVal as it is
      cmp = static_cast<int16_t>(text(a).compare(text(b)) < 0 ? -1 : text(a) == text(b) ? 0 : 1);
    });
    // CmpKey compares the search key with one row and records that row, with 0 as the first
    // member.
    items.CmpKey.bind([this](kv::com::Variant& key, int32_t& row, int16_t& cmp) {
      calls.emplace_back(0, row);
      const std::u16string k(kv::com::bstrView(key.bstrVal));
      cmp = static_cast<int16_t>(k < text(row) ? -1 : k == text(row) ? 0 : 1);
    });
  }
  // Rows are numbered from 1, and Items gives null outside 1..Count.
  std::u16string text(int32_t row) { return items.Items(row)->GetVal(0); }
  void add(std::u16string_view t) {
    items.AppendItem();
    // AppendItem adds an empty row at the end, so the new row is number Count.
    items.Items(items.Count())->SetVal(t, 0);
  }
  std::u16string all() {
    std::u16string s;
    for (int32_t i = 1; i <= items.Count(); ++i) s += text(i);
    return s;
  }
  CItemCollection items;
  std::vector<std::pair<int32_t, int32_t>> calls;
  bool answer = false;
};

// Five zero-padded digits, so text order matches number order: 42 gives "00042".
std::u16string number(int n) {
  std::u16string s = u"00000";
  for (int i = 4; i >= 0; --i, n /= 10) s[static_cast<size_t>(i)] = static_cast<char16_t>(u'0' + n % 10);
  return s;
}

TEST(ItemCollection, PagesOf500Rows) {
  Owned o;
  for (int i = 1; i <= 500; ++i) o.add(number(i));
  // A page holds 500 rows. Row 501 opens page 2 as its row 1, and a column past Max reads as
  // empty.
  EXPECT_EQ(o.items.PoolN(), 1);
  o.add(number(501));
  EXPECT_EQ(o.items.PoolN(), 2);
  EXPECT_EQ(o.items.Items(501), o.items.PoolItems(2, 1));
  EXPECT_EQ(o.items.Items(0), nullptr);
  EXPECT_EQ(o.items.Items(502), nullptr);
  EXPECT_EQ(o.items.Items(1)->Max(), 2);
  EXPECT_EQ(o.items.Items(1)->GetVal(7), u"");
  // Sequential reading from the first page returns every row in turn.
  o.items.PoolLoca(1);
  // After PoolLoca(1), ItemsEx follows the rows one by one across the page boundary.
  for (int i = 1; i <= 501; ++i) ASSERT_EQ(o.items.ItemsEx(i)->GetVal(0), number(i));
}

TEST(ItemCollection, RemoveKeepsTheOtherRowsInOrder) {
  Owned o;
  for (auto t : {u"A", u"B", u"C", u"D", u"E"}) o.add(t);
  // Remove(start, count) takes out rows 3 and 4. A start past the end, as in Remove(6, 1), removes
  // nothing.
  o.items.Remove(3, 2);
  EXPECT_EQ(o.all(), u"ABE");
  o.items.Remove(6, 1);
  EXPECT_EQ(o.all(), u"ABE");
  o.items.Backup(2);
  o.items.Restore(2, 0);
  EXPECT_EQ(o.all(), u"ABE");
  o.items.Clear();
  EXPECT_EQ(o.items.Count(), 0);
  // Clear empties the rows but keeps the column count.
  EXPECT_EQ(o.items.ElementN(), 2);

  Owned big;
  for (int i = 1; i <= 1200; ++i) big.add(number(i));
  // Removing 400 rows from row 300 crosses a page boundary. Later rows move down, so row 300 now
  // holds 700, and the 800 rows fill two pages.
  big.items.Remove(300, 400);
  ASSERT_EQ(big.items.Count(), 800);
  for (int i = 1; i <= 299; ++i) ASSERT_EQ(big.text(i), number(i));
  for (int i = 300; i <= 800; ++i) ASSERT_EQ(big.text(i), number(i + 400));
  EXPECT_EQ(big.items.PoolN(), 2);
}

TEST(ItemCollection, AppendEmptiesTheExtraColumn) {
  Owned o;
  auto row = std::make_shared<CItemUI>();
  row->Max(2);
  row->SetVal(u"x", 0);
  row->SetVal(u"extra", 2);
  // AppendUI keeps the given row object itself but clears its column 2.
  o.items.AppendUI(row);
  EXPECT_EQ(o.items.Items(1), row);  // the same row object
  EXPECT_EQ(row->GetVal(0), u"x");
  EXPECT_EQ(row->GetVal(2), u"");
}

TEST(ItemCollection, SortOfTwoRowsAsksOnce) {
  for (bool swapped : {false, true}) {
    Owned o;
    o.add(swapped ? u"B" : u"A");
    o.add(swapped ? u"A" : u"B");
    // Two rows take a single comparison, of rows 1 and 2, and come out in order whichever way they
    // went in.
    o.items.QSort();
    EXPECT_EQ(o.calls, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}}));
    EXPECT_EQ(o.all(), u"AB");
  }
}

TEST(ItemCollection, SortsSearchesAndRemovesDuplicates) {
  for (int n : {3, 1200, 40000}) {  // 40,000 rows: more than 16-bit positions hold
    Owned o;
    std::vector<int> values(static_cast<size_t>(n));
    // Each value appears twice: for n = 3 the values are 0, 0, 1. The fixed seed makes every run
    // shuffle the same way.
    for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = i / 2;  // each value twice
    std::shuffle(values.begin(), values.end(), std::mt19937(7));
    for (int v : values) o.add(number(v));
    o.items.QSort();
    for (int i = 1; i < n; ++i) ASSERT_LE(o.text(i), o.text(i + 1)) << n << " " << i;
    if (n > 1200) {  // removal rebuilds the pool each time: kept to the sizes the program has
      kv::com::Variant key(number(12345));
      // BSearch returns a 0-based position, so the matching row is at + 1. With duplicates either
      // copy satisfies the check.
      const int32_t at = o.items.BSearch(key);
      ASSERT_GE(at, 0);
      EXPECT_EQ(o.text(at + 1), number(12345));
      continue;
    }
    o.items.RemoveDuplicate();
    // RemoveDuplicate leaves one row per value: (3 + 1) / 2 = 2 rows for n = 3, and 600 for n =
    // 1200.
    ASSERT_EQ(o.items.Count(), (n + 1) / 2);
    for (int i = 1; i <= o.items.Count(); ++i) ASSERT_EQ(o.text(i), number(i - 1));
    o.calls.clear();
    kv::com::Variant key(number(0));
    // The first and last values are found at 0 and Count - 1. A key after every row gives -1.
    EXPECT_EQ(o.items.BSearch(key), 0);
    kv::com::Variant last(number(o.items.Count() - 1));
    EXPECT_EQ(o.items.BSearch(last), o.items.Count() - 1);
    kv::com::Variant missing(u"zzz");
    EXPECT_EQ(o.items.BSearch(missing), -1);
  }
}

TEST(ItemCollection, SearchStartsInTheMiddle) {
  Owned o;
  for (auto t : {u"A", u"B", u"C"}) o.add(t);
  kv::com::Variant key(u"A");
  EXPECT_EQ(o.items.BSearch(key), 0);
  ASSERT_FALSE(o.calls.empty());
  // With three rows the first probe is position 1, which is row 2.
  EXPECT_EQ(o.calls[0].second, 2);  // mid 1
  Owned dup;
  for (auto t : {u"A", u"A", u"A", u"B"}) dup.add(t);
  // A run of three equal rows collapses to a single row.
  dup.items.RemoveDuplicate();
  EXPECT_EQ(dup.all(), u"AB");
}

}  // namespace
