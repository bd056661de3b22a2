// The word-to-Zhuyin and Zhuyin-to-word engines over small tables written
// with the library's own table class, and the loader's answers for missing,
// foreign and broken files.
#include <gtest/gtest.h>

#include "convlib/tests/convlib_fixture.h"
#include "convlib/wordzyin/kv_word_zyin.h"
#include "convlib/wordzyin/word_to_zhuyin.h"

namespace {

using convlibtest::hostPath;
using convlibtest::writeBytes;

struct Record {
  std::u16string key, value;
};

// Writes a table of the header's kind, in key order, and answers its path.
std::u16string writeTable(std::u16string_view header, std::vector<Record> records, const char* name) {
  // Records are sorted by key before Append, so the file is always written in key order.
  CReadingTable table(header);
  std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.key < b.key; });
  for (const Record& r : records) EXPECT_TRUE(table.Append({r.key, r.value}));
  const std::string path = std::string("C:\\tables\\") + name;
  std::filesystem::create_directories(hostPath("C:\\tables"));
  // The path is widened one char at a time, which holds only for ASCII names.
  const std::u16string wide(path.begin(), path.end());
  EXPECT_TRUE(table.Save(wide.c_str(), FALSE));
  return wide;
}

class WordToZhuyinTest : public ::testing::Test {
 protected:
  // Keys are characters' code points in decimal, e.g. 你 is U+4F60, 20320; values are
  // comma-separated readings, each a number, a dash and a tone.
  void SetUp() override {
    path_ = writeTable(kWordToZhuyinHeader,
                       {{u"20320", u"115-3"},          // 你 ㄋㄧˇ
                        {u"22909", u"199-3,199-4"},    // 好 ㄏㄠˇ ㄏㄠˋ
                        {u"27604", u"9-3,9-4"},        // 比 ㄅㄧˇ ㄅㄧˋ
                        {u"100", u"bad,999-2,x-1"},    // nothing decodes
                        {u"200", u"378-5,-3,389-1"}},  // ㄚ˙ and ㄦ; "-3" has no number
                       "w2p.tbl");
    ASSERT_EQ(engine_.LoadTBL(path_), 1);
  }
  // The row of a character, found by that key; the tests treat a negative answer as no row.
  LONG record(char16_t c) { return engine_.RecordOf(c); }

  std::u16string path_;
  CWordToZhuyin engine_;
};

// With count 1 each character gives its first reading, and with -1 all of them, joined by blanks;
// a character with no row, such as "x", adds nothing.
TEST_F(WordToZhuyinTest, ReadsWordsByPositionAndCount) {
  EXPECT_EQ(engine_.ToZhuYin(u"你", 0, 1), u"ㄋㄧˇ");
  EXPECT_EQ(engine_.ToZhuYin(u"你好", 0, 1), u"ㄋㄧˇ ㄏㄠˇ");
  EXPECT_EQ(engine_.ToZhuYin(u"你x好", 0, -1), u"ㄋㄧˇ ㄏㄠˇ ㄏㄠˋ");
  EXPECT_EQ(engine_.ToZhuYin(u"xy", 0, 1), u"");
  const LONG bi = record(u'比');
  ASSERT_GE(bi, 0);
  EXPECT_EQ(engine_.ToZhuYinByIndex(bi, 0, 1), u"ㄅㄧˇ");
  EXPECT_EQ(engine_.ToZhuYinByIndex(bi, 1, -1), u"ㄅㄧˋ");
  EXPECT_EQ(engine_.ToZhuYinByIndex(bi, 0, -1), u"ㄅㄧˇ ㄅㄧˋ");
  // A count of 0, or an index of -1 or of GetCount(), gives an empty string.
  EXPECT_EQ(engine_.ToZhuYinByIndex(bi, 0, 0), u"");
  EXPECT_EQ(engine_.ToZhuYinByIndex(-1, 0, 1), u"");
  EXPECT_EQ(engine_.ToZhuYinByIndex(engine_.Table().GetCount(), 0, 1), u"");
  // Row "200" keeps its two good entries and skips "-3", which has no number.
  EXPECT_EQ(engine_.ToZhuYinByIndex(engine_.Table().Find(u"200"), 0, -1), u"ㄚ˙ ㄦ");
  EXPECT_EQ(engine_.ToZhuYinByIndex(engine_.Table().Find(u"100"), 0, -1), u"");
}

TEST_F(WordToZhuyinTest, CountsReadings) {
  // With index -1 the answer follows the text's first character: "你好" gives 你's one reading, not
  // 好's two, and "x你" gives 0.
  EXPECT_EQ(engine_.GetPoYinCount(u"比", -1), 2);
  EXPECT_EQ(engine_.GetPoYinCount(u"你好", -1), 1);
  EXPECT_EQ(engine_.GetPoYinCount(u"x你", -1), 0);
  EXPECT_EQ(engine_.GetPoYinCount(u"", -1), 0);
  // Given an index, the text is ignored; row "100", whose entries all fail to decode, counts 0,
  // and index 99, past the end, also counts 0.
  EXPECT_EQ(engine_.GetPoYinCount(u"ignored", record(u'好')), 2);
  EXPECT_EQ(engine_.GetPoYinCount(u"", engine_.Table().Find(u"100")), 0);
  EXPECT_EQ(engine_.GetPoYinCount(u"", 99), 0);
}

