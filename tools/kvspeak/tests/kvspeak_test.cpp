// The kvspeak command on the test's machine root with the test engine's
// voice: the voice list, events and WAV output, text files in each
// encoding, and the messages and exit status of bad requests.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/com/guid.h"
#include "platform/sapi/testengine/test_engine.h"
#include "platform/sapi/token.h"
#include "platform/sapi/wav_file.h"
#include "platform/testing/child_process.h"
#include "platform/win32/file_read.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// The bytes of a regular file; empty when it cannot be read.
std::string slurp(const fs::path& path) {
  std::string bytes;
  if (kv::win32::readWholeFile(path, bytes, std::size_t{1} << 30)) return {};
  return bytes;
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

  // Runs kvspeak with shell-quoted arguments; standard output and error
  // apart. `before` and `after` are shell text around the command (the
  // status is kvspeak's all the same).
  Outcome kvspeak(const std::string& arguments, const std::string& before = "", const std::string& after = "") const {
    const fs::path errFile = file("kvspeak-stderr.txt");
    const std::string command = before + "'" + kvtest::binDir() + "/kvspeak' " + arguments + " 2>'" + errFile.string() +
                                "'; status=$?" + after + "; exit $status";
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
  const Outcome run = kvspeak("--voice 'KV Test Voice' --events --format 22 -o '" + out.string() + "' one two three");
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
      {"utf16.txt", std::string("\xFF\xFE"
                                "a\0b\0 \0\x9E\x8A\xF3\x97",
                                12)},  // "ab 語音"
      {"utf8.txt",
       "\xEF\xBB\xBF"
       "ab \xE8\xAA\x9E\xE9\x9F\xB3"},      // "ab 語音"
      {"big5.txt", "ab \xA4\xA4\xA4\xE5"},  // "ab 中文"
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
      {"-f '" + file("missing.txt").string() + "'", 1, "cannot read"},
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

// A text file that is not a regular file, or longer than the suite's texts,
// is refused with the reason (no abort, nothing read: /dev/zero never ends
// and a FIFO would wait for a writer).
TEST_F(KvspeakTest, RefusesTextFilesItCannotReadWithTheReason) {
  const fs::path inputs = file("inputs");
  fs::create_directories(inputs / "folder.txt");
  fs::create_symlink("/dev/zero", inputs / "zero-link");
  ASSERT_EQ(::mkfifo((inputs / "fifo").c_str(), 0600), 0);
  writeFile("inputs/long.txt", std::string(1048501, 'a'));
  writeFile("inputs/huge.txt", "x");
  fs::resize_file(inputs / "huge.txt", 64 << 20);
  struct Case {
    fs::path path;
    const char* reason;
  };
  const Case cases[] = {
      {inputs / "folder.txt", "is a folder"},
      {"/dev/zero", "is not a regular file"},
      {inputs / "zero-link", "is not a regular file"},
      {inputs / "fifo", "is not a regular file"},
      {inputs / "long.txt", "holds more than 1048500 characters"},
      {inputs / "huge.txt", "is larger than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.string());
    const fs::path dir = file("out-" + c.path.filename().string());
    fs::create_directories(dir);
    const Outcome run = kvspeak("-o '" + (dir / "out.wav").string() + "' -f '" + c.path.string() + "'");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err.rfind("kvspeak: cannot read " + c.path.string() + ": " + c.reason, 0), 0u) << run.err;
    EXPECT_TRUE(fs::is_empty(dir));
  }
}

// A run that fails once the output is open (the engine cannot load its
// voice, the file cannot grow, the device is full) leaves no file, no
// temporary file, and an older file untouched.
TEST_F(KvspeakTest, FailedRunLeavesNoFileAndAnOlderOneUntouched) {
  kv::sapi::VoiceTokenInfo broken;
  broken.name = u"KV Broken Voice";
  broken.description = broken.name;
  broken.clsid = kv::com::guidToString(CLSID_KVTestEngine);  // no VoiceData: the engine refuses the token
  broken.attributes = {{u"Name", broken.name}, {u"Language", u"409"}};
  ASSERT_EQ(kv::sapi::registerVoiceToken(broken), S_OK);
  std::string manyWords = "--voice 'KV Test Voice'";
  for (int i = 0; i < 40; ++i) manyWords += " word" + std::to_string(i);

  struct Case {
    const char* name;
    std::string shell;  // run before kvspeak, in the same shell
    std::string arguments;
    const char* message;
  };
  const Case cases[] = {
      {"engine failure", "", "--voice 'KV Broken Voice' hello", "speaking failed"},
      // Writes past 512 bytes fail with EFBIG (the signal is ignored).
      {"file cannot grow", "trap '' XFSZ; ulimit -f 1;", manyWords, "File too large"},
  };
  for (const Case& c : cases) {
    for (bool older : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (older ? ", older file" : ""));
      const fs::path dir = file(std::string("fail-") + (older ? "older-" : "") + std::to_string(&c - cases));
      fs::create_directories(dir);
      const std::string old = "an older file, not a WAV";
      if (older) std::ofstream(dir / "out.wav", std::ios::binary) << old;
      const Outcome run = kvspeak("-o '" + (dir / "out.wav").string() + "' " + c.arguments, c.shell);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      std::vector<std::string> left;
      for (const auto& entry : fs::directory_iterator(dir)) left.push_back(entry.path().filename().string());
      EXPECT_EQ(left, older ? std::vector<std::string>{"out.wav"} : std::vector<std::string>{});
      if (older) {
        EXPECT_EQ(slurp(dir / "out.wav"), old);
      }
    }
  }

  // A full device: the write fails, the device stays what it is.
  const Outcome full = kvspeak("-o /dev/full " + manyWords);
  EXPECT_EQ(full.status, 1) << full.err;
  EXPECT_NE(full.err.find("No space left on device"), std::string::npos) << full.err;
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(kv::sapi::unregisterVoiceToken(broken.name), S_OK);
}

// Devices and FIFOs are written in place, never replaced by a file (run as
// root, renaming a file over /dev/null would replace the device itself); a
// FIFO's reader gets the WAV header, with the largest sizes as the length
// is not known, and the samples.
TEST_F(KvspeakTest, WritesIntoDevicesAndFifosInPlace) {
  const Outcome null = kvspeak("-o /dev/null hello world");
  EXPECT_EQ(null.status, 0) << null.err;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const fs::path fifo = file("speech.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path got = file("got.wav");
  const Outcome run = kvspeak("-o '" + fifo.string() + "' hello world",
                              "cat '" + fifo.string() + "' >'" + got.string() + "' & ", " ; wait");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(fs::is_fifo(fifo));
  const std::string wav = slurp(got);
  ASSERT_GT(wav.size(), 46u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(4, 4), std::string("\xFF\xFF\xFF\xFF", 4));
  EXPECT_EQ(wav.substr(38, 4), "data");
  EXPECT_EQ(wav.substr(42, 4), std::string("\xD9\xFF\xFF\xFF", 4));  // 2^32 - 1 less the 38 header bytes after RIFF
}

// Temporary files of writers that died are removed by the next writer of
// the same name; those of live processes are left alone.
TEST_F(KvspeakTest, RemovesTemporaryFilesOfDeadWriters) {
  const fs::path dir = file("stale");
  fs::create_directories(dir);
  const pid_t dead = ::fork();
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  ::waitpid(dead, nullptr, 0);
  const std::string stale = ".out.wav.kvtmp-" + std::to_string(dead) + "-0";
  const std::string live = ".out.wav.kvtmp-" + std::to_string(::getpid()) + "-0";
  std::ofstream(dir / stale) << "left by a killed kvspeak";
  std::ofstream(dir / live) << "being written";
  const Outcome run = kvspeak("-o '" + (dir / "out.wav").string() + "' hello");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(dir / stale));
  EXPECT_TRUE(fs::exists(dir / live));
  EXPECT_TRUE(fs::exists(dir / "out.wav"));
}

TEST_F(KvspeakTest, HelpPrintsUsage) {
  const Outcome run = kvspeak("--help");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind("usage: kvspeak", 0), 0u) << run.out;
}

}  // namespace
