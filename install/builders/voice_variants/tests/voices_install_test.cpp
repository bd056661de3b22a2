// install/voices.sh on the test's machine root, with the small test voice as
// the built CHN and ENGW models: the six voices and their tokens, folders
// whose model files resolve to the shared models, each voice's own mp.bin,
// re-running, removing a voice no longer installed, a missing model, and
// every voice speaking through the engine.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sapi/tts_engine.h"
#include "engine/testing/engine_support.h"
#include "platform/com/apartment.h"
#include "platform/com/guid.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/token.h"
#include "platform/sapi/wav_file.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"

namespace {

namespace fs = std::filesystem;
using kv::com::ComPtr;

// A status of -1 means the command never started or did not exit normally.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

struct Voice {
  const char* name;
  const char* gender;
};
// The tests expect the tokens' Internal attributes to be exactly 1 to 6, one per entry here.
const Voice kVoices[] = {{"KV Arden", "Male"},      {"KV Faron", "Male"},   {"KV Gilda", "Female"},
                         {"KV Hesper", "Female"},   {"KV Delphine", "Female"}, {"KV Ione", "Female"}};

// These are the model files each voice folder links to the built models. CHN adds S2P.dat, and
// mp.bin is the only per-voice copy.
const char* const kLinkedFiles[] = {"tdi.bin", "tpi.bin", "tsi.bin", "dp.bin", "sp.bin", "pp.bin"};
const char kTokensKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens";

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the COM task-memory string and frees it after converting it; a null string gives an empty
// result.
std::string takeTaskString(LPWSTR text) {
  std::string out = text ? kv::win32::toUtf8(text) : std::string();
  CoTaskMemFree(text);
  return out;
}

class VoicesInstallTest : public ::testing::Test {
 protected:
  // Audio goes nowhere and COM is set up per test. The build folder's bin is a symlink to the real
  // binaries, and its data holds the small voice that voices.sh takes as the built models.
  void SetUp() override {
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // A build folder of our own: the real programs, the small voice as the
    // built models.
    build_ = fs::path(kvtest::machineRoot()) / "build";
    fs::create_directories(build_ / "data");
    fs::create_directory_symlink(kvtest::binDir(), build_ / "bin");
    ASSERT_TRUE(synthtest::WriteSmallVoiceFolder(build_ / "data"));
  }
  void TearDown() override { CoUninitialize(); }

  // Runs a shell command line with its standard output and error apart.
  Outcome run(const std::string& command) const {
    const fs::path errFile = fs::path(kvtest::machineRoot()) / "stderr.txt";
    Outcome o;
    // Stderr goes to a file so that stdout is read alone through the pipe. The pipe is read to its
    // end before pclose collects the status.
    FILE* pipe = ::popen((command + " 2>'" + errFile.string() + "'").c_str(), "r");
    if (!pipe) return o;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) o.out.append(buf, n);
    const int raw = ::pclose(pipe);
    o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    o.err = slurp(errFile);
    return o;
  }
  Outcome installVoices() const {
    return run("bash '" + kvtest::sourceDir() + "/install/voices.sh' '" + build_.string() + "'");
  }
  Outcome tool(const std::string& name, const std::string& arguments) const {
    return run("'" + kvtest::binDir() + "/" + name + "' " + arguments);
  }

  static fs::path host(const std::string& windowsPath) { return kv::win32::hostPathA(windowsPath); }
  static fs::path ttsFolder() { return host("C:\\Program Files\\Korvale\\TTS"); }

  // Voices are keyed by the last backslash-separated part of the token id, which is the voice's
  // name.
  static std::map<std::string, ComPtr<ISpObjectToken>> tokensByName() {
    std::vector<ComPtr<ISpObjectToken>> tokens;
    EXPECT_EQ(kv::sapi::enumVoiceTokens(tokens), S_OK);
    std::map<std::string, ComPtr<ISpObjectToken>> out;
    for (auto& token : tokens) {
      LPWSTR id = nullptr;
      token->GetId(&id);
      const std::string full = takeTaskString(id);
      out[full.substr(full.rfind('\\') + 1)] = token;
    }
    return out;
  }
  // "<missing>" makes an absent value show up as a visible mismatch in EXPECT_EQ.
  static std::string stringValue(ISpDataKey* key, const char16_t* name) {
    LPWSTR value = nullptr;
    if (FAILED(key->GetStringValue(name, &value))) return "<missing>";
    return takeTaskString(value);
  }

