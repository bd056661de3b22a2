/*
 * Tests the load functions and kv::ByteReader/kv::ByteWriter for little- and big-endian integers
 * and floats. It also checks that a reader which runs past its end stays failed, and that the
 * writer patches only bytes it has already written.
 */
#include "platform/base/byte_io.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteIoTest, ReadsBothByteOrders) {
  // Worked example: the bytes 01 02 read as 0x0201 little-endian and as 0x0102 big-endian, and the
  // wider loads follow the same pattern.
  const std::uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  EXPECT_EQ(kv::loadLe16(bytes), 0x0201u);
  EXPECT_EQ(kv::loadBe16(bytes), 0x0102u);
  EXPECT_EQ(kv::loadLe32(bytes), 0x04030201u);
  EXPECT_EQ(kv::loadBe32(bytes), 0x01020304u);
  EXPECT_EQ(kv::loadLe64(bytes), 0x0807060504030201ull);
  EXPECT_EQ(kv::loadBe64(bytes), 0x0102030405060708ull);

  // The reader advances with each call: u8 takes byte 0, be16 takes bytes 1–2 (0x0203), and le32
  // takes bytes 3–6 (0x07060504). That leaves 1 of the 8 bytes.
  kv::ByteReader r(bytes, sizeof bytes);
  EXPECT_EQ(r.u8(), 0x01);
  EXPECT_EQ(r.be16(), 0x0203);
  EXPECT_EQ(r.le32(), 0x07060504u);
  EXPECT_EQ(r.remaining(), 1u);
  EXPECT_TRUE(r.ok());
}

TEST(ByteIoTest, FloatsRoundTripInBothOrders) {
  std::string out;
  kv::ByteWriter w(out);
  w.leFloat(-1.5f);
  w.beFloat(0.42f);
  w.leDouble(3.25);
  // Pins the exact stored bytes of the first float, not only the round trip.
  EXPECT_EQ(out.substr(0, 4), std::string("\x00\x00\xC0\xBF", 4));
  kv::ByteReader r(out);
  EXPECT_EQ(r.leFloat(), -1.5f);
  // 0.42f is not exact in binary, but the comparison is exact because the same float's bytes come
  // back unchanged.
  EXPECT_EQ(r.beFloat(), 0.42f);
  EXPECT_EQ(r.leDouble(), 3.25);
  EXPECT_TRUE(r.ok());
}

TEST(ByteIoTest, ReadPastTheEndFailsForGood) {
  const std::string three("\x01\x02\x03", 3);
  // Every case asks for 4 bytes from a 3-byte source. The read must give 0, false or an empty
  // view, and must mark the reader failed.
  struct Case {
    const char* what;
    bool (*read)(kv::ByteReader&);
  } cases[] = {
      {"le32", [](kv::ByteReader& r) { return r.le32() == 0 && !r.ok(); }},
      {"be64", [](kv::ByteReader& r) { return r.be64() == 0 && !r.ok(); }},
      {"skip", [](kv::ByteReader& r) { return !r.skip(4) && !r.ok(); }},
      {"seek", [](kv::ByteReader& r) { return !r.seek(4) && !r.ok(); }},
      {"bytes",
       [](kv::ByteReader& r) {
         char out[4] = {'k', 'k', 'k', 'k'};
         // The destination keeps its 'k', so a failed read copies none of the 3 available bytes.
         return !r.bytes(out, 4) && out[0] == 'k' && !r.ok();
       }},
      {"view", [](kv::ByteReader& r) { return r.view(4).empty() && !r.ok(); }},
  };
  for (const Case& c : cases) {
    kv::ByteReader r(three);
    EXPECT_TRUE(c.read(r)) << c.what;
    // Even a read that would fit fails now: a parser checks once at the end.
    r.seek(0);
    // seek(0) is within range, yet ok() stays false.
    EXPECT_FALSE(r.ok()) << c.what;
  }
  kv::ByteReader exact(three);
  // Seeking exactly to the end is allowed and keeps ok(), but no byte is left to read there.
  EXPECT_TRUE(exact.seek(3));
  EXPECT_TRUE(exact.ok());
  EXPECT_FALSE(exact.has(1));
}

TEST(ByteIoTest, WriterAppendsAndPatchesWithinWhatWasWritten) {
  std::vector<std::uint8_t> out;
  kv::ByteWriter w(out);
  w.bytes("RIFF");
  w.le32(0);
  w.be16(0x1234);
  w.zeros(2);
  // Offset 4 fits, since 4 + 4 ≤ 12 bytes written. Offset 9 needs bytes up to 13 and 100 is far
  // past the end, so both fail and leave the data unchanged.
  EXPECT_TRUE(w.patchLe32(4, 0xAABBCCDD));
  EXPECT_FALSE(w.patchLe32(9, 1));
  EXPECT_FALSE(w.patchBe32(100, 1));
  const std::vector<std::uint8_t> expected = {'R', 'I', 'F', 'F', 0xDD, 0xCC, 0xBB, 0xAA, 0x12, 0x34, 0, 0};
  EXPECT_EQ(out, expected);
}

}  // namespace
