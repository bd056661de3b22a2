// The process-wide dictionary loaded from its two files in the data folder.
#include "engine/text/chinese_dictionary.h"

#include <gtest/gtest.h>

#include "engine/testing/engine_support.h"

using namespace enginetest;

namespace {

// The dictionary is a process-wide instance, so it is unloaded before each test to stop an earlier
// load from carrying over. It is unloaded again afterwards. Each test starts from the sample data
// folder.
class ChineseDictionaryFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    CChineseDictionary::Instance().Unload();
    std::string error;
    ASSERT_TRUE(WriteDataFolder(SampleDictionary().Contents(), &error)) << error;
  }
  void TearDown() override { CChineseDictionary::Instance().Unload(); }
};

TEST_F(ChineseDictionaryFiles, LoadsTheDictionaryAndTheScaledModel) {
  auto& dic = CChineseDictionary::Instance();
  ASSERT_TRUE(dic.Load(kDataFolder));
  // Loading a dictionary that is already loaded must also succeed.
  EXPECT_TRUE(dic.Load(kDataFolder));
  EXPECT_EQ(dic.CharacterCount(), kBig5CharIndexCount);
  // The sample holds one entry per character index plus eight words.
  EXPECT_EQ(dic.EntryCount(), static_cast<DWORD>(kBig5CharIndexCount) + 8);
  auto codes = Codes(u"銀行");
  CandidateRecord record;
  dic.LookupWords(codes.data(), 1, record);
  EXPECT_EQ(record.byLength[1].readings[0], R(u"ㄧㄣ", 2));
  EXPECT_EQ(record.byLength[1].readings[1], R(u"ㄏㄤ", 2));
  EXPECT_TRUE(dic.IsDictionaryWord(codes.data(), 2));
  // The expected values require every score read from the model to be scaled by 0.3333. Here the
  // file holds 10 for the start of tag 10 and 207 for the transition from tag 2 to tag 7.
  EXPECT_DOUBLE_EQ(dic.StartScore(Tag(10)), 10 * 0.3333);
  EXPECT_DOUBLE_EQ(dic.TransitionScore(Tag(2), Tag(7)), 207 * 0.3333);
}

TEST_F(ChineseDictionaryFiles, RefusesABadFileOfEitherKind) {
  std::string dicImage;
  ASSERT_TRUE(BuildDictionary(SampleDictionary().Contents(), dicImage, nullptr, nullptr));
  std::string version99 = dicImage;
  version99[kDicVersionAt] = 99;
  struct Case {
    const char* name;
    const char* file;
    std::string bytes;  // empty: the file is removed
  } cases[] = {
      {"dictionary version 99", "mDic.dat", version99},
      {"dictionary cut short", "mDic.dat", dicImage.substr(0, dicImage.size() / 2)},
      {"dictionary missing", "mDic.dat", ""},
      {"model of 19,599 bytes", "mPOS_PROB.dat", std::string(kPosModelSize - 1, '\0')},
      {"model missing", "mPOS_PROB.dat", ""},
  };
  // The whole folder is rewritten for each case, so only the one named file is bad.
  for (const auto& c : cases) {
    std::string error;
    ASSERT_TRUE(WriteDataFolder(SampleDictionary().Contents(), &error)) << error;
    if (c.bytes.empty()) {
      std::filesystem::remove(HostFile(c.file));
    } else {
      ASSERT_TRUE(kv::win32::writeFileAtomically(HostFile(c.file), c.bytes));
    }
    auto& dic = CChineseDictionary::Instance();
    // After a failed Load the dictionary must report itself unloaded, word checks must answer
    // false and scores must be zero.
    EXPECT_FALSE(dic.Load(kDataFolder)) << c.name;
    EXPECT_FALSE(dic.IsLoaded()) << c.name;
    auto codes = Codes(u"銀行");
    EXPECT_FALSE(dic.IsDictionaryWord(codes.data(), 2)) << c.name;
    EXPECT_EQ(dic.StartScore(Tag(10)), 0) << c.name;
  }
}

}  // namespace
