// Property bags and events as user controls and their hosts use them.
#include "platform/ui/forms/property_bag.h"

#include <gtest/gtest.h>

#include "platform/ui/forms/events.h"

namespace {

using namespace kv::ui::forms;

// Property names are looked up without case. A missing name returns the default passed to the
// reader, and ReadProperty returns an empty monostate for it.
TEST(PropertyBagTest, MissingNamesGiveTheReadersDefault) {
  PropertyBag bag{{u"Caption", std::u16string(u"朗讀")}, {u"Align", int32_t{3}}};
  EXPECT_EQ(bag.readString(u"caption", u"x"), u"朗讀");  // names ignore case
  EXPECT_EQ(bag.readInt(u"Align", 5), 3);
  EXPECT_EQ(bag.readInt(u"UseSound", 1), 1);
  EXPECT_EQ(bag.readString(u"SoundFileName", u""), u"");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(bag.ReadProperty(u"Nothing")));
}

// A value equal to its default is not stored, and stored names keep their first-write order. Of
// the five writes, only Caption, Align and TransColor differ from their defaults.
TEST(PropertyBagTest, ValuesEqualToTheirDefaultAreNotStoredAndOrderIsKept) {
  PropertyBag bag;
  bag.WriteProperty(u"Caption", std::u16string(u"Open"), std::u16string());
  bag.WriteProperty(u"UseSound", int32_t{1}, int32_t{1});
  bag.WriteProperty(u"Align", int32_t{0}, int32_t{5});
  bag.WriteProperty(u"Enabled", true, true);
  bag.WriteProperty(u"TransColor", int32_t{0xFF00FF}, int32_t{0xFFFFFF});
  EXPECT_EQ(bag.names(), (std::vector<std::u16string>{u"Caption", u"Align", u"TransColor"}));
  // Writing a name again keeps its place; writing its default takes it out.
  bag.WriteProperty(u"caption", std::u16string(u"Save"), std::u16string());
  bag.WriteProperty(u"Align", int32_t{5}, int32_t{5});
  EXPECT_EQ(bag.names(), (std::vector<std::u16string>{u"Caption", u"TransColor"}));
  EXPECT_EQ(bag.readString(u"Caption", u""), u"Save");
}

TEST(PropertyBagTest, NumbersConvertAcrossKinds) {
  PropertyBag bag{{u"Value", 12.5}, {u"Big", 3.0e10}, {u"Flag", true}, {u"Text", std::u16string(u"7")}};
  EXPECT_EQ(bag.readInt(u"Value", 0), 12);  // half to even
  EXPECT_EQ(bag.readInt(u"Big", -1), -1);   // out of range: the default
  EXPECT_EQ(bag.readInt(u"Flag", 0), -1);   // True is -1
  EXPECT_EQ(bag.readInt(u"Text", 9), 9);    // text is not a number here
  // sameValue compares numbers across kinds, so 5 equals 5.0, but text is never equal to a number.
  EXPECT_TRUE(sameValue(int32_t{5}, 5.0));
  EXPECT_FALSE(sameValue(int32_t{5}, std::u16string(u"5")));
}

// Each Event registers with its EventSource as the member is built, so events are numbered from 1
// in the order they are declared.
struct Button : EventSource {
  Event<> Click{*this};
  Event<> DblClick{*this};
  Event<short, short> KeyDown{*this};
  Event<short> KeyPress{*this};
};

TEST(EventsTest, EventsAreNumberedInDeclarationOrder) {
  Button b;
  EXPECT_EQ(b.Click.number(), 1);
  EXPECT_EQ(b.DblClick.number(), 2);
  EXPECT_EQ(b.KeyDown.number(), 3);
  EXPECT_EQ(b.eventCount(), 4);
  // There are four events, so binding number 5 fails.
  EXPECT_FALSE(b.bindEvent(5, [](EventArgs&) {}));
}

TEST(EventsTest, HandlersBoundByNumberGetTheArgumentsByReference) {
  Button b;
  int clicks = 0;
  b.Click.bind([&] { ++clicks; });
  // Event 4 is KeyPress. The handler gets the arguments by reference: arg<short>(0) points at the
  // caller's key, and asking for another type gives null.
  ASSERT_TRUE(b.bindEvent(4, [](EventArgs& args) {
    short* ascii = args.arg<short>(0);
    ASSERT_NE(ascii, nullptr);
    EXPECT_EQ(args.arg<int>(0), nullptr);  // another type: none
    if (*ascii == 'x') *ascii = 0;         // swallow the key
  }));
  short key = 'x';
  b.KeyPress(key);
  EXPECT_EQ(key, 0);
  // Click now has two handlers, and both run: 1 from the first handler plus 10 + args.size(),
  // which is 0 for an event with no arguments, gives 11.
  b.bindEvent(1, [&](EventArgs& args) { clicks += 10 + static_cast<int>(args.size()); });
  b.Click();
  EXPECT_EQ(clicks, 11);
}

}  // namespace
