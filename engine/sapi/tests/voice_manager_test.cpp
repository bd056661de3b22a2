// The voice manager: loading the shared data once per machine, creating the
// voice instance, lending utterances, and refusing bad data without harm.
#include "engine/sapi/voice_manager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "engine/data/shared_data.h"
#include "engine/text/chinese_dictionary.h"
#include "engine/text/english_lexicon.h"
#include "engine/text/syllable_table.h"
#include "engine/testing/engine_support.h"
#include "engine/text/utterance.h"
#include "platform/testing/child_process.h"
#include "platform/win32/error.h"
#include "platform/win32/handle.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"

using namespace enginetest;

namespace {

void unloadSharedData() {
  CSyllableTable::Instance().Unload();
  CChineseDictionary::Instance().Unload();
  CEnglishLexicon::Instance().Unload();
}

// The reading of 銀行's second character in the loaded dictionary.
WORD bankReading() {
  auto codes = Codes(u"銀行");
  CandidateRecord record;
  CChineseDictionary::Instance().LookupWords(codes.data(), 1, record);
  return record.byLength[1].readings[1];
}

// The sample dictionary with 銀行 read ㄧㄣˊ ㄒㄧㄥˊ.
DictionaryContents otherDictionary() {
  auto contents = SampleDictionary().Contents();
  for (auto& w : contents.words) {
    if (w.codes == Codes(u"銀行")) w.readings[1] = R(u"ㄒㄧㄥ", 2);
  }
  return contents;
}

constexpr int kFound = static_cast<int>(SharedDataSource::FoundSegment);

// Creates a voice in this process and answers with the source of each of
// the five files (1 filled, 2 found, 3 private) if they all agree, 40 when
// they differ, 30 without a voice; plus 100 when 銀行's second reading is
// not args[0].
KV_TEST_CHILD(createVoice) {
  CVoiceManager manager;
  if (!manager.CreateVoiceInstance(kDataFolder, kVoicePath, kDataFolder, 0)) return 30;
  const SharedDataSource sources[] = {
      CSyllableTable::Instance().Source(), CChineseDictionary::Instance().DictionarySource(),
      CChineseDictionary::Instance().PosSource(), SharedEnglishData::Instance().LexiconSource(),
      SharedEnglishData::Instance().AlphabetSource()};
  for (auto s : sources) {
    if (s != sources[0]) return 40;
  }
  const int wrongReading = bankReading() == std::stoi(args.at(0)) ? 0 : 100;
  return static_cast<int>(sources[0]) + wrongReading;
}

class VoiceManager : public ::testing::Test {
 protected:
  void SetUp() override {
    unloadSharedData();
    std::string error;
    ASSERT_TRUE(WriteDataFolder(SampleDictionary().Contents(), &error)) << error;
  }
  void TearDown() override {
    manager_.FreeAll();
    unloadSharedData();
  }

  CVoiceInstance* create() {
    return manager_.CreateVoiceInstance(kDataFolder, kVoicePath, kDataFolder, 0);
  }

  CVoiceManager manager_;
};

TEST_F(VoiceManager, CreatesOneLoadedInstanceAndLendsUtterances) {
  CVoiceInstance* voice = create();
  ASSERT_NE(voice, nullptr);
  EXPECT_TRUE(manager_.IsLoaded());
  EXPECT_TRUE(voice->IsLoaded());
  EXPECT_EQ(voice->Name(), kVoicePath);
  EXPECT_NE(voice->ChineseSynthesizer(), nullptr);
  EXPECT_NE(voice->EnglishSynthesizer(), nullptr);
  EXPECT_EQ(create(), nullptr);  // the manager is loaded: a second voice is refused
  EXPECT_EQ(manager_.InstanceCount(), 1);

  CUtterance* first = manager_.CreateUtterance(voice, false);
  CUtterance* second = manager_.CreateUtterance(voice, true);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->Voice(), voice);
  EXPECT_EQ(voice->UseCount(), 2);
  EXPECT_EQ(manager_.CreateUtterance(nullptr, false), nullptr);

  EXPECT_TRUE(manager_.ReleaseUtterance(first));
  EXPECT_EQ(voice->UseCount(), 1);
  EXPECT_EQ(manager_.UtteranceCount(), 1);
  EXPECT_FALSE(manager_.ReleaseUtterance(nullptr));
  EXPECT_FALSE(manager_.ReleaseUtterance(first));  // not the manager's any more
  EXPECT_EQ(voice->UseCount(), 1);

  manager_.FreeAll();
  EXPECT_FALSE(manager_.IsLoaded());
  EXPECT_EQ(manager_.InstanceCount(), 0);
  EXPECT_EQ(manager_.UtteranceCount(), 0);
  EXPECT_NE(create(), nullptr);  // unloaded again: a voice can be made
}

TEST_F(VoiceManager, AnUnloadedInstanceLendsNoUtterance) {
  CVoiceInstance instance;
  EXPECT_EQ(manager_.CreateUtterance(&instance, false), nullptr);
  EXPECT_FALSE(instance.Create(""));
  EXPECT_TRUE(instance.Create(kVoicePath));
  EXPECT_FALSE(instance.Create(kVoicePath));  // synthesizers exist already
}