  static SynthesisParameters parameters(const fs::path& mpBin) {
    SynthesisParameters working, second;
    EXPECT_TRUE(ParseModelParameters(slurp(mpBin), working, second)) << mpBin;
    return working;
  }

  // Every file under TTS with its inode and modification time.
  static std::map<std::string, std::pair<ino_t, long long>> snapshot() {
    std::map<std::string, std::pair<ino_t, long long>> files;
    for (const auto& entry : fs::recursive_directory_iterator(ttsFolder())) {
      struct stat st;
      if (::lstat(entry.path().c_str(), &st) != 0) continue;
      files[entry.path().string()] = {st.st_ino, static_cast<long long>(st.st_mtim.tv_sec) * 1000000000 +
                                                     st.st_mtim.tv_nsec};
    }
    return files;
  }

  fs::path build_;
};

TEST_F(VoicesInstallTest, ListsTheSixVoicesWithTheirAttributes) {
  const Outcome install = installVoices();
  ASSERT_EQ(install.status, 0) << install.err;
  const Outcome list = tool("kvspeak", "--list");
  ASSERT_EQ(list.status, 0) << list.err;

  // Lines indented by two spaces are attributes of the last unindented line, which is the voice's
  // name.
  std::map<std::string, std::string> blocks;  // name -> its attribute lines
  std::string current;
  std::istringstream in(list.out);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("  ", 0) == 0)
      blocks[current] += line + "\n";
    else
      current = line;
  }
  EXPECT_EQ(blocks.size(), std::size(kVoices)) << list.out;
  for (const Voice& v : kVoices) {
    SCOPED_TRACE(v.name);
    ASSERT_TRUE(blocks.count(v.name)) << list.out;
    const std::string& block = blocks[v.name];
    for (const std::string& expected :
         {std::string("  language: 404\n"), "  gender: " + std::string(v.gender) + "\n", std::string("  age: Adult\n"),
          std::string("  vendor: Korvale\n"), "  description: " + std::string(v.name) + "\n",
          std::string("  id: ") + kTokensKey + "\\" + v.name + "\n"}) {
      EXPECT_NE(block.find(expected), std::string::npos) << block;
    }
  }
}

// The engine cuts VoiceData at its last backslash for the shared data and
// reads <VoiceData>\CHN and \ENGW for the models.
TEST_F(VoicesInstallTest, TokensNameVoiceFoldersWhoseModelsResolve) {
  const Outcome install = installVoices();
  ASSERT_EQ(install.status, 0) << install.err;
  const auto tokens = tokensByName();
  const std::string engine = kv::win32::toUtf8(kv::com::guidToString(CLSID_OrvkvrVspkEngine));
  std::set<DWORD> variants;
  for (const Voice& v : kVoices) {
    SCOPED_TRACE(v.name);
    ASSERT_TRUE(tokens.count(v.name));
    ISpObjectToken* token = tokens.at(v.name).get();
    EXPECT_EQ(stringValue(token, u"CLSID"), engine);
    const std::string voiceData = stringValue(token, u"VoiceData");
    // VoiceData up to its last backslash must be the shared TTS folder.
    EXPECT_EQ(voiceData.substr(0, voiceData.rfind('\\')), "C:\\Program Files\\Korvale\\TTS");
    ComPtr<ISpDataKey> attributes;
    ASSERT_EQ(token->OpenKey(u"Attributes", attributes.put()), S_OK);
    DWORD internal = 0;
    ASSERT_EQ(attributes->GetDWORD(u"Internal", &internal), S_OK);
    variants.insert(internal);
    EXPECT_EQ(stringValue(attributes.get(), u"Name"), v.name);

    const fs::path folder = host(voiceData);
    ASSERT_TRUE(fs::is_directory(folder)) << folder;
    for (const std::string lang : {"CHN", "ENGW"}) {
      std::vector<std::string> linked(std::begin(kLinkedFiles), std::end(kLinkedFiles));
      if (lang == "CHN") linked.push_back("S2P.dat");
      for (const std::string& f : linked) {
        const fs::path file = folder / lang / f;
        EXPECT_TRUE(fs::is_symlink(file)) << file;
        // A relative link target is required, and the content must equal the built model's through
        // the link.
        EXPECT_EQ(fs::read_symlink(file).is_relative(), true) << file;
        EXPECT_EQ(slurp(file), slurp(build_ / "data" / lang / f)) << file;
      }
      // mp.bin must be a real file of its own, yet keep the model's sample rate.
      EXPECT_FALSE(fs::is_symlink(folder / lang / "mp.bin"));
      EXPECT_EQ(parameters(folder / lang / "mp.bin").rate, parameters(build_ / "data" / lang / "mp.bin").rate);
    }
  }
  // Collecting the values in a set proves the six voices use distinct Internal numbers.
  EXPECT_EQ(variants, (std::set<DWORD>{1, 2, 3, 4, 5, 6}));
}

