// B2P.TBL: the records made from libchewing's phrases and Unihan, and the
// installation step that builds, caches and installs the table, read back by
// KVWordZYin as the dictionary editor does.
#include "install/builders/convlib_data/b2p_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "convlib/tests/convlib_fixture.h"
#include "convlib/wordzyin/word_to_zhuyin.h"
#include "platform/com/apartment.h"
#include "platform/testing/child_process.h"
#include "platform/win32/registry.h"

namespace {

using namespace convlibdata;
namespace fs = std::filesystem;

// A chewing syllable key from 1-based positions in the symbol classes
// (0: none) and a tone 1..5.
std::uint16_t key(int initial, int medial, int final, int tone) {
  const int toneCode = tone == 1 ? 0 : tone == 5 ? 1 : tone;
  return static_cast<std::uint16_t>((initial << 9) | (medial << 7) | (final << 3) | toneCode);
}
// ㄋ is the 7th initial, ㄏ the 11th, ㄉ the 5th; ㄧ the 1st medial; ㄠ the
// 7th final, ㄣ the 10th.
const std::uint16_t kNi3 = key(7, 1, 0, 3), kNi2 = key(7, 1, 0, 2);
const std::uint16_t kHao3 = key(11, 0, 7, 3), kHao4 = key(11, 0, 7, 4);
const std::uint16_t kDen4 = key(5, 0, 10, 4);

TEST(B2PRecords, OrderReadingsAndKeepBig5Characters) {
  const std::vector<ChewingPhrase> phrases = {
      {u"你", {kNi2}, 50},                                  // more frequent than ni3, but Unihan's reading leads
      {u"你", {kNi3}, 10},          {u"好", {kHao4}, 300},  // no Unihan reading here: frequency decides
      {u"好", {kHao3}, 200},        {u"你好", {kNi3, kHao3}, 1000},  // phrases do not count for characters known alone
      {u"妳", {kNi3}, 0},           {u"們", {kDen4}, 5},             // a reading outside the syllables: left out
      {u"们", {kNi3}, 5},                                            // not Big5
      {u"扽好", {kDen4, kHao3}, 5}, {u"尼你", {kNi2, kNi3}, 7},      // 尼 only inside phrases
  };
  UnihanReadings unihan;
  unihan.mandarin[0x4F60] = {{"ni", 3}};
  const auto records = MakeWordToZhuyinRecords(phrases, unihan);
  std::map<char16_t, std::u16string> byCharacter;
  std::vector<std::u16string> keys;
  for (const auto& r : records) {
    byCharacter[r.character] = r.readings;
    keys.push_back(CharacterKey(r.character));
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  EXPECT_EQ(byCharacter[u'你'], u"115-3,115-2");
  EXPECT_EQ(byCharacter[u'好'], u"199-4,199-3");
  EXPECT_EQ(byCharacter[u'妳'], u"115-3");
  EXPECT_EQ(byCharacter[u'尼'], u"115-2");
  EXPECT_EQ(byCharacter.count(u'們'), 0u);
  EXPECT_EQ(byCharacter.count(u'们'), 0u);
  EXPECT_EQ(byCharacter.count(u'扽'), 0u);
}

class InstallStep : public ::testing::Test {
 protected:
  void SetUp() override {
    // A build folder of our own whose bin is the real one, so the step's
    // cache lives in the test's root.
    build_ = fs::path(kvtest::machineRoot()) / "build";
    fs::remove_all(build_);
    fs::create_directories(build_);
    fs::create_directory_symlink(kvtest::binDir(), build_ / "bin");
  }
  convlibtest::Outcome install() const {
    return convlibtest::run("bash '" + kvtest::sourceDir() + "/install/convlib_data.sh' '" + build_.string() + "'");
  }
  static struct timespec modified(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mtim;
  }
  fs::path build_;
};

TEST_F(InstallStep, BuildsCachesAndInstallsB2P) {
  auto step = install();
  ASSERT_EQ(step.status, 0) << step.err;
  const fs::path cached = build_ / "data" / "B2P.TBL";
  const fs::path installed = convlibtest::hostPath("C:\\Program Files\\Korvale\\DLLs\\B2P.TBL");
  ASSERT_TRUE(fs::exists(cached));
  const std::string bytes = convlibtest::readBytes(installed);
  EXPECT_EQ(bytes, convlibtest::readBytes(cached));

  // A second run rebuilds nothing and touches nothing.
  const auto before = modified(cached), installedBefore = modified(installed);
  step = install();
  ASSERT_EQ(step.status, 0) << step.err;
  EXPECT_EQ(modified(cached).tv_nsec, before.tv_nsec);
  EXPECT_EQ(modified(installed).tv_nsec, installedBefore.tv_nsec);

  // Built again from scratch: the same bytes.
  fs::remove(cached);
  step = install();
  ASSERT_EQ(step.status, 0) << step.err;
  EXPECT_EQ(convlibtest::readBytes(cached), bytes);

  // The installation folder is recorded where the library looks for it.
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Korvale\\Ovlex 1.1\\Path", 0, KEY_READ, &k), 0);
  RegCloseKey(k);

  // The table as the library reads it.
  CWordToZhuyin engine;
  ASSERT_EQ(engine.LoadTBL(u"C:\\Program Files\\Korvale\\DLLs\\B2P.TBL"), 1);
  EXPECT_GE(engine.Table().GetCount(), 13000);
  EXPECT_EQ(engine.ToZhuYin(u"你好", 0, 1), u"ㄋㄧˇ ㄏㄠˇ");
  EXPECT_EQ(engine.ToZhuYin(u"中文", 0, 1), u"ㄓㄨㄥ ㄨㄣˊ");
  EXPECT_GE(engine.GetPoYinCount(u"行", -1), 2);
}

TEST_F(InstallStep, DictionaryEditorReadsTheInstalledTableLateBound) {
  auto step = install();
  ASSERT_EQ(step.status, 0) << step.err;
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  convlibtest::registerServer();
  {
    auto words = convlibtest::createByProgId(u"KVConvLib.KVWordZYin.1");
    ASSERT_TRUE(words);
    using kv::com::Variant;
    EXPECT_EQ(convlibtest::callId(words.get(), 5, {Variant(LONG{1})}).lVal, 1);
    Variant loaded =
        convlibtest::callId(words.get(), 10, {Variant(LONG{0}), Variant(u"C:\\Program Files\\Korvale\\DLLs\\B2P.TBL")});
    EXPECT_EQ(loaded.boolVal, 1);
    Variant zhuyin =
        convlibtest::callId(words.get(), 25, {Variant(LONG{0}), Variant(u"你好"), Variant(LONG{0}), Variant(LONG{1})});
    EXPECT_EQ(kv::com::bstrView(zhuyin.bstrVal), u"ㄋㄧˇ ㄏㄠˇ");
  }
  CoUninitialize();

  const auto call = convlibtest::tool("kvcall", {"KVConvLib.KVWordZYin.1", "AllocHdl", "1", ";", "LoadTBL", "0",
                                                 "C:\\Program Files\\Korvale\\DLLs\\B2P.TBL", ";", "ToZhuYin", "0",
                                                 "你好", "0", "1", ";", "GetPoYinCount", "0", "你", "-1"});
  EXPECT_EQ(call.status, 0) << call.err;
  EXPECT_EQ(call.out.substr(0, call.out.rfind('\n', call.out.size() - 2) + 1), "1\n1\nㄋㄧˇ ㄏㄠˇ\n");
}

}  // namespace