TEST_F(WordToZhuyinTest, LoaderAnswers) {
  // A name that does not exist, or none: an empty table, ready.
  EXPECT_EQ(engine_.LoadTBL(u"C:\\tables\\missing.tbl"), 1);
  // A missing file answers 1 with an empty table, and so does an empty name.
  EXPECT_EQ(engine_.Table().GetCount(), 0);
  EXPECT_EQ(engine_.ToZhuYin(u"你", 0, 1), u"");
  EXPECT_EQ(engine_.LoadTBL(u""), 1);
  // A table of the other kind, a truncated file and a folder fail, empty.
  const std::u16string other = writeTable(kZhuyinToWordHeader, {{u"ㄅㄚ", u"八"}}, "p2b.tbl");
  // A failed load answers 0 and empties the table, even after a good load.
  EXPECT_EQ(engine_.LoadTBL(other), 0);
  EXPECT_EQ(engine_.Table().GetCount(), 0);
  const auto host = hostPath("C:\\tables\\w2p.tbl");
  const std::string bytes = convlibtest::readBytes(host);
  writeBytes(hostPath("C:\\tables\\short.tbl"), bytes.substr(0, bytes.size() / 2));
  EXPECT_EQ(engine_.LoadTBL(u"C:\\tables\\short.tbl"), 0);
  EXPECT_EQ(engine_.Table().GetCount(), 0);
  EXPECT_EQ(engine_.LoadTBL(u"C:\\tables"), 0);
  // Loading again replaces the table.
  EXPECT_EQ(engine_.LoadTBL(path_), 1);
  EXPECT_EQ(engine_.LoadTBL(path_), 1);
  // Loading the five-row file twice leaves 5 rows, not 10, because each load replaces the table.
  EXPECT_EQ(engine_.Table().GetCount(), 5);
}

TEST(ZhuyinToWord, CandidatesBySyllable) {
  const std::u16string path = writeTable(kZhuyinToWordHeader, {{u"ㄅㄚ", u"八巴吧"}, {u"ㄇㄚ", u"媽麻"}}, "p2b.tbl");
  CZhuyinToWord engine;
  ASSERT_EQ(engine.LoadTBL(path), 1);
  const LONG ba = engine.Table().Find(u"ㄅㄚ");
  ASSERT_GE(ba, 0);
  struct Case {
    LONG pos, count;
    std::u16string_view expected;
  };
  // Position 1 count 1 gives the second candidate; a position past the end gives ""; -2 acts as 0;
  // a negative count other than -1 gives ""; a count of 9 is cut to the three there are.
  const Case cases[] = {{1, 1, u"巴"},    {1, -1, u"八巴吧"}, {3, 1, u""},      {3, -1, u""},
                        {-2, 2, u"八巴"}, {0, -5, u""},       {0, 9, u"八巴吧"}};
  for (const Case& c : cases)
    EXPECT_EQ(engine.ToVocaByIndex(ba, c.pos, c.count), c.expected) << c.pos << "," << c.count;
  EXPECT_EQ(engine.ToVocaByIndex(7, 0, -1), u"");
  // An unknown syllable adds nothing, doubled blanks collapse into one, and a syllable with a tone
  // mark finds no row.
  EXPECT_EQ(engine.ToVoca(u"ㄉㄚ ㄇㄚ", 0, -1), u"媽麻");
  EXPECT_EQ(engine.ToVoca(u"ㄅㄚ  ㄇㄚ", 0, 1), u"八 媽");
  EXPECT_EQ(engine.ToVoca(u"ㄅㄚˇ", 0, 1), u"");
}

TEST(ReadingEngines, TestOneSyllable) {
  struct Case {
    std::u16string_view text;
    bool valid;
  };
  const Case cases[] = {{u"ㄅㄚˇ", true}, {u"ㄅㄚ", true},  {u"ㄅㄚ ㄇㄚ", false}, {u"", false},
                        {u"ˇ", false},    {u"ㄉㄣ", false}, {u"ㄅㄚˇˇ", false}};
  // The test is static, so no table is needed; one syllable with at most one tone mark passes, and
  // "ㄉㄣ" is rejected.
  for (const Case& c : cases) EXPECT_EQ(CReadingEngine::IsValidZYinSymb(c.text), c.valid);
}

TEST(WordZYinClass, BadHandleAnswersFalseAndZero) {
  KVWordZYin* object = nullptr;
  ASSERT_EQ(KVWordZYin::createObject(&object), S_OK);
  // After ReleaseHdl, handle 0 is refused: every call answers S_FALSE with false, 0 or an empty
  // string.
  object->ReleaseHdl();
  VARIANT_BOOL flag = 99;
  LONG count = 99;
  kv::com::Bstr out;
  EXPECT_EQ(object->LoadTBL(0, nullptr, &flag), S_FALSE);
  EXPECT_EQ(flag, 0);
  flag = 99;
  EXPECT_EQ(object->IsValidZYinSymb(0, kv::com::Bstr(u"ㄅㄚ").get(), &flag), S_FALSE);
  EXPECT_EQ(flag, VARIANT_FALSE);
  flag = 99;
  EXPECT_EQ(object->IsValidZYinKey(0, nullptr, &flag), S_FALSE);
  EXPECT_EQ(flag, VARIANT_FALSE);
  EXPECT_EQ(object->GetPoYinCount(0, nullptr, -1, &count), S_FALSE);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(object->ToZhuYin(0, nullptr, 0, 1, out.put()), S_FALSE);
  EXPECT_EQ(out.str(), u"");
  // After AllocHdl, handle 0 answers again: LoadTBL with no name gives 1, and IsValidZYinKey with
  // no key gives VARIANT_TRUE.
  ASSERT_EQ(object->AllocHdl(1, &count), S_OK);
  EXPECT_EQ(object->LoadTBL(0, nullptr, &flag), S_OK);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(object->IsValidZYinKey(0, nullptr, &flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  object->ReleaseHdl();
  object->Release();
}

}  // namespace
