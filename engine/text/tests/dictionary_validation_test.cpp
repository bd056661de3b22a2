// A dictionary whose header or tables do not fit its body is refused when it
// is opened, so that no lookup ever reads outside the file.
#include <gtest/gtest.h>

#include <functional>

#include "platform/base/byte_io.h"
#include "engine/text/dictionary_view.h"
#include "engine/testing/engine_support.h"

using namespace enginetest;

namespace {

// A copy of the sample dictionary's bytes with accessors for its fields.
struct Image {
  // The whole file, header included; every offset passed to the accessors below counts from the
  // first byte of this string.
  std::string bytes;

  BYTE* at(std::size_t offset) { return reinterpret_cast<BYTE*>(bytes.data()) + offset; }
  // Header fields are little-endian 32-bit values, read and written in place, so a spoil changes
  // exactly the bytes that Open will then see.
  DWORD header32(std::size_t offset) { return kv::loadLe32(at(offset)); }
  void setHeader32(std::size_t offset, DWORD v) { kv::storeLe32(at(offset), v); }
  // Table offsets in the header count from the body, which begins kDicHeaderSize bytes in; an
  // offset equal to bodySize() therefore points exactly at the body's end.
  std::size_t bodySize() const { return bytes.size() - kDicHeaderSize; }
  // The T1 record of a character (or the closing record for the count).
  std::size_t record(int index) {
    // The first 32-bit field at kDicTablesAt is T1's offset in the body, and each character index
    // has one record of kCharRecordSize bytes; the tests pass indices from CharIndex.
    return kDicHeaderSize + header32(kDicTablesAt) + index * kCharRecordSize;
  }
  // The first count field is the number of T1 records. The last of them, count − 1, is the closing
  // record, so setting the count to 1 leaves that record alone.
  std::size_t closingRecord() { return record(static_cast<int>(header32(kDicCountsAt)) - 1); }
  void set16(std::size_t offset, WORD v) { kv::storeLe16(at(offset), v); }
};

// Each call builds a fresh copy, so every spoil starts from the sample's own bytes. A build
// failure is reported, but the image is still returned.
Image sampleImage() {
  Image image;
  std::string error;
  EXPECT_TRUE(BuildDictionary(SampleDictionary().Contents(), image.bytes, nullptr, &error))
      << error;
  return image;
}

// Besides Open's verdict and reason, this checks that IsOpen agrees with the verdict, so a refusal
// that leaves the view open also fails the test.
bool opens(Image& image, std::string* problem = nullptr) {
  DictionaryView view;
  std::string why;
  const bool ok = view.Open({image.at(0), image.bytes.size()}, &why);
  if (problem) *problem = why;
  EXPECT_EQ(view.IsOpen(), ok);
  return ok;
}

TEST(DictionaryValidation, AcceptsTheWrittenDictionary) {
  Image image = sampleImage();
  std::string problem;
  EXPECT_TRUE(opens(image, &problem)) << problem;
}

TEST(DictionaryValidation, RefusesHeadersAndTablesThatDoNotFitTheBody) {
  const int zhong = CharIndex(Code(u'中'));
  const int de = CharIndex(Code(u'的'));
  const int yin = CharIndex(Code(u'銀'));
  struct Case {
    const char* name;
    std::function<void(Image&)> spoil;
  } cases[] = {
      {"version 99", [](Image& i) { i.set16(kDicVersionAt, 99); }},
      {"wrong magic", [](Image& i) { i.bytes[3] = 'X'; }},
      {"shorter than the header", [](Image& i) { i.bytes.resize(100); }},
      {"T1 starting at the body's end",
       [](Image& i) { i.setHeader32(kDicTablesAt, static_cast<DWORD>(i.bodySize())); }},
      {"T2 count past the body",
       [](Image& i) { i.setHeader32(kDicCountsAt + 4, i.header32(kDicCountsAt + 4) + 1000); }},
      {"T5 offset near 4 GiB", [](Image& i) { i.setHeader32(kDicTablesAt + 16, 0xFFFFFFF0u); }},
      {"no character records", [](Image& i) { i.setHeader32(kDicCountsAt, 1); }},
      {"closing range past its table",
       [](Image& i) {
         // This sets the second 16-bit value after kCharFirstEntryAt in the closing record to one
         // above the count stored at kDicCountsAt + 8, so the range it ends runs past its table.
         i.set16(i.closingRecord() + kCharFirstEntryAt + 2,
                 static_cast<WORD>(i.header32(kDicCountsAt + 8) + 1));
       }},
      {"decreasing range", [](Image& i) { i.set16(i.record(0) + kCharFirstEntryAt, 1); }},
      {"polyphone table at the body's end",
       [](Image& i) { i.setHeader32(kDicPolyphoneAt, static_cast<DWORD>(i.bodySize() - 1)); }},
      {"a reading of tone 6", [yin](Image& i) { i.set16(i.record(yin) + kCharReadingAt, 6001); }},
      {"an inline tag above 48",
       [zhong](Image& i) { kv::storeLe32(i.at(i.record(zhong) + kCharTagsAt), 60u << 4); }},
      {"a character's tag list position past the body",
       [de](Image& i) { kv::storeLe32(i.at(i.record(de) + kCharTagsAt), 1u | (0xFFFFFu << 4)); }},
      {"a word's tag list position past the body",
       [](Image& i) {
         // 中國 is the only word with five tags: find its entry in T2.
         const std::size_t t2 = kDicHeaderSize + i.header32(kDicTablesAt + 4);
         // T2 entries are 8 bytes each. In 中國's entry the low four bits of the second 32-bit field
         // equal 4, and the bits above them are replaced with the position 0xFFFFF.
         for (DWORD e = 0; e < i.header32(kDicCountsAt + 4); ++e) {
           const std::size_t entry = t2 + e * 8;
           if ((kv::loadLe32(i.at(entry + 4)) & 15) == 4)
             kv::storeLe32(i.at(entry + 4), 4u | (0xFFFFFu << 4));
         }
       }},
      {"the last byte cut off", [](Image& i) { i.bytes.pop_back(); }},
  };
  // Each case spoils a fresh image, so the cases never compound. A refusal must also come with a
  // non-empty reason.
  for (const auto& c : cases) {
    Image image = sampleImage();
    c.spoil(image);
    std::string problem;
    EXPECT_FALSE(opens(image, &problem)) << c.name;
    EXPECT_FALSE(problem.empty()) << c.name;
  }
}

// An open view would accept 銀 as a one-character word, so the false answer here and the zero
// option counts show that a refused view reads none of the refused bytes.
TEST(DictionaryValidation, ARefusedViewAnswersNothing) {
  Image image = sampleImage();
  image.set16(kDicVersionAt, 99);
  DictionaryView view;
  EXPECT_FALSE(view.Open({image.at(0), image.bytes.size()}, nullptr));
  auto codes = Codes(u"銀行");
  CandidateRecord record;
  view.LookupWords(codes.data(), 1, record);
  EXPECT_EQ(record.byLength[0].optionCount, 0);
  EXPECT_EQ(record.byLength[1].optionCount, 0);
  EXPECT_FALSE(view.IsDictionaryWord(codes.data(), 2));
}

}  // namespace
