/*
 * Tests CUserTable, a table of word and pronunciation records. The tests parse single dictionary
 * lines and read files marked as UTF-16 or UTF-8, or given as unmarked Big5 bytes. They also write
 * the table back out as marked UTF-16 and check the failure cases, a round trip through a file,
 * the pronunciation character set and out-of-range field reads. records() takes a snapshot of a
 * table's rows in table order, so the order of records is checked along with their contents.
 * utf16File() builds the bytes of a marked little-endian UTF-16 file, which the tests use both to
 * make input files and to build expected output.
 */
#include "shared/user_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/tests/test_files.h"

namespace {

using sharedtest::Bytes;
using sharedtest::readBytes;
using sharedtest::testFolder;
using sharedtest::u16;
using sharedtest::writeBytes;

// One record as it is read back: field 0 is the word and field 1 the pronunciation. The defaulted
// == lets whole vectors of records be compared.
struct Pair {
  std::u16string word;
  std::u16string pron;
  bool operator==(const Pair&) const = default;
};

std::vector<Pair> records(const CUserTable& table) {
  std::vector<Pair> pairs;
  // Rows are read from 0 up to GetCount(), so the vector keeps the table's own order.
  for (LONG r = 0; r < table.GetCount(); ++r) pairs.push_back({table.GetField(r, 0), table.GetField(r, 1)});
  return pairs;
}

Bytes utf16File(std::u16string_view text) {
  // The FF FE mark comes first. Each unit is then written low byte first, so u'a' (0x61) becomes
  // 61 00.
  Bytes bytes = {0xFF, 0xFE};
  for (char16_t c : text) {
    bytes.push_back(static_cast<BYTE>(c & 0xFF));
    bytes.push_back(static_cast<BYTE>(c >> 8));
  }
  return bytes;
}

TEST(UserTableTest, ParsesDicLines) {
  struct Case {
    std::u16string line;
    std::vector<Pair> added;
  };
  // The cases show the parsing rules. Leading blanks are skipped, and a tab or a space ends the
  // word. Runs of blanks inside the pronunciation become one space and trailing blanks are
  // dropped. A comma starts a comment. A line that leaves no word or no pronunciation adds
  // nothing.
  const Case cases[] = {
      {u"大豆\tㄉㄚˋ  ㄉㄡˋ ", {{u"大豆", u"ㄉㄚˋ ㄉㄡˋ"}}},
      {u"  打\t ㄉㄚˇ,comment", {{u"打", u"ㄉㄚˇ"}}},
      {u"字 ㄗˋ\t", {{u"字", u"ㄗˋ"}}},
      {u"字\tㄗˋ\t\tㄗˋ", {{u"字", u"ㄗˋ ㄗˋ"}}},
      {u"字", {}},       // nothing after the word
      {u"字 ", {}},      // an empty pronunciation
      {u"字 ,ㄗˋ", {}},  // only a comment
      {u" x", {}},       // fewer than two characters
      {u"", {}},
  };
  for (const auto& c : cases) {
    CUserTable table;
    // ParseDicLine takes a writable buffer, so each case works on its own copy of the line.
    std::u16string line = c.line;
    // The return value is 1 whether or not a record was added.
    EXPECT_EQ(table.ParseDicLine(line.data()), 1);
    // Each UTF-16 unit is narrowed to a char, so the failure label is only a rough one.
    EXPECT_EQ(records(table), c.added) << std::string(c.line.begin(), c.line.end());
  }
}

TEST(UserTableTest, ReadsAnyEncodingAndKeepsOneRecordPerWord) {
  struct Case {
    const char* name;
    Bytes bytes;
  };
  // This text mixes CR LF and bare LF line ends and gives 大 twice with different pronunciations.
  const std::u16string text = u"大\tㄉㄚˋ\r\n大豆 ㄉㄚˋ ㄉㄡˋ\r\n大\tㄉㄞˋ\n豆 ㄉㄡˋ";
  // The UTF-8 form starts with the EF BB BF mark, the same text follows.
  std::string utf8 = "\xEF\xBB\xBF";
  utf8 += "\xE5\xA4\xA7\tㄉㄚˋ\r\n大豆 ㄉㄚˋ ㄉㄡˋ\r\n大\tㄉㄞˋ\n豆 ㄉㄡˋ";
  const Case cases[] = {
      {"utf16", utf16File(text)},
      {"utf8", sharedtest::toBytes(utf8)},
  };
  auto folder = testFolder("read-dic");
  for (const auto& c : cases) {
    auto path = folder / c.name;
    writeBytes(path, c.bytes);
    CUserTable table;
    ASSERT_TRUE(table.ReadDicText(u16(path).c_str())) << c.name;
    auto got = records(table);
    // The three records show that the second 大 is merged into the first rather than added again.
    ASSERT_EQ(got.size(), 3u) << c.name;
    EXPECT_EQ(got[0], (Pair{u"大豆", u"ㄉㄚˋ ㄉㄡˋ"})) << c.name;  // longer words first
    // Only the word is checked here, because which of the two pronunciations stays is not pinned
    // down.
    EXPECT_EQ(got[1].word, u"大") << c.name;
    EXPECT_EQ(got[2], (Pair{u"豆", u"ㄉㄡˋ"})) << c.name;
  }
}

TEST(UserTableTest, ReadsBig5Text) {
  auto path = testFolder("read-big5") / "b.dic";
  // These bytes carry no mark, so the reader takes them as 8-bit text.
  writeBytes(path, {0xA4, 0x6A, ' ', 0xA3, 0x78, 0xA3, 0xAB, 0xA3, 0xBF, '\r', '\n'});  // 大 ㄉㄚˋ
  CUserTable table;
  ASSERT_TRUE(table.ReadDicText(u16(path).c_str()));
  EXPECT_EQ(records(table), (std::vector<Pair>{{u"大", u"ㄉㄚˋ"}}));
}

TEST(UserTableTest, MissingFileLeavesTheTableAsItWas) {
  CUserTable table;
  table.AddRecord(u"字", u"ㄗˋ");
  // A file that cannot be opened returns false before anything in the table is changed.
  EXPECT_FALSE(table.ReadDicText(u16(testFolder("missing-dic") / "none.dic").c_str()));
  EXPECT_EQ(records(table), (std::vector<Pair>{{u"字", u"ㄗˋ"}}));
}

TEST(UserTableTest, WritesUtf16InSortedOrder) {
  auto path = testFolder("write-dic") / "out.dic";
  CUserTable table;
  table.AddRecord(u"b", u"ㄅ");
  table.AddRecord(u"ab", u"ㄚ ㄅ");
  // This is a second record for "b", a duplicate word.
  table.AddRecord(u"b", u"ㄆ");
  ASSERT_EQ(table.WriteDicText(u16(path).c_str()), 0);
  auto bytes = readBytes(path);
  Bytes expected = utf16File(u"ab ㄚ ㄅ\r\n");
  Bytes tail = utf16File(u"b ");
  // The tail is sliced from begin() + 2 so that its own FF FE mark is skipped and only "b " is
  // appended.
  expected.insert(expected.end(), tail.begin() + 2, tail.end());
  // This check keeps the slice on the next line inside the file's bytes.
  ASSERT_GT(bytes.size(), expected.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(expected.size())), expected);
  EXPECT_EQ(table.GetCount(), 2);  // one "b" stays, in the table and the file
  // After "b " come 2 bytes for the single pronunciation unit and 4 bytes for CR LF, so the file
  // holds exactly one "b" line.
  EXPECT_EQ(bytes.size(), expected.size() + 2 + 4);
}