TEST_F(VoicesInstallTest, EachVoiceHasItsOwnParametersAndMaleVoicesSpeakLower) {
  const Outcome install = installVoices();
  ASSERT_EQ(install.status, 0) << install.err;
  const auto tokens = tokensByName();
  for (const std::string lang : {"CHN", "ENGW"}) {
    SCOPED_TRACE(lang);
    const SynthesisParameters model = parameters(build_ / "data" / lang / "mp.bin");
    std::set<std::string> contents;
    // The starting values are replaced by the first male and the first female scale.
    double highestMale = 0, lowestFemale = 1e9;
    for (const Voice& v : kVoices) {
      SCOPED_TRACE(v.name);
      const fs::path mp = host(stringValue(tokens.at(v.name).get(), u"VoiceData")) / lang / "mp.bin";
      contents.insert(slurp(mp));
      const SynthesisParameters p = parameters(mp);
      EXPECT_EQ(p.rate, model.rate);
      EXPECT_EQ(p.framePeriod, model.framePeriod);
      EXPECT_DOUBLE_EQ(p.gain, model.gain);
      // A voice may move alpha only within 0.05 of the model's.
      EXPECT_NEAR(p.alpha, model.alpha, 0.05);
      if (std::string(v.gender) == "Male")
        highestMale = std::max(highestMale, p.f0Scale);
      else
        lowestFemale = std::min(lowestFemale, p.f0Scale);
    }
    // Six distinct byte contents mean no two voices got the same parameters.
    EXPECT_EQ(contents.size(), std::size(kVoices)) << "two voices share an mp.bin";
    EXPECT_LT(highestMale, lowestFemale);
  }
}

TEST_F(VoicesInstallTest, RunningAgainChangesNothing) {
  Outcome install = installVoices();
  ASSERT_EQ(install.status, 0) << install.err;
  const auto files = snapshot();
  // The exported registry text of the tokens key must be identical after the second run.
  const Outcome tokens = tool("kvreg", std::string("export '") + kTokensKey + "'");
  ASSERT_EQ(tokens.status, 0) << tokens.err;

  install = installVoices();
  ASSERT_EQ(install.status, 0) << install.err;
  EXPECT_EQ(snapshot(), files);
  EXPECT_EQ(tool("kvreg", std::string("export '") + kTokensKey + "'").out, tokens.out);
}

// A voice of an earlier installation that the list no longer holds loses
// its token and folder; another engine's token and an unknown folder stay.
TEST_F(VoicesInstallTest, RemovesVoicesNoLongerInstalled) {
  ASSERT_EQ(installVoices().status, 0);
  const std::string engine = kv::win32::toUtf8(kv::com::guidToString(CLSID_OrvkvrVspkEngine));
  const fs::path script = fs::path(kvtest::machineRoot()) / "old.reg";
  // This writes two tokens: "KV Old" under this engine's CLSID, and "Other Voice" under another
  // CLSID, which the install must leave alone.
  std::ofstream(script) << "Windows Registry Editor Version 5.00\n\n"
                        << "[" << kTokensKey << "\\KV Old]\n\"CLSID\"=\"" << engine << "\"\n"
                        << "\"VoiceData\"=\"C:\\\\Program Files\\\\Korvale\\\\TTS\\\\Old\"\n"
                        << "[" << kTokensKey << "\\Other Voice]\n\"CLSID\"=\"{00000000-0000-0000-0000-000000000001}\"\n"
                        << "\"VoiceData\"=\"C:\\\\Program Files\\\\Korvale\\\\TTS\\\\Other\"\n";
  ASSERT_EQ(tool("kvreg", "import '" + script.string() + "'").status, 0);
  // Each folder gets a CHN subfolder so that it looks like a voice folder.
  for (const char* folder : {"Old/CHN", "Other/CHN", "Retired/CHN"}) fs::create_directories(ttsFolder() / folder);
  // The record of voices installed before names a folder without a token.
  std::ofstream(ttsFolder() / ".voices", std::ios::app) << "Retired\n";

  const Outcome install = installVoices();
  ASSERT_EQ(install.status, 0) << install.err;
  const auto tokens = tokensByName();
  EXPECT_FALSE(tokens.count("KV Old"));
  EXPECT_TRUE(tokens.count("Other Voice"));
  EXPECT_EQ(tokens.size(), std::size(kVoices) + 1);
  EXPECT_FALSE(fs::exists(ttsFolder() / "Old"));
  EXPECT_FALSE(fs::exists(ttsFolder() / "Retired"));
  EXPECT_TRUE(fs::exists(ttsFolder() / "Other"));
  // The shared models folder stays through the removal.
  EXPECT_TRUE(fs::exists(ttsFolder() / "Models" / "CHN" / "mp.bin"));
}

