/*
 * Tests CStringBuffer, which holds wide text, and CGrowBuffer, which holds bytes with an element
 * size. Both grow as data is appended. A length of -1 means the text runs to its terminator. A
 * length of zero or below -1, or null data, is refused, and the used size and content stay as they
 * were.
 */
#include "shared/grow_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::u16string textOf(const CStringBuffer& buffer) { return buffer.GetString(); }

TEST(StringBufferTest, GrowsToTheTextPlusOneTerminator) {
  CStringBuffer buffer;
  ASSERT_TRUE(buffer.Append(u"ab", 2));
  ASSERT_TRUE(buffer.Append(u"cd", -1));
  EXPECT_EQ(textOf(buffer), u"abcd");
  EXPECT_EQ(buffer.GetLength(), 4u);
  // Capacity is counted in bytes: four UTF-16 units take 8 bytes and the terminator takes 2,
  // giving 10.
  EXPECT_EQ(buffer.GetCapacity(), 10u);  // 8 bytes of text and one wide terminator
}

TEST(StringBufferTest, SetOfAShorterTextEndsAtTheNewText) {
  CStringBuffer buffer;
  ASSERT_TRUE(buffer.Set(u"longer text", -1));
  ASSERT_TRUE(buffer.Set(u"xy", -1));
  EXPECT_EQ(textOf(buffer), u"xy");
  buffer.Set(u"", -1);  // nothing to store: the buffer reads as empty
  EXPECT_EQ(textOf(buffer), u"");
}

TEST(StringBufferTest, LongTextsGrowPastTheStep) {
  CStringBuffer buffer;
  std::u16string expected;
  // 3000 pieces of 8 units each make about 48000 bytes, which forces the buffer to grow many
  // times.
  for (int i = 0; i < 3000; ++i) {
    std::u16string piece = u"line " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) + u"\n";
    ASSERT_TRUE(buffer.Append(piece.c_str(), -1));
    expected += piece;
  }
  EXPECT_EQ(textOf(buffer), expected);
}

TEST(GrowBufferTest, ResizeToTheCurrentCapacityFailsAndKeepsTheContent) {
  CGrowBuffer buffer;
  ASSERT_TRUE(buffer.Append("hello", 5));
  DWORD capacity = buffer.GetCapacity();
  // Asking for the size it already has is refused with KV_ERR_RESIZE, and the 5 appended bytes
  // stay in place.
  EXPECT_FALSE(buffer.Resize(capacity, 0));
  EXPECT_EQ(buffer.Error().GetCode(), KV_ERR_RESIZE);
  EXPECT_EQ(buffer.GetCapacity(), capacity);
  EXPECT_EQ(buffer.GetUsed(), 5u);
  EXPECT_EQ(std::memcmp(buffer.GetBuffer(), "hello", 5), 0);
}

TEST(GrowBufferTest, AppendOfNothingChangesNothing) {
  CGrowBuffer buffer;
  ASSERT_TRUE(buffer.Append("abc", 3));
  EXPECT_FALSE(buffer.Append("x", 0));
  EXPECT_FALSE(buffer.Append(nullptr, 4));
  EXPECT_FALSE(buffer.Append("x", -2));
  EXPECT_EQ(buffer.GetUsed(), 3u);
}

TEST(GrowBufferTest, PlainBufferKeepsGrowingPastItsStep) {
  CGrowBuffer buffer;
  std::string expected;
  for (int i = 0; i < 200; ++i) {
    std::string chunk(1000, static_cast<char>('a' + i % 26));
    ASSERT_TRUE(buffer.Append(chunk.data(), static_cast<LONG>(chunk.size()))) << i;
    expected += chunk;
  }
  ASSERT_EQ(buffer.GetUsed(), expected.size());
  EXPECT_EQ(std::memcmp(buffer.GetBuffer(), expected.data(), expected.size()), 0);
}

TEST(GrowBufferTest, AllocGivesZeroedBytesAndAttachTakesABlock) {
  CGrowBuffer buffer;
  // Alloc(4, 2) reserves 4 elements of 2 bytes each, which is 8 zeroed bytes in all.
  ASSERT_TRUE(buffer.Alloc(4, 2));
  EXPECT_EQ(buffer.GetCapacity(), 8u);
  EXPECT_EQ(buffer.GetElementSize(), 2u);
  for (DWORD i = 0; i < 8; ++i) EXPECT_EQ(buffer.GetBuffer()[i], 0);

  auto block = std::make_unique<BYTE[]>(16);
  BYTE* raw = block.get();
  // Attach takes ownership of the block, sets the capacity to the given 16 bytes and the used
  // count to 0.
  buffer.Attach(std::move(block), 16, 1);
  EXPECT_EQ(buffer.GetBuffer(), raw);
  EXPECT_EQ(buffer.GetUsed(), 0u);
  EXPECT_EQ(buffer.GetCapacity(), 16u);
}

}  // namespace