TEST(UserTableTest, WriteThatCannotCreateItsFileReportsFailure) {
  auto folder = testFolder("write-dic-fail");
  CUserTable table;
  table.AddRecord(u"字", u"ㄗˋ");
  // The target lies in a subfolder that does not exist, so the file cannot be created.
  EXPECT_EQ(table.WriteDicText(u16(folder / "missing" / "out.dic").c_str()), KV_ERR_CANT_WRITE);
  // A failed write leaves nothing behind, neither the subfolder nor a partial file.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST(UserTableTest, DicTextRoundTrips) {
  auto path = testFolder("dic-round") / "r.dic";
  CUserTable table;
  table.AddRecord(u"銀行", u"ㄧㄣˊ ㄏㄤˊ");
  table.AddRecord(u"行", u"ㄒㄧㄥˊ");
  ASSERT_EQ(table.WriteDicText(u16(path).c_str()), 0);
  CUserTable again;
  ASSERT_TRUE(again.ReadDicText(u16(path).c_str()));
  // The records are compared in order, so reading the file back must give the same sorting as the
  // table that wrote it.
  EXPECT_EQ(records(again), records(table));
}

TEST(UserTableTest, PronunciationCharacters) {
  const std::u16string& chars = CUserTable::PronunciationChars();
  // There are 37 letters starting at U+3105, followed by five tone characters.
  EXPECT_EQ(chars.size(), 37u + 5u);
  EXPECT_EQ(chars.front(), u'\u3105');
  // The five tone characters include a plain space, in the order shown.
  EXPECT_EQ(chars.substr(37), u"\u02D9 \u02CA\u02C7\u02CB");
}

TEST(UserTableTest, OutOfRangeFieldsAreEmpty) {
  CUserTable table;
  // An empty table, a row equal to the count and a negative row all give an empty string.
  EXPECT_EQ(table.GetField(0, 0), u"");
  table.AddRecord(u"a", u"b");
  EXPECT_EQ(table.GetField(1, 0), u"");
  EXPECT_EQ(table.GetField(-1, 1), u"");
}

}  // namespace
