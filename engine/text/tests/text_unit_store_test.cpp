// The store's bookmarks and silences: kept aside while units exist, never
// lost, doubled or reordered when units are removed, and expanded into
// units after the unit they followed.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/tests/unit_text.h"
#include "engine/text/text_unit_store.h"

using unittext::Show;

namespace {

void Bookmark(CTextUnitStore& store, const std::u16string& name) {
  bool ended = false;
  ASSERT_TRUE(store.AddBookmark(name.data(), static_cast<std::int32_t>(name.size()), 0, UnitAttributes{}, &ended));
}

MarkupRecord Record(const std::u16string& name) {
  MarkupRecord r{};
  r.kind = UnitType::Bookmark;
  r.next = -1;
  std::copy(name.begin(), name.end(), r.payload.bookmarkName);
  return r;
}

}  // namespace

TEST(TextUnitStore, BookmarksAndSilencesInAnEmptyStoreAreUnits) {
  CTextUnitStore store;
  Bookmark(store, u"one");
  bool ended = false;
  ASSERT_TRUE(store.AddSilence(0, 3, UnitAttributes{}, &ended));
  EXPECT_EQ(Show(store), "<b:one>");
  EXPECT_EQ(store.At(0)->type, UnitType::Bookmark);
  EXPECT_EQ(store.At(0)->code, kPlaceholderCode);
  EXPECT_EQ(store.MarkupCount(), 1);  // the silence followed the bookmark unit
  ASSERT_TRUE(store.ExpandMarkup());
  EXPECT_EQ(Show(store), "<b:one><s:1>");  // 0 ms counts as 1 ms
}

TEST(TextUnitStore, ExpandsKeptMarkupAfterItsUnitInOrder) {
  CTextUnitStore store;
  unittext::Fill(store, "ab");
  store.Truncate(1);
  Bookmark(store, u"x");
  Bookmark(store, u"y");
  bool ended = false;
  ASSERT_TRUE(store.AddSilence(0, 1, UnitAttributes{}, &ended));
  unittext::Fill(store, "b", 1);
  EXPECT_EQ(Show(store), "ab");
  ASSERT_TRUE(store.ExpandMarkup());
  EXPECT_EQ(Show(store), "a<b:x><b:y><s:1>b");
  ASSERT_TRUE(store.ExpandMarkup());  // a second expansion adds nothing
  EXPECT_EQ(Show(store), "a<b:x><b:y><s:1>b");
}

TEST(TextUnitStore, CutsLongBookmarkNames) {
  CTextUnitStore store;
  Bookmark(store, std::u16string(300, u'n'));
  EXPECT_EQ(kv::win32::toUtf8(store.At(0)->bookmarkName), std::string(127, 'n'));
  bool ended = false;
  EXPECT_FALSE(store.AddBookmark(nullptr, 3, 0, UnitAttributes{}, &ended));
}

TEST(TextUnitStore, RemovingUnitsKeepsTheirMarkup) {
  struct Case {
    int first, count;
    bool result;
    const char* expanded;
  } cases[] = {
      {1, 2, true, "a<b:A><b:B><b:C1><b:C2>d"},  // chains joined onto the unit before
      {0, 2, true, "<b:A><b:B>c<b:C1><b:C2>d"},  // nothing before: the first record leads
      {3, 1, true, "a<b:A>b<b:B>c<b:C1><b:C2>"},
      {2, 5, false, "a<b:A>b<b:B>c<b:C1><b:C2>d"},  // more than there are
      {3, 2, true, "a<b:A>b<b:B>c<b:C1><b:C2>d"},   // runs past the end: unchanged
      {-1, 1, false, "a<b:A>b<b:B>c<b:C1><b:C2>d"},
      {1, 0, false, "a<b:A>b<b:B>c<b:C1><b:C2>d"},
  };
  for (const Case& c : cases) {
    CTextUnitStore store;
    unittext::Fill(store, "abcd");
    // Records attached out of unit order: the chains must still join in unit order.
    ASSERT_TRUE(store.AttachMarkup(2, Record(u"C1")));
    ASSERT_TRUE(store.AttachMarkup(1, Record(u"B")));
    ASSERT_TRUE(store.AttachMarkup(0, Record(u"A")));
    ASSERT_TRUE(store.AttachMarkup(2, Record(u"C2")));
    EXPECT_EQ(store.RemoveUnits(c.first, c.count), c.result) << c.first << "," << c.count;
    ASSERT_TRUE(store.ExpandMarkup());
    EXPECT_EQ(Show(store), c.expanded) << c.first << "," << c.count;
  }
}

TEST(TextUnitStore, JoiningAChainWithItselfMakesNoCycle) {
  CTextUnitStore store;
  unittext::Fill(store, "ab");
  ASSERT_TRUE(store.AttachMarkup(0, Record(u"x")));
  ASSERT_TRUE(store.AttachMarkup(0, Record(u"y")));
  const int chain = store.At(0)->firstMarkup;
  EXPECT_EQ(store.JoinChains(chain, chain), chain);
  EXPECT_EQ(store.JoinChains(chain, 1), chain);  // already part of it
  ASSERT_TRUE(store.ExpandMarkup());
  EXPECT_EQ(Show(store), "a<b:x><b:y>b");
}

TEST(TextUnitStore, ReportsSentenceEndWhenFull) {
  CTextUnitStore store;
  unittext::Fill(store, std::string(48, 'a'));
  bool ended = true;
  ASSERT_TRUE(store.AddSilence(5, 0, UnitAttributes{}, &ended));
  EXPECT_FALSE(ended);
  unittext::Fill(store, "a");
  ASSERT_TRUE(store.AddSilence(5, 0, UnitAttributes{}, &ended));
  EXPECT_TRUE(ended);
}

TEST(TextUnitStore, ClearEmptiesUnitsAndMarkup) {
  CTextUnitStore store(true);
  EXPECT_TRUE(store.eightBit());
  EXPECT_EQ(store.volume(), 92);
  EXPECT_EQ(store.rate(), 80);
  EXPECT_EQ(store.pitch(), 64 | (64 << 8));
  unittext::Fill(store, std::string(3000, 'a'));
  ASSERT_TRUE(store.AttachMarkup(5, Record(u"x")));
  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.MarkupCount(), 0);
  EXPECT_EQ(store.At(0), nullptr);
  EXPECT_FALSE(store.AttachMarkup(0, Record(u"x")));
}
