// Loading the English data through the shared copies that every process of
// the machine uses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/data/shared_data.h"
#include "engine/text/english_lexicon.h"
#include "engine/text/lexicon_writer.h"
#include "engine/text/tests/english_fixture.h"
#include "platform/testing/child_process.h"

namespace {

// Exit codes of the child, one per thing it checks.
enum ChildResult { kChildOk = 0, kChildLoadFailed = 10, kChildReadAFile, kChildWrongWord, kChildWrongLetter };

// A data folder of the test's own (the cases may share a machine root).
std::string DataFolder() {
  return kvtest::machineRoot() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

void WriteFile(const std::string& name, const std::vector<BYTE>& bytes) {
  std::filesystem::create_directories(DataFolder());
  std::ofstream out(DataFolder() + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteGoodFiles() {
  WriteFile(kEnglishLexiconFileName, englishtest::LexiconImage());
  WriteFile(kEnglishAlphabetFileName, englishtest::AlphabetImage());
}

KV_TEST_CHILD(english_second_process) {
  CEnglishLexicon& lexicon = CEnglishLexicon::Instance();
  if (!lexicon.LoadEnglishData(args.at(0))) return kChildLoadFailed;
  const SharedEnglishData& shared = SharedEnglishData::Instance();
  if (shared.LexiconSource() != SharedDataSource::FoundSegment ||
      shared.AlphabetSource() != SharedDataSource::FoundSegment)
    return kChildReadAFile;
  std::string pronunciation;
  if (lexicon.LookUp("hello", pronunciation, kEnglishLexicon) < 0 || pronunciation != "hEH1lOW0")
    return kChildWrongWord;
  if (lexicon.LookUp("a", pronunciation, kEnglishAlphabet) < 0 || pronunciation != "EY1") return kChildWrongLetter;
  lexicon.Unload();
  return kChildOk;
}

class EnglishSharedLoadTest : public ::testing::Test {
 protected:
  void TearDown() override { CEnglishLexicon::Instance().Unload(); }
};

TEST_F(EnglishSharedLoadTest, SecondProcessFindsBothMappingsAndReadsNoFile) {
  WriteGoodFiles();
  CEnglishLexicon& lexicon = CEnglishLexicon::Instance();
  ASSERT_TRUE(lexicon.LoadEnglishData(DataFolder()));
  EXPECT_EQ(SharedEnglishData::Instance().LexiconSource(), SharedDataSource::FilledSegment);
  EXPECT_EQ(SharedEnglishData::Instance().AlphabetSource(), SharedDataSource::FilledSegment);
  std::string pronunciation;
  EXPECT_GE(lexicon.LookUp("hello", pronunciation, kEnglishLexicon), 0);
  EXPECT_EQ(pronunciation, "hEH1lOW0");

  EXPECT_EQ(kvtest::runChild("english_second_process", {DataFolder()}), kChildOk);
  // A second load in this process answers at once.
  EXPECT_TRUE(lexicon.LoadEnglishData("/no/such/folder"));
}

TEST_F(EnglishSharedLoadTest, MalformedOrMissingFileFailsAndCanBeRetried) {
  CEnglishLexicon& lexicon = CEnglishLexicon::Instance();
  EXPECT_FALSE(lexicon.LoadEnglishData(DataFolder()));  // no files yet

  // A count far beyond the entries: refused, not scanned past the end.
  WriteGoodFiles();
  std::vector<BYTE> damaged = englishtest::LexiconImage();
  damaged[2] = 0x7F;
  WriteFile(kEnglishLexiconFileName, damaged);
  EXPECT_FALSE(lexicon.LoadEnglishData(DataFolder()));
  EXPECT_FALSE(lexicon.IsLoaded());
  EXPECT_FALSE(SharedEnglishData::Instance().IsLoaded());

  WriteGoodFiles();
  ASSERT_TRUE(lexicon.LoadEnglishData(DataFolder()));
  std::string pronunciation;
  EXPECT_GE(lexicon.LookUp("book", pronunciation, kEnglishLexicon), 0);
  EXPECT_EQ(pronunciation, "bUH1k");
}

}  // namespace
