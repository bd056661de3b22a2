/*
 * Tests the "KV-R-USER" table file through CUserWordTable against kGolden, a three-record file
 * built by hand. The file holds the header, the record and pool counts, a length-and-offset slot
 * for each field, and the scrambled pool. Load fails with -6 for a wrong or short header, fails
 * with -8 when counts, slots or sizes do not fit the file, and in both cases leaves no records.
 * Save reproduces kGolden exactly, and when it fails it leaves the old file whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "shared/tests/test_files.h"
#include "shared/user_table.h"

namespace {

using sharedtest::Bytes;
using sharedtest::readBytes;
using sharedtest::testFolder;
using sharedtest::u16;
using sharedtest::writeBytes;

// Three records of a "KV-R-USER" table: ("a", "1"), ("bc", "2"), ("", "xyz"),
// pool scrambled with the mask 0xFF91 of the library key.
const Bytes kGolden = {
    // header "KV-R-USER", UTF-16LE, no terminator
    'K', 0, 'V', 0, '-', 0, 'R', 0, '-', 0, 'U', 0, 'S', 0, 'E', 0, 'R', 0,
    // R = 3, P = 14
    0x03, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00,
    // record 0: {1, 0, 0} {1, 0, 2}
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
    // record 1: {2, 0, 4} {1, 0, 7}
    0x02, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,
    // record 2: {0, 0, 9} {3, 0, 10}
    0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00,
    // pool: a 0 1 0 b c 0 2 0 0 x y z 0
    0xF0, 0xFF, 0x91, 0xFF, 0xA0, 0xFF, 0x91, 0xFF, 0xF3, 0xFF, 0xF2, 0xFF, 0x91, 0xFF, 0xA3, 0xFF, 0x91, 0xFF, 0x91,
    0xFF, 0xE9, 0xFF, 0xE8, 0xFF, 0xEB, 0xFF, 0x91, 0xFF};
constexpr size_t kHeaderBytes = 18;
// The two 4-byte counts follow the header, then each record has two 8-byte slots, so three records
// take 48 bytes of slots before the pool.
constexpr size_t kCountsAt = 18, kSlotsAt = 26, kPoolAt = 26 + 48;

void expectGoldenRecords(const CTableStore& table) {
  ASSERT_EQ(table.GetCount(), 3);
  const char16_t* expected[3][2] = {{u"a", u"1"}, {u"bc", u"2"}, {u"", u"xyz"}};
  for (LONG r = 0; r < 3; ++r)
    for (int f = 0; f < 2; ++f) EXPECT_EQ(table.GetField(r, f), expected[r][f]) << r << "," << f;
}

// Stores value little-endian over the 4 bytes starting at offset at.
void putInt32(Bytes& bytes, size_t at, DWORD value) {
  for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<BYTE>(value >> (8 * i));
}

TEST(TableFileTest, HandBuiltThreeRecordFileLoads) {
  auto path = testFolder("golden") / "three.tbl";
  writeBytes(path, kGolden);
  CUserWordTable table;
  ASSERT_TRUE(table.Load(u16(path).c_str()));
  EXPECT_EQ(table.GetLastError(), 0);
  expectGoldenRecords(table);
  // The pool holds 14 UTF-16 units: each of the six texts followed by its terminator.
  EXPECT_EQ(table.GetPoolUsed(), 14);
}

TEST(TableFileTest, SaveWritesTheFileFormat) {
  auto path = testFolder("golden-save") / "three.tbl";
  CUserWordTable table;
  table.Append({u"a", u"1"});
  table.Append({u"bc", u"2"});
  table.Append({u"", u"xyz"});
  ASSERT_TRUE(table.Save(u16(path).c_str(), FALSE));
  // Saving the same records in the same order must give kGolden byte for byte, including the
  // scrambled pool.
  EXPECT_EQ(readBytes(path), kGolden);
}

TEST(TableFileTest, SaveThenLoadRoundTripsAndScramblesThePool) {
  CUserWordTable table;
  table.Append({u"銀行", u"ㄧㄣˊ ㄏㄤˊ"});
  table.Append({u"word", u""});
  table.Append({u"", u"tail"});
  const std::u16string path = u"C:\\ProgramData\\Korvale\\round.tbl";
  std::filesystem::create_directories(std::filesystem::path(kvtest::machineRoot()) / "drive_c/ProgramData/Korvale");
  ASSERT_TRUE(table.Save(path.c_str(), FALSE));

  CUserWordTable loaded;
  ASSERT_TRUE(loaded.Load(path.c_str()));
  ASSERT_EQ(loaded.GetCount(), table.GetCount());
  for (LONG r = 0; r < table.GetCount(); ++r)
    for (int f = 0; f < 2; ++f) EXPECT_EQ(loaded.GetField(r, f), table.GetField(r, f));

  auto bytes = readBytes(std::filesystem::path(kvtest::machineRoot()) / "drive_c/ProgramData/Korvale/round.tbl");
  const Bytes plain = {0x80, 0x93, 0x4C, 0x88};  // 銀行 in UTF-16LE
  // The pool is stored scrambled, so the word's plain UTF-16 bytes must appear nowhere in the
  // file.
  EXPECT_EQ(std::search(bytes.begin(), bytes.end(), plain.begin(), plain.end()), bytes.end());
}

TEST(TableFileTest, SaveSortsFirstWhenAsked) {
  auto path = testFolder("sorted") / "s.tbl";
  CUserWordTable table;  // longer words first
  table.Append({u"a", u""});
  table.Append({u"abc", u""});
  ASSERT_TRUE(table.Save(u16(path).c_str(), TRUE));
  CUserWordTable loaded;
  ASSERT_TRUE(loaded.Load(u16(path).c_str()));
  EXPECT_EQ(loaded.GetField(0, 0), u"abc");
}

TEST(TableFileTest, RefusesADifferentOrShortHeader) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
  };
  const Case cases[] = {
      {"one unit differs", [](Bytes& b) { b[16] = 'X'; }},
      {"shorter than the header", [](Bytes& b) { b.resize(10); }},
      {"empty file", [](Bytes& b) { b.clear(); }},
  };
  auto folder = testFolder("header");
  for (const auto& c : cases) {
    Bytes bytes = kGolden;
    c.change(bytes);
    writeBytes(folder / "t.tbl", bytes);
    CUserWordTable table;
    EXPECT_FALSE(table.Load(u16(folder / "t.tbl").c_str())) << c.name;
    EXPECT_EQ(table.GetLastError(), -6) << c.name;
    EXPECT_EQ(table.GetCount(), 0) << c.name;
    // A refused header leaves the store unallocated, unlike an empty table, which loads allocated.
    EXPECT_FALSE(table.IsAllocated()) << c.name;
  }
}

TEST(TableFileTest, RefusesTruncatedTable) {
  auto path = testFolder("truncated") / "t.tbl";
  for (size_t size = 0; size < kGolden.size(); ++size) {
    writeBytes(path, Bytes(kGolden.begin(), kGolden.begin() + static_cast<std::ptrdiff_t>(size)));
    CUserWordTable table;
    EXPECT_FALSE(table.Load(u16(path).c_str())) << size;
    // Below 18 bytes the header itself is cut, giving -6. From 18 bytes on, every cut falls in the
    // counts, slots or pool, giving -8.
    EXPECT_EQ(table.GetLastError(), size < kHeaderBytes ? -6 : -8) << size;
    EXPECT_EQ(table.GetCount(), 0) << size;
  }
}

TEST(TableFileTest, RefusesCorruptCountsAndSlots) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
  };
  const Case cases[] = {
      {"record count beyond the file", [](Bytes& b) { putInt32(b, kCountsAt, 0x7FFFFFFF); }},
      {"negative record count", [](Bytes& b) { putInt32(b, kCountsAt, 0xFFFFFFFF); }},
      {"pool size beyond the file", [](Bytes& b) { putInt32(b, kCountsAt + 4, 15); }},
      {"huge pool size", [](Bytes& b) { putInt32(b, kCountsAt + 4, 0x40000000); }},
      {"negative pool size", [](Bytes& b) { putInt32(b, kCountsAt + 4, 0xFFFFFFFB); }},
      {"offset beyond the pool", [](Bytes& b) { putInt32(b, kSlotsAt + 4, 15); }},
      {"negative offset", [](Bytes& b) { putInt32(b, kSlotsAt + 12, 0xFFFFFFFF); }},
      {"text runs past the pool", [](Bytes& b) { b[kSlotsAt + 40] = 5; }},
      {"removed mark on a field that is no mark", [](Bytes& b) { b[kSlotsAt + 8] = 0xFF, b[kSlotsAt + 9] = 0xFF; }},
  };
  auto folder = testFolder("corrupt");
  for (const auto& c : cases) {
    Bytes bytes = kGolden;
    c.change(bytes);
    writeBytes(folder / "t.tbl", bytes);
    CUserWordTable table;
    EXPECT_FALSE(table.Load(u16(folder / "t.tbl").c_str())) << c.name;
    EXPECT_EQ(table.GetLastError(), -8) << c.name;
    EXPECT_EQ(table.GetCount(), 0) << c.name;
  }
}

TEST(TableFileTest, RemovedMarkInTheFileLoadsAsARemovedRecord) {
  Bytes bytes = kGolden;
  bytes[kSlotsAt] = 0xFF;  // record 0, field 0: length 0xFFFF
  bytes[kSlotsAt + 1] = 0xFF;
  auto path = testFolder("removed") / "t.tbl";
  writeBytes(path, bytes);
  CUserWordTable table;
  // 0xFFFF as field 0's length marks the record removed: it still loads and counts, its field
  // reads empty, and SortAndUnique then drops it, leaving 2 of the 3 records.
  ASSERT_TRUE(table.Load(u16(path).c_str()));
  EXPECT_TRUE(table.IsRemoved(0));
  EXPECT_EQ(table.GetField(0, 0), u"");
  table.SortAndUnique();
  EXPECT_EQ(table.GetCount(), 2);
}

TEST(TableFileTest, EmptyTableLoadsWithNoRecords) {
  Bytes bytes(kGolden.begin(), kGolden.begin() + kSlotsAt);
  putInt32(bytes, kCountsAt, 0);
  putInt32(bytes, kCountsAt + 4, 0);
  auto path = testFolder("empty") / "t.tbl";
  writeBytes(path, bytes);
  CUserWordTable table;
  ASSERT_TRUE(table.Load(u16(path).c_str()));
  EXPECT_EQ(table.GetCount(), 0);
  EXPECT_TRUE(table.IsAllocated());
}

TEST(TableFileTest, LoadOnAFilledStoreReadsNothingButReloadDoes) {
  auto path = testFolder("reload") / "t.tbl";
  writeBytes(path, kGolden);
  CUserWordTable table;
  table.Append({u"mine", u""});
  // Load on a store that already holds records returns TRUE but keeps the one record. Reload
  // replaces it with the file's three records.
  EXPECT_TRUE(table.Load(u16(path).c_str()));
  EXPECT_EQ(table.GetCount(), 1);
  EXPECT_TRUE(table.Reload(u16(path).c_str()));
  expectGoldenRecords(table);
}

TEST(TableFileTest, MissingFileLoadsNothingWithoutACode) {
  CUserWordTable table;
  EXPECT_FALSE(table.Load(u16(testFolder("missing") / "none.tbl").c_str()));
  // A file that does not exist gives FALSE with GetLastError still 0.
  EXPECT_EQ(table.GetLastError(), 0);
}

// What is not a regular file is not read at all (/dev/zero would never end),
// nor is a file larger than any table (a hole of 256 MiB and one byte); the
// load fails as for a file that cannot be opened, and says why.
TEST(TableFileTest, RefusesWhatIsNotARegularFileOrTooLarge) {
  sharedtest::DiagnosticsOf diagnostics("shared");
  auto folder = testFolder("not-files");
  auto inputs = sharedtest::notRegularFiles(folder);
  // A sparse file reaches kMaxTableFileBytes + 1, the smallest size that is refused, without
  // writing its bytes.
  sharedtest::sparseFile(folder / "huge.tbl", kMaxTableFileBytes + 1);
  inputs.push_back({"larger than any table", folder / "huge.tbl"});
  for (const auto& input : inputs) {
    SCOPED_TRACE(input.name);
    CUserWordTable table;
    EXPECT_FALSE(table.Load(u16(input.path).c_str()));
    EXPECT_EQ(table.GetLastError(), 0);
    EXPECT_FALSE(table.IsAllocated());
    EXPECT_NE(diagnostics.take().find(input.path.string() + ": is "), std::string::npos);
  }
}

TEST(TableFileTest, SaveIntoAMissingFolderCreatesNothing) {
  auto folder = testFolder("no-folder");
  auto path = folder / "sub" / "t.tbl";
  CUserWordTable table;
  table.Append({u"a", u"b"});
  EXPECT_FALSE(table.Save(u16(path).c_str(), FALSE));
  // -1052 is the folder-not-found code, and the save creates neither the folder nor the file.
  EXPECT_EQ(table.GetLastError(), -1052);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// A save that fails on the way leaves the old file whole and no temporary
// file behind.
TEST(TableFileTest, FailedSaveLosesNothing) {
  struct FailingPool : CUserWordTable {
    BOOL WritePool(CTableWriter& file, const WCHAR* pool, LONG units) override {
      // Writes half the pool and then reports failure, so Save fails after writing part of the new
      // file.
      file.WriteUnits(pool, static_cast<size_t>(units / 2));
      return FALSE;
    }
  };
  auto folder = testFolder("failed-save");
  auto path = folder / "t.tbl";
  writeBytes(path, kGolden);
  FailingPool table;
  table.Append({u"new", u"content"});
  EXPECT_FALSE(table.Save(u16(path).c_str(), FALSE));
  EXPECT_EQ(table.GetLastError(), -1017);
  EXPECT_EQ(readBytes(path), kGolden);
  EXPECT_TRUE(sharedtest::otherEntries(folder, "t.tbl").empty());
}

TEST(TableFileTest, HooksCanRefuseAndProgressIsTold) {
  auto path = testFolder("hooks") / "t.tbl";
  writeBytes(path, kGolden);
  struct Refusing : CUserWordTable {
    // Refusing before the counts are read fails the load with -7.
    BOOL BeforeCounts(CTableReader&) override { return FALSE; }
  } refusing;
  EXPECT_FALSE(refusing.Load(u16(path).c_str()));
  EXPECT_EQ(refusing.GetLastError(), -7);

  struct Progress : CUserWordTable {
    LONG last = -1, total = -1;
    int ends = 0;
    void OnProgress(LONG done, LONG all) override { last = done, total = all; }
    void OnProgressEnd() override { ++ends; }
  } progress;
  ASSERT_TRUE(progress.Load(u16(path).c_str()));
  // The total matches kGolden's pool size of 14, the last call reports 13, and OnProgressEnd runs
  // once.
  EXPECT_EQ(progress.total, 14);
  EXPECT_EQ(progress.last, 13);
  EXPECT_EQ(progress.ends, 1);
}

TEST(TableFileTest, WrapperBuildReportsItsOwnCodes) {
  Bytes bytes = kGolden;
  bytes[0] = 'X';
  auto path = testFolder("wrapper") / "t.tbl";
  writeBytes(path, bytes);
  CUserWordTable table;
  // ForWrapper swaps in another set of codes, under which the header refusal reads -11 instead of
  // -6.
  table.SetErrorCodes(TableErrorCodes::ForWrapper());
  EXPECT_FALSE(table.Load(u16(path).c_str()));
  EXPECT_EQ(table.GetLastError(), -11);
}

}  // namespace