TEST_F(VoicesInstallTest, FailsWithoutABuiltModel) {
  for (const char* lang : {"CHN", "ENGW"}) {
    SCOPED_TRACE(lang);
    // Each language folder is moved aside and then put back, so the next pass finds only the other
    // language missing.
    const fs::path aside = build_ / "data" / (std::string(lang) + ".aside");
    fs::rename(build_ / "data" / lang, aside);
    const Outcome install = installVoices();
    EXPECT_NE(install.status, 0);
    EXPECT_NE(install.err.find(std::string("data/") + lang + " is missing"), std::string::npos) << install.err;
    // A failed install leaves no voice tokens at all.
    EXPECT_TRUE(tokensByName().empty());
    fs::rename(aside, build_ / "data" / lang);
  }
}

// Through the engine as any client: each voice loads its folder and speaks
// with its own sound.
TEST_F(VoicesInstallTest, EveryVoiceSpeaksIntoAWavFile) {
  // The dictionary holds just what '你好 hello' needs. The engine is registered with kvregsvr before
  // the voices point at it.
  enginetest::DictionaryBuilder dictionary;
  dictionary.Char(u'你', {enginetest::R(u"ㄋㄧ", 3)}).Char(u'好', {enginetest::R(u"ㄏㄠ", 3)});
  std::string error;
  ASSERT_TRUE(enginetest::WriteDataFolder(dictionary.Contents(), &error)) << error;
  std::vector<EnglishEntry> lexicon{EnglishEntry{"hello", {18, 4, 45, 41}}};
  ASSERT_TRUE(WriteEnglishDictionaryFile(enginetest::HostFile("mEnglishLexicon.dat"), lexicon, &error)) << error;
  const Outcome server = tool("kvregsvr", "'" + kvtest::binDir() + "/vspk_eng.so'");
  ASSERT_EQ(server.status, 0) << server.err;
  const Outcome install = installVoices();
  ASSERT_EQ(install.status, 0) << install.err;

  std::set<std::vector<BYTE>> sounds;
  for (const Voice& v : kVoices) {
    SCOPED_TRACE(v.name);
    const fs::path out = fs::path(kvtest::machineRoot()) / "voice.wav";
    const Outcome speak = tool("kvspeak", "--voice '" + std::string(v.name) + "' -o '" + out.string() + "' '你好 hello'");
    ASSERT_EQ(speak.status, 0) << speak.err;
    kv::sapi::WavData wav;
    ASSERT_TRUE(kv::sapi::readWavFile(out, wav, &error)) << error;
    int peak = 0;
    // Samples are taken as little-endian 16-bit pairs, and the peak is the largest absolute
    // sample.
    for (std::size_t i = 0; i + 1 < wav.samples.size(); i += 2)
      peak = std::max(peak, std::abs(static_cast<int16_t>(wav.samples[i] | (wav.samples[i + 1] << 8))));
    // More than 1600 bytes and a peak above 100 rule out an empty or silent file.
    EXPECT_GT(wav.samples.size(), 1600u);
    EXPECT_GT(peak, 100);
    sounds.insert(wav.samples);
  }
  // Each voice's own pitch and all-pass constant reach the vocoder.
  EXPECT_EQ(sounds.size(), std::size(kVoices));
}

}  // namespace
