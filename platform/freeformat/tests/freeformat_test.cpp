// The MP3 encoder component: its option strings, and the whole road as the
// wrapper and the reading application take it (registered with kvregsvr,
// created by ProgID, WaveToMp3 by name) with mpg123 reading the result.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/freeformat/mp3_encoder.h"
#include "platform/sapi/wav_file.h"
#include "platform/testing/child_process.h"

namespace {

namespace fs = std::filesystem;
using kv::freeformat::Mp3Options;

struct OptionCase {
  const char16_t *rate, *bitRate, *level, *mode;
  bool ok;
  int sampleRate = 0, kbps = 0, quality = 0;
  char channelMode = 0;
};

TEST(Mp3Options, TheFourOptionStrings) {
  const OptionCase cases[] = {
      {u"if44.1", u"iBw32", u"iLevel5", u"iOM_M", true, 44100, 32, 5, 'M'},
      {u"if22.05", u"iBw64", u"iLevel0", u"iOM_J", true, 22050, 64, 0, 'J'},
      {u"if8", u"iBw8", u"iLevel9", u"iOM_S", true, 8000, 8, 9, 'S'},
      {u"if44", u"iBw32", u"iLevel5", u"iOM_M", false},     // not an MP3 rate
      {u"44.1", u"iBw32", u"iLevel5", u"iOM_M", false},     // no prefix
      {u"if44.1", u"iBw0", u"iLevel5", u"iOM_M", false},    // no bit rate
      {u"if44.1", u"iBw32k", u"iLevel5", u"iOM_M", false},  // not a number
      {u"if44.1", u"iBw32", u"iLevel10", u"iOM_M", false},  // beyond 9
      {u"if44.1", u"iBw32", u"iLevel5", u"iOM_X", false},
      {u"if44.1", u"iBw32", u"iLevel5", u"iOM_", false},
      {u"", u"", u"", u"", false},
  };
  for (const OptionCase& c : cases) {
    Mp3Options options;
    std::string why;
    const bool ok = kv::freeformat::parseMp3Options(c.rate, c.bitRate, c.level, c.mode, options, &why);
    SCOPED_TRACE(std::string(c.rate, c.rate + std::char_traits<char16_t>::length(c.rate)));
    ASSERT_EQ(ok, c.ok) << why;
    if (!ok) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(options.sampleRate, c.sampleRate);
    EXPECT_EQ(options.kbps, c.kbps);
    EXPECT_EQ(options.quality, c.quality);
    EXPECT_EQ(options.mode, c.channelMode);
  }
}

struct Outcome {
  int status = -1;
  std::string out;
};

std::string quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs a command; its standard error is kept only when asked for (mpg123
// prints what it finds there).
Outcome run(const std::string& command, bool withErrors = false) {
  Outcome o;
  FILE* pipe = ::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  if (!pipe) return o;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) o.out.append(buf, n);
  const int raw = ::pclose(pipe);
  o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return o;
}

// A sine tone of `seconds` in the given PCM format.
void writeTone(const fs::path& path, DWORD rate, WORD bits, WORD channels, double seconds) {
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = channels;
  format.nSamplesPerSec = rate;
  format.wBitsPerSample = bits;
  format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
  format.nAvgBytesPerSec = rate * format.nBlockAlign;
  kv::sapi::WavFileWriter writer;
  ASSERT_TRUE(writer.open(path, format)) << writer.error();
  const auto frames = static_cast<std::size_t>(rate * seconds);
  std::vector<BYTE> bytes;
  for (std::size_t f = 0; f < frames; ++f) {
    const double v = 0.5 * std::sin(2 * M_PI * 440.0 * static_cast<double>(f) / rate);
    for (WORD c = 0; c < channels; ++c) {
      if (bits == 8) {
        bytes.push_back(static_cast<BYTE>(128 + v * 127));
      } else {
        const auto s = static_cast<int16_t>(v * 32767);
        bytes.push_back(static_cast<BYTE>(s & 0xFF));
        bytes.push_back(static_cast<BYTE>((s >> 8) & 0xFF));
      }
    }
  }
  ASSERT_TRUE(writer.write(bytes.data(), bytes.size()));
  ASSERT_TRUE(writer.commit()) << writer.error();
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class FreeFormatServer : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(kvtest::machineRoot()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir_);
    const Outcome reg = run(quote(kvtest::binDir() + "/kvregsvr") + " " + quote(kvtest::binDir() + "/FreeFormat.so"));
    ASSERT_EQ(reg.status, 0) << reg.out;
  }
  Outcome waveToMp3(const fs::path& wav, const fs::path& mp3) {
    return run(quote(kvtest::binDir() + "/kvcall") + " FreeFormat.iFreeFormat.1 WaveToMp3 " + quote(wav.string()) +
               " " + quote(mp3.string()) + " if44.1 iBw32 iLevel5 iOM_M");
  }
  fs::path dir_;
};

// The speech formats the wrapper renders (16 kHz 16-bit mono, 8 kHz 8-bit
// mono, 22 kHz 16-bit stereo) all give the one MP3 format every caller asks
// for, as long as the WAV (allowing the encoder's padding).
TEST_F(FreeFormatServer, SpeechFormatsBecomeMono32kAt44kOfTheSameLength) {
  struct Case {
    DWORD rate;
    WORD bits, channels;
  } const cases[] = {{16000, 16, 1}, {8000, 8, 1}, {22050, 16, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz " + std::to_string(c.bits) + " bit");
    const fs::path wav = dir_ / "in.wav", mp3 = dir_ / "out.mp3", decoded = dir_ / "decoded.wav";
    writeTone(wav, c.rate, c.bits, c.channels, 1.5);
    const Outcome call = waveToMp3(wav, mp3);
    ASSERT_EQ(call.status, 0) << call.out;
    EXPECT_EQ(call.out, "i_SUCCESS\n");

    const Outcome probe = run("mpg123 -t " + quote(mp3.string()), true);
    EXPECT_NE(probe.out.find("MPEG 1.0 L III cbr32 44100 mono"), std::string::npos) << probe.out;
    ASSERT_EQ(run("mpg123 -q -w " + quote(decoded.string()) + " " + quote(mp3.string())).status, 0);
    kv::sapi::WavData back;
    ASSERT_TRUE(kv::sapi::readWavFile(decoded, back));
    const double seconds = static_cast<double>(back.samples.size()) / back.format.nBlockAlign / 44100.0;
    EXPECT_GE(seconds, 1.5);
    EXPECT_LE(seconds, 1.6);
  }
}

// Every failure is an error answer (the call itself succeeds: the answer is
// the result), and the target stays as it was.
TEST_F(FreeFormatServer, FailuresAnswerAnErrorAndLeaveTheTarget) {
  const fs::path mp3 = dir_ / "kept.mp3";
  {
    std::ofstream(mp3, std::ios::binary) << "older file";
  }
  const fs::path notWav = dir_ / "text.wav";
  {
    std::ofstream(notWav, std::ios::binary) << "this is not a WAV file at all, only text";
  }
  for (const fs::path& wav : {dir_ / "missing.wav", notWav, dir_}) {
    SCOPED_TRACE(wav.string());
    const Outcome call = waveToMp3(wav, mp3);
    EXPECT_EQ(call.status, 0) << call.out;
    EXPECT_EQ(call.out.rfind("i_ERROR", 0), 0u) << call.out;
    EXPECT_EQ(readBytes(mp3), "older file");
  }
  // Nothing else is left in the folder (no temporary file).
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir_)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"kept.mp3", "text.wav"}));
}

}  // namespace
