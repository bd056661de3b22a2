/*
 * Tests the BSTR functions and the Bstr wrapper. Each string carries its length ahead of the data
 * and a zero after it, and null reads as an empty string. Reallocation may read from the very
 * string it replaces. The wrapper copies, moves, hands out and adopts ownership.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/com/bstr.h"

namespace {

using kv::com::Bstr;

TEST(Bstr, AllocationsCarryLengthAndTerminator) {
  struct Case {
    const char* what;
    BSTR made;
    std::u16string_view text;
  } cases[] = {
      {"whole text", SysAllocString(u"中文 text"), u"中文 text"},
      {"first characters", SysAllocStringLen(u"abcdef", 3), u"abc"},
      {"embedded zero", SysAllocStringLen(u"a\0b", 3), std::u16string_view(u"a\0b", 3)},
      {"empty", SysAllocString(u""), u""},
      {"zeros for null text", SysAllocStringLen(nullptr, 2), std::u16string_view(u"\0\0", 2)},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.made, nullptr) << c.what;
    EXPECT_EQ(SysStringLen(c.made), c.text.size()) << c.what;
    // The byte length is twice the character count for strings built from characters, e.g. 7
    // characters of "中文 text" give 14 bytes.
    EXPECT_EQ(SysStringByteLen(c.made), c.text.size() * 2) << c.what;
    EXPECT_EQ(kv::com::bstrView(c.made), c.text) << c.what;
    EXPECT_EQ(c.made[c.text.size()], u'\0') << c.what;
    SysFreeString(c.made);
  }
}

TEST(Bstr, NullReadsAsEmpty) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  EXPECT_EQ(kv::com::bstrView(nullptr), u"");
  SysFreeString(nullptr);
}

TEST(Bstr, ByteLengthKeepsAnOddByteCount) {
  BSTR b = SysAllocStringByteLen("abc", 3);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(SysStringByteLen(b), 3u);
  // Three bytes hold one whole 16-bit character, yet SysStringByteLen still reports the odd third
  // byte.
  EXPECT_EQ(SysStringLen(b), 1u);
  EXPECT_EQ(std::memcmp(b, "abc", 3), 0);
  // The byte after the data and the next character are zero.
  EXPECT_EQ(reinterpret_cast<const char*>(b)[3], '\0');
  SysFreeString(b);
}

TEST(Bstr, ReallocationMayCopyFromTheStringItself) {
  BSTR b = SysAllocString(u"hello world");
  // b + 6 points into b itself, at "world"; the expected result shows the source is read before
  // the old text is released.
  ASSERT_TRUE(SysReAllocString(&b, b + 6));
  EXPECT_EQ(kv::com::bstrView(b), u"world");
  ASSERT_TRUE(SysReAllocStringLen(&b, b, 3));
  EXPECT_EQ(kv::com::bstrView(b), u"wor");
  SysFreeString(b);
}

TEST(Bstr, ReallocationOfANullStringAllocates) {
  BSTR b = nullptr;
  ASSERT_TRUE(SysReAllocString(&b, u"x"));
  EXPECT_EQ(kv::com::bstrView(b), u"x");
  SysFreeString(b);
  EXPECT_FALSE(SysReAllocString(nullptr, u"x"));
}

TEST(Bstr, RefusesLengthsBeyondTheFourByteCount) {
  // 0x80000000 characters need 0x100000000 bytes, one past what a four-byte count can hold, so
  // both calls return null.
  EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
  EXPECT_EQ(SysAllocStringByteLen(nullptr, 0xFFFFFFFFu), nullptr);
}

TEST(Bstr, WrapperOwnsCopiesAndHandsOver) {
  Bstr a(u"abc");
  // Copying allocates a new string: a and b hold the same text at different addresses.
  Bstr b = a;
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(b.view(), u"abc");

  Bstr moved = std::move(a);
  EXPECT_EQ(a.get(), nullptr);
  EXPECT_TRUE(a.empty());
  EXPECT_EQ(moved.str(), u"abc");

  BSTR out = moved.copy();
  EXPECT_EQ(kv::com::bstrView(out), u"abc");
  SysFreeString(out);

  // An out parameter filled through put() replaces (and frees) the old text.
  *moved.put() = SysAllocString(u"new");
  EXPECT_EQ(moved.view(), u"new");
  BSTR raw = moved.detach();
  EXPECT_EQ(moved.get(), nullptr);
  Bstr adopted = Bstr::attach(raw);
  EXPECT_EQ(adopted.length(), 3u);
}

}  // namespace
