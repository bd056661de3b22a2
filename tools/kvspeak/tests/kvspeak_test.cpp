// The kvspeak command on the test's machine root with the test engine's
// voice: the voice list, events and WAV output, text files in each
// encoding, and the messages and exit status of bad requests.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/sapi/testengine/test_engine.h"
#include "platform/sapi/wav_file.h"
#include "platform/testing/child_process.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class KvspeakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KV_AUDIO_OUTPUT", "null", 1);  // inherited by the tool
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(kv::sapi::testengine::registerServer(kvtest::binDir()), S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  fs::path file(const std::string& name) const { return fs::path(kvtest::machineRoot()) / name; }

  // Runs kvspeak with shell-quoted arguments; standard output and error apart.
  Outcome kvspeak(const std::string& arguments) const {
    const fs::path errFile = file("kvspeak-stderr.txt");
    const std::string command = "'" + kvtest::binDir() + "/kvspeak' " + arguments + " 2>'" + errFile.string() + "'";
    Outcome run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) run.out.append(buf, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.err = slurp(errFile);
    return run;
  }

  std::string writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
    return "'" + file(name).string() + "'";
  }
};

TEST_F(KvspeakTest, ListsTheInstalledVoiceWithItsAttributes) {
  const Outcome run = kvspeak("--list");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("KV Test Voice\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("  id: HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices\\Tokens\\"), std::string::npos)
      << run.out;
  for (const char* label : {"  language: ", "  gender: ", "  age: ", "  vendor: ", "  description: "})
    EXPECT_NE(run.out.find(label), std::string::npos) << label;
}

// The WAV file has the 46-byte header in the chosen format; the events come
// in order, the words at their positions in the text.
TEST_F(KvspeakTest, SpeaksIntoWavFileAndPrintsEventsInOrder) {
  const fs::path out = file("out.wav");
  const Outcome run =
      kvspeak("--voice 'KV Test Voice' --events --format 22 -o '" + out.string() + "' one two three");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  std::vector<std::string> kept;
  for (const std::string& line : lines(run.out))
    if (line.rfind("StartStream ", 0) == 0 || line.rfind("Word ", 0) == 0 || line.rfind("EndStream ", 0) == 0)
      kept.push_back(line.substr(0, line.find(' ')) + (line[0] == 'W' ? line.substr(line.find(" pos=")) : ""));
  EXPECT_EQ(kept, (std::vector<std::string>{"StartStream", "Word pos=0 len=3", "Word pos=4 len=3", "Word pos=8 len=5",
                                            "EndStream"}))
      << run.out;
  EXPECT_NE(run.out.find("Sentence 0 pos=0 len=13\n"), std::string::npos) << run.out;

  kv::sapi::WavData wav;
  std::string error;
  ASSERT_TRUE(kv::sapi::readWavFile(out, wav, &error)) << error;
  EXPECT_EQ(wav.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(wav.format.wBitsPerSample, 16);
  EXPECT_FALSE(wav.samples.empty());
  EXPECT_EQ(fs::file_size(out), 46 + wav.samples.size());
  // Nothing but the WAV file is left beside it.
  for (const auto& entry : fs::directory_iterator(out.parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("out.wav."), std::string::npos) << entry.path();
}

// Each encoding is decoded before speaking: the word positions are those of
// the UTF-16 text (a Big5 or UTF-8 character is one unit, not two or three).
TEST_F(KvspeakTest, SpeaksTextFilesInEachEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"utf16.txt", std::string("\xFF\xFE" "a\0b\0 \0\x9E\x8A\xF3\x97", 12)},  // "ab 語音"
      {"utf8.txt", "\xEF\xBB\xBF" "ab \xE8\xAA\x9E\xE9\x9F\xB3"},             // "ab 語音"
      {"big5.txt", "ab \xA4\xA4\xA4\xE5"},                                    // "ab 中文"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome run = kvspeak("--events -f " + writeFile(c.name, c.bytes));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> words;
    for (const std::string& line : lines(run.out))
      if (line.rfind("Word ", 0) == 0) words.push_back(line.substr(line.find(" pos=") + 1));
    EXPECT_EQ(words, (std::vector<std::string>{"pos=0 len=2", "pos=3 len=2"})) << run.out;
  }
}

// Tags are markup with --xml, text with --no-xml, and markup by default when
// the text starts with one.
TEST_F(KvspeakTest, XmlChoiceDecidesWhetherTagsAreMarkup) {
  struct Case {
    const char* arguments;
    bool bookmark;
  };
  const Case cases[] = {
      {"--xml 'one <bookmark mark=\"7x\"/> two'", true},
      {"--no-xml '<bookmark mark=\"7x\"/> one'", false},
      {"'<bookmark mark=\"7x\"/> one'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome run = kvspeak(std::string("--events ") + c.arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find(" name=7x\n") != std::string::npos, c.bookmark) << run.out;
  }
}

TEST_F(KvspeakTest, RefusesBadRequestsWithoutLeavingAFile) {
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"--voice 'Nobody Here' hello", 1, "no voice named \"Nobody Here\""},
      {"--rate 11 hello", 2, "the rate must be a number from -10 to 10: 11"},
      {"--rate fast hello", 2, "the rate must be"},
      {"--volume 101 hello", 2, "the volume must be a number from 0 to 100: 101"},
      {"--format 40 hello", 2, "the format must be a stream format number from 4 to 39: 40"},
      {"--format 3 hello", 2, "the format must be"},
      {"-f '" + file("missing.txt").string() + "'", 1, "cannot open"},
      {"--bogus hello", 2, "unknown option --bogus"},
      {"", 2, "nothing to speak"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const fs::path dir = file("case" + std::to_string(index++));
    fs::create_directories(dir);
    const Outcome run = kvspeak("-o '" + (dir / "out.wav").string() + "' " + c.arguments);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

TEST_F(KvspeakTest, HelpPrintsUsage) {
  const Outcome run = kvspeak("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: kvspeak", 0), 0u) << run.out;
}

}  // namespace
