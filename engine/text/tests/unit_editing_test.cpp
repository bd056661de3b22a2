// Replacing, appending and inserting units of a Big5/ASCII text.
#include <gtest/gtest.h>

#include <string>

#include "engine/text/big5.h"
#include "engine/text/tests/unit_text.h"
#include "engine/text/unit_editing.h"

using unittext::Show;

namespace {

// Markup record for a bookmark whose name begins with the one character `name`; every other field
// keeps its value-initialized zero.
MarkupRecord Bookmark(char16_t name) {
  MarkupRecord r{};
  r.kind = UnitType::Bookmark;
  r.payload.bookmarkName[0] = name;
  return r;
}

}  // namespace

TEST(UnitEditing, ReplacesUnitsKeepingSpanAttributesAndMarkup) {
  CTextUnitStore store;
  // Positions start at 10, so the units a, #, & and b sit at positions 10 to 13.
  unittext::Fill(store, "a#&b", 10);
  store.At(1)->attributes.emphasis = 4;
  ASSERT_TRUE(store.AttachMarkup(1, Bookmark(u'x')));
  ASSERT_TRUE(store.AttachMarkup(2, Bookmark(u'y')));
  // Units 1 and 2 (positions 11 and 12) become two Big5 characters. Each new unit takes the whole
  // replaced span, position 11 and length 2, and the emphasis set on the first replaced unit. The
  // bookmarks attached to both old units stay just before b.
  EXPECT_EQ(ReplaceUnitsWithText(big5::Encode(u"井號"), store, 1, 2), 2);
  EXPECT_EQ(Show(store), "a井號b");
  for (int i : {1, 2}) {
    EXPECT_EQ(store.At(i)->textPosition, 11);
    EXPECT_EQ(store.At(i)->textLength, 2);
    EXPECT_EQ(store.At(i)->attributes.emphasis, 4);
  }
  ASSERT_TRUE(store.ExpandMarkup());
  EXPECT_EQ(Show(store), "a井號<b:x><b:y>b");
}

TEST(UnitEditing, RefusesBadReplacements) {
  CTextUnitStore store;
  unittext::Fill(store, "ab");
  // A start at or past the count, a negative start, a zero count and empty text each give 0 units
  // and leave the store as it was.
  EXPECT_EQ(ReplaceUnitsWithText("x", store, 2, 1), 0);
  EXPECT_EQ(ReplaceUnitsWithText("x", store, -1, 1), 0);
  EXPECT_EQ(ReplaceUnitsWithText("x", store, 0, 0), 0);
  EXPECT_EQ(ReplaceUnitsWithText("", store, 0, 1), 0);
  EXPECT_EQ(ReplaceUnitsWithText("xyz", store, 1, 5), 3);  // a count past the end stops there
  EXPECT_EQ(Show(store), "axyz");
}

TEST(UnitEditing, TurnsTextIntoUnits) {
  CTextUnitStore store;
  UnitAttributes attributes{};
  attributes.emphasis = 4;
  // The tab becomes a blank and the 0x01 control byte is dropped, so five characters make four
  // units.
  EXPECT_EQ(AppendTextUnits(std::string("a\tb\x01") + big5::Encode(u"中"), store, attributes, 5, 3), 4);
  EXPECT_EQ(Show(store), "a b中");
  EXPECT_EQ(store.At(3)->textPosition, 5);
  EXPECT_EQ(store.At(3)->textLength, 3);
  EXPECT_EQ(store.At(3)->attributes.emphasis, 4);

  EXPECT_EQ(InsertTextUnits("x\x02", store, 1, false), 2);  // control bytes become pauses here
  EXPECT_EQ(Show(store), "ax， b中");
  // Index 0 inserts before the first unit; -1 appends after the last.
  EXPECT_EQ(InsertTextUnits("yz", store, 0, true), 2);
  EXPECT_EQ(Show(store), "yzx， b中");
  EXPECT_EQ(InsertTextUnits("!", store, -1, false), 1);
  EXPECT_EQ(Show(store), "yzx， b中!");
}

TEST(UnitEditing, SetsOneCharacter) {
  TextUnit unit = MakeTextUnit(UnitAttributes{}, 0);
  unit.wordGroup = 3;
  // Only the first of the two encoded characters is taken. A double-byte character keeps the
  // unit's wordGroup.
  SetUnitCharacter(unit, big5::Encode(u"中文"));
  EXPECT_EQ(unit.doubleByte, 1);
  EXPECT_EQ(unit.code, 0xA4A4);
  EXPECT_EQ(unit.wordGroup, 3);
  SetUnitCharacter(unit, "q");
  EXPECT_EQ(unit.doubleByte, 0);
  EXPECT_EQ(unit.code, 'q');
  EXPECT_EQ(unit.wordGroup, 0);  // a single byte is no spelled group
}