TEST_F(VoiceManager, ASecondProcessMapsTheDataAndReadsNoFile) {
  ASSERT_NE(create(), nullptr);
  EXPECT_EQ(CChineseDictionary::Instance().DictionarySource(), SharedDataSource::FilledSegment);
  const std::string bank = std::to_string(R(u"ㄏㄤ", 2));
  EXPECT_EQ(kvtest::runChild("createVoice", {bank}), kFound);

  // Spoil the dictionary's body in place (same size, inode and time): a
  // process that read it would refuse it or find other readings.
  const auto file = HostFile("mDic.dat");
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  const std::string garbage(static_cast<std::size_t>(before.st_size) - kDicHeaderSize, '\x5A');
  int fd = open(file.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(pwrite(fd, garbage.data(), garbage.size(), kDicHeaderSize),
            static_cast<ssize_t>(garbage.size()));
  close(fd);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
  EXPECT_EQ(kvtest::runChild("createVoice", {bank}), kFound);
}

TEST_F(VoiceManager, AReplacedDictionaryIsUsedOnceTheLastHolderLetsGo) {
  ASSERT_NE(create(), nullptr);
  std::string error;
  ASSERT_TRUE(WriteDictionaryFile(HostFile("mDic.dat"), otherDictionary(), nullptr, &error))
      << error;
  const std::string newReading = std::to_string(R(u"ㄒㄧㄥ", 2));

  // While this process holds the old segment, a new process does not take
  // the old body with the new header: it reads the new file for itself.
  const int whileHeld = kvtest::runChild("createVoice", {newReading});
  EXPECT_EQ(whileHeld, 40);  // the dictionary private, the other files found
  EXPECT_EQ(bankReading(), R(u"ㄏㄤ", 2));

  manager_.FreeAll();
  unloadSharedData();
  EXPECT_EQ(kvtest::runChild("createVoice", {newReading}),
            static_cast<int>(SharedDataSource::FilledSegment));
}

// Every refusal says which file it was; a file of zeros is refused as
// firmly as a cut one.
TEST_F(VoiceManager, BadOrMissingDataGivesNoInstance) {
  std::string dic;
  ASSERT_TRUE(BuildDictionary(SampleDictionary().Contents(), dic, nullptr, nullptr));
  const std::size_t lexiconSize = std::filesystem::file_size(HostFile("mEnglishLexicon.dat"));
  enum class Change { Write, Remove, Folder };
  struct Case {
    const char* name;
    const char* file;  // a data file, or a model folder of the voice for RemoveModels
    Change change;
    std::string bytes;  // for Write
  } cases[] = {
      {"syllable table cut", "mSyllableInfo.dat", Change::Write, std::string("\xA4\x01", 2) + std::string(100, 'a')},
      {"dictionary cut", "mDic.dat", Change::Write, dic.substr(0, dic.size() - 1000)},
      {"dictionary header only", "mDic.dat", Change::Write, dic.substr(0, kDicHeaderSize)},
      {"dictionary of zeros", "mDic.dat", Change::Write, std::string(dic.size(), '\0')},
      {"model cut", "mPOS_PROB.dat", Change::Write, std::string(kPosModelSize - 1, '\0')},
      {"lexicon missing", "mEnglishLexicon.dat", Change::Remove, ""},
      {"lexicon of zeros", "mEnglishLexicon.dat", Change::Write, std::string(lexiconSize, '\0')},
      {"lexicon of four zeros", "mEnglishLexicon.dat", Change::Write, std::string(4, '\0')},
      {"lexicon a folder", "mEnglishLexicon.dat", Change::Folder, ""},
      {"alphabet empty", "mEnglishAlphabet.dat", Change::Write, ""},
      {"alphabet of zeros", "mEnglishAlphabet.dat", Change::Write, std::string(64, '\0')},
      {"syllable table a folder", "mSyllableInfo.dat", Change::Folder, ""},
      {"no Mandarin models", "CHN", Change::Remove, ""},
      {"no English models", "ENGW", Change::Remove, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    unloadSharedData();
    const bool model = std::string_view(c.file) == "CHN" || std::string_view(c.file) == "ENGW";
    const std::filesystem::path path =
        model ? kv::win32::hostPathA(kVoicePath + "\\" + c.file) : HostFile(c.file);
    // Folders left by earlier cases go first.
    for (const char* name : {"mSyllableInfo.dat", "mEnglishLexicon.dat"}) std::filesystem::remove_all(HostFile(name));
    std::string error;
    ASSERT_TRUE(WriteDataFolder(SampleDictionary().Contents(), &error)) << error;
    switch (c.change) {
      case Change::Write:
        ASSERT_TRUE(WriteBytes(path, c.bytes));
        break;
      case Change::Remove:
        std::filesystem::remove_all(path);
        break;
      case Change::Folder:
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        break;
    }
    DiagnosticLog log;
    EXPECT_EQ(create(), nullptr);
    EXPECT_FALSE(manager_.IsLoaded());
    EXPECT_EQ(manager_.InstanceCount(), 0);
    EXPECT_TRUE(log.Has(c.file)) << ::testing::PrintToString(log.Lines());
  }
}

TEST_F(VoiceManager, ATruncatedFileIsRefusedEvenWhenAGoodSegmentExists) {
  ASSERT_NE(create(), nullptr);  // this process holds the good segments
  std::string dic;
  ASSERT_TRUE(BuildDictionary(SampleDictionary().Contents(), dic, nullptr, nullptr));
  ASSERT_TRUE(kv::win32::writeFileAtomically(HostFile("mDic.dat"), dic.substr(0, dic.size() / 3)));
  EXPECT_EQ(kvtest::runChild("createVoice", {"0"}), 30);
}

TEST_F(VoiceManager, WaitsForTheInitialMutexOfAnotherLoader) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, kInitialMutexName);
  ASSERT_NE(mutex, nullptr);
  std::atomic<bool> done{false};
  CVoiceInstance* made = nullptr;
  std::thread loader([&] {
    made = create();
    done = true;
  });
  Sleep(200);
  EXPECT_FALSE(done.load());  // still waiting for the mutex
  ReleaseMutex(mutex);
  loader.join();
  EXPECT_NE(made, nullptr);
  CloseHandle(mutex);
}

}  // namespace
