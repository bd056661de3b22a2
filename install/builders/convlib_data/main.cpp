// build_convlib_data: writes the conversion library's word-to-Zhuyin table
// B2P.TBL from libchewing's phrase data and Unihan's Mandarin readings, the
// pinyin data table HPinData.TBL and the romanization table HPinTPin.TBL
// from the built-in pairs and the romanization rules, and checks each by
// reading it back as the library does.
//   build_convlib_data --chewing /usr/share/libchewing
//                      --unihan /usr/share/unicode/Unihan_Readings.txt.bz2 --out DIR
#include <cstdio>
#include <filesystem>
#include <string>

#include "convlib/hpindata/pinyin_data.h"
#include "convlib/hpintpin/romanizer.h"
#include "convlib/wordzyin/word_to_zhuyin.h"
#include "install/builders/convlib_data/b2p_table.h"
#include "install/builders/convlib_data/pinyin_tables.h"
#include "platform/win32/codepage.h"

namespace {

// Big5 has 13,060 characters in daily use; libchewing reads nearly all.
constexpr size_t kFewestCharacters = 13000;

// Returns 2 for bad arguments, keeping it apart from the exit code 1 that failed gives for a build
// error.
int usage() {
  std::fprintf(stderr,
               "usage: build_convlib_data --chewing FOLDER --unihan Unihan_Readings.txt[.bz2] "
               "--out FOLDER\n");
  return 2;
}

// Prints the reason with the program name prefixed and returns exit code 1.
int failed(const std::string& why) {
  std::fprintf(stderr, "build_convlib_data: %s\n", why.c_str());
  return 1;
}

}  // namespace

// The three tables are built, written and read back one after another. The first failure returns
// at once, so the tables after it are not written.
int main(int argc, char** argv) {
  std::filesystem::path chewing, unihan, out;
  // Arguments are read as flag-value pairs, and an unknown flag ends parsing with usage; a
  // trailing flag without a value is caught by the argc check below.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--chewing") {
      chewing = argv[i + 1];
    } else if (flag == "--unihan") {
      unihan = argv[i + 1];
    } else if (flag == "--out") {
      out = argv[i + 1];
    } else {
      return usage();
    }
  }
  // Exactly three flag-value pairs are accepted; a repeated flag leaves another one empty and also
  // ends in usage.
  if (chewing.empty() || unihan.empty() || out.empty() || argc != 7) return usage();

  std::string error;
  std::vector<ChewingPhrase> phrases;
  if (!ReadChewingData(chewing, phrases, &error)) return failed(error);
  convlibdata::UnihanReadings readings;
  if (!convlibdata::ReadUnihanReadings(unihan, readings, &error)) return failed(error);
  const auto records = convlibdata::MakeWordToZhuyinRecords(phrases, readings);
  // Too few records means the input data was incomplete or mostly unreadable, so nothing is
  // written.
  if (records.size() < kFewestCharacters)
    return failed("only " + std::to_string(records.size()) + " characters have readings");

  // A directory that cannot be created is not reported here; the failure shows up when the table
  // is written.
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  const std::filesystem::path table = out / "B2P.TBL";
  if (!convlibdata::WriteWordToZhuyinTable(records, table, &error)) return failed(error);

  // Read back as the dictionary editor does: the first reading of each
  // character of a word.
  CWordToZhuyin check;
  // The reload must return 1 and hold exactly as many records as were written.
  if (check.LoadTBL(kv::win32::fromUtf8(std::filesystem::absolute(table).string())) != 1 ||
      check.Table().GetCount() != static_cast<LONG>(records.size()))
    return failed(table.string() + ": does not read back");
  // Compares the reading of a common two-character word against its known Zhuyin, so a table that
  // loads but maps readings wrongly is still caught.
  const std::u16string sample = check.ToZhuYin(u"你好", 0, 1);
  if (sample != u"ㄋㄧˇ ㄏㄠˇ") return failed("你好 reads back as " + kv::win32::toUtf8(sample));
  std::printf("build_convlib_data: %zu characters in %s\n", records.size(), table.string().c_str());

  const auto pinyinRecords = convlibdata::MakePinyinDataRecords(&error);
  if (pinyinRecords.empty()) return failed(error);
  const std::filesystem::path pinyinTable = out / "HPinData.TBL";
  if (!convlibdata::WritePinyinDataTable(pinyinRecords, pinyinTable, &error)) return failed(error);
  CPinyinDataTable pinyinCheck;
  // The table must load as the engine whose ActiveEngine value is 2, and the record count is read
  // through Engine21.
  if (pinyinCheck.LoadTBL(kv::win32::fromUtf8(std::filesystem::absolute(pinyinTable).string())) != 1 ||
      pinyinCheck.ActiveEngine() != 2 ||
      pinyinCheck.Engine21().GetTable().GetCount() != static_cast<LONG>(pinyinRecords.size()))
    return failed(pinyinTable.string() + ": does not read back");
  // Checks in one call the v spelling of ü (lv3 → lu3) and the whole-syllable spelling of the
  // empty rhyme (zhi1 → chih1).
  const std::u16string lv = pinyinCheck.Convert(u"lv3 zhi1", CPinyinDataTable::kWadeGiles, true);
  if (lv != u"lu3 chih1") return failed("lv3 zhi1 reads back as " + kv::win32::toUtf8(lv));
  std::printf("build_convlib_data: %zu records in %s\n", pinyinRecords.size(), pinyinTable.string().c_str());

  // The rows are checked before they are written, so a table that fails the checks never reaches
  // the output folder.
  const auto rows = convlibdata::MakeRomanizationRows(convlibdata::LibraryPairs());
  if (!convlibdata::CheckRomanizationRows(rows, &error)) return failed(error);
  const std::filesystem::path romanTable = out / "HPinTPin.TBL";
  if (!convlibdata::WriteRomanizationTable(rows, romanTable, &error)) return failed(error);
  CRomanizer romanCheck;
  // qu4 → ch'u4 checks both the ü after q and the Wade-Giles aspirate mark.
  if (romanCheck.LoadTBL(kv::win32::fromUtf8(std::filesystem::absolute(romanTable).string())) != 1 ||
      romanCheck.Convert(u"qu4", CRomanizer::kWadeGiles, true) != u"ch'u4")
    return failed(romanTable.string() + ": does not read back");
  std::printf("build_convlib_data: %zu rows in %s\n", rows.size(), romanTable.string().c_str());
  return 0;
}
