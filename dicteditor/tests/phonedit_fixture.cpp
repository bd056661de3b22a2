/*
 * Sets up the simulated machine the editor tests run on and supplies byte-level file helpers that
 * map Windows paths to host paths. LayOutProgramFolder registers the conversion library built
 * alongside the tests, makes the program folder current and writes a small word-to-Zhuyin table.
 * The read and write helpers go through Host(), so tests can compare a file's exact bytes.
 */
#include "dicteditor/tests/phonedit_fixture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "convlib/wordzyin/reading_tables.h"
#include "convlib/wordzyin/syllable_numbers.h"
#include "platform/testing/child_process.h"
#include "platform/win32/paths.h"
#include "platform/win32/special_folders.h"

namespace phonedittest {

std::filesystem::path Host(std::u16string_view windowsPath) { return kv::win32::hostPath(windowsPath); }

std::string Utf16File(std::u16string_view text) {
  // Each UTF-16 code unit is written low byte first after the byte-order mark. Surrogate pairs are
  // written as their two units, so they need no special case.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// The whole file is read in binary. A missing file yields an empty string, because the stream
// fails to open and nothing is copied.
std::string ReadBytes(std::u16string_view windowsPath) {
  std::ifstream in(Host(windowsPath), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteBytes(std::u16string_view windowsPath, const std::string& bytes) {
  const std::filesystem::path path = Host(windowsPath);
  // Parent folders are created first, so a test can write anywhere under the machine root.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void LayOutProgramFolder() {
  // A nonzero exit of the registration tool fails the setup before any folder is made.
  const std::string reg = "'" + kvtest::binDir() + "/kvregsvr' '" + kvtest::binDir() + "/KVConvLib.so' >/dev/null";
  ASSERT_EQ(std::system(reg.c_str()), 0);
  std::filesystem::create_directories(Host(std::u16string(kProgramFolder) + u"\\DLLs"));
  ASSERT_TRUE(SetCurrentDirectoryW(kProgramFolder));

  struct Reading {
    char16_t character;
    std::u16string items;
  };
  // A reading item pairs a syllable number with a tone. 行 gets two items joined by a comma, with
  // ㄒㄧㄥˊ listed first, which is the reading the convert test expects.
  auto item = [](const char16_t* zhuyin, int tone) { return MakeReadingItem(syllables::NumberOfZhuyin(zhuyin), tone); };
  std::vector<Reading> readings = {
      {u'貓', item(u"ㄇㄠ", 1)},
      {u'咪', item(u"ㄇㄧ", 1)},
      {u'銀', item(u"ㄧㄣ", 2)},
      {u'行', item(u"ㄒㄧㄥ", 2) + u"," + item(u"ㄏㄤ", 2)},
  };
  CReadingTable table(kWordToZhuyinHeader);
  std::vector<std::pair<std::u16string, std::u16string>> records;
  for (const Reading& r : readings) records.emplace_back(CharacterKey(r.character), r.items);
  // The records are sorted by key before appending, so the table is written in key order.
  std::sort(records.begin(), records.end());
  for (const auto& [key, value] : records) ASSERT_TRUE(table.Append({key, value}));
  const std::u16string path = std::u16string(kProgramFolder) + u"\\DLLs\\B2P.TBL";
  ASSERT_TRUE(table.Save(path.c_str(), FALSE));
}

}  // namespace phonedittest
