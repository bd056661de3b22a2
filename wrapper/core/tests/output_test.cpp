// The output files of the engine core: joining WAV parts, the MP3 road
// through the encoder component and the VOX road through Tonelink, with the
// test engine's predictable tones.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/byte_io.h"
#include "platform/sapi/wav_file.h"
#include "platform/win32/paths.h"
#include "platform/win32/special_folders.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/tests/core_test_support.h"
#include "wrapper/core/wav_join.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

fs::path host(const std::u16string& path) { return kv::win32::hostPath(path); }

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Outcome {
  int status = -1;
  std::string out;
};

Outcome run(const std::string& command) {
  Outcome o;
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return o;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) o.out.append(buf, n);
  o.status = ::pclose(pipe);
  return o;
}

std::string quote(const fs::path& path) { return "'" + path.string() + "'"; }

WAVEFORMATEX pcm(DWORD rate, WORD bits) {
  WAVEFORMATEX f;
  f.nSamplesPerSec = rate;
  f.wBitsPerSample = bits;
  f.nBlockAlign = bits / 8;
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  return f;
}

// A WAV file of `frames` 16-bit samples of value `value`: the voices' 46-byte
// form, or the common 44-byte form with a 16-byte format chunk.
void writePart(const fs::path& path, DWORD rate, size_t frames, int16_t value, bool common = false,
               WORD formatTag = WAVE_FORMAT_PCM) {
  std::string samples;
  for (size_t i = 0; i < frames; ++i) {
    samples += static_cast<char>(value & 0xFF);
    samples += static_cast<char>((value >> 8) & 0xFF);
  }
  WAVEFORMATEX f = pcm(rate, 16);
  f.wFormatTag = formatTag;
  std::vector<BYTE> header = kv::sapi::wavHeader(f, static_cast<DWORD>(samples.size()));
  if (common) {
    // RIFF size, fmt size 16, no cbSize.
    header.erase(header.begin() + 36, header.begin() + 38);
    kv::storeLe32(header.data() + 4, static_cast<std::uint32_t>(36 + samples.size()));
    kv::storeLe32(header.data() + 16, 16);
  }
  writeBytes(path, std::string(header.begin(), header.end()) + samples);
}

// The RIFF and data sizes of a WAV file match its length.
void expectSizesMatch(const fs::path& path) {
  const std::string bytes = readBytes(path);
  ASSERT_GE(bytes.size(), 46u);
  const auto* p = reinterpret_cast<const BYTE*>(bytes.data());
  EXPECT_EQ(kv::loadLe32(p + 4), bytes.size() - 8);
  EXPECT_EQ(bytes.substr(38, 4), "data");
  EXPECT_EQ(kv::loadLe32(p + 42), bytes.size() - 46);
}

class JoinTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(host(u"C:\\out")); }
  const std::u16string file = u"C:\\out\\joined.wav";
  std::u16string part(int n) const { return WavPartPath(file, n); }
};

// Each part is read by its own header; a part at another rate is converted
// to the first part's format.
TEST_F(JoinTest, PartsOfAnyLayoutAndRate) {
  writePart(host(part(1)), 16000, 1600, 1000);
  writePart(host(part(2)), 16000, 800, 2000, true);
  writePart(host(part(3)), 8000, 400, 3000);
  ASSERT_TRUE(JoinWavParts(file, {part(1), part(2), part(3)}));
  expectSizesMatch(host(file));
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(host(file), wav));
  EXPECT_EQ(wav.format.nSamplesPerSec, 16000u);
  const size_t frames = wav.samples.size() / 2;
  // The resampler may keep a few milliseconds of the converted part.
  EXPECT_NEAR(static_cast<double>(frames), 1600 + 800 + 800, 64);
  auto sample = [&](size_t i) { return static_cast<int16_t>(kv::loadLe16(wav.samples.data() + 2 * i)); };
  EXPECT_EQ(sample(0), 1000);
  EXPECT_EQ(sample(1600), 2000);
  EXPECT_EQ(sample(2399), 2000);
  EXPECT_NEAR(sample(2800), 3000, 30);
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(fs::exists(host(part(n))));
}

// A part that is no PCM WAV file cannot be joined: the join fails, an older
// file stays as it was, and the parts are gone.
TEST_F(JoinTest, APartThatCannotBeJoined) {
  writeBytes(host(file), "older");
  writePart(host(part(1)), 16000, 100, 1);
  writePart(host(part(2)), 16000, 100, 1, false, 2);  // ADPCM
  EXPECT_FALSE(JoinWavParts(file, {part(1), part(2)}));
  EXPECT_EQ(readBytes(host(file)), "older");
  EXPECT_FALSE(fs::exists(host(part(1))));
  EXPECT_FALSE(fs::exists(host(part(2))));
  // Nothing rendered: nothing is left under the name.
  EXPECT_TRUE(JoinWavParts(file, {}));
  EXPECT_FALSE(fs::exists(host(file)));
}

class OutputTest : public CoreFixture {
 protected:
  void useBothVoices() {
    engine().SetVoiceType('e');
    engine().SetUseSAPI(1);
  }
  // The samples of a text rendered alone.
  std::vector<BYTE> render(const std::u16string& text) {
    const std::u16string path = file("alone.wav");
    EXPECT_EQ(engine().SpeakToWav(text, path, 1), ttscode::kOk);
    kv::sapi::WavData wav;
    EXPECT_TRUE(kv::sapi::readWavFile(host(path), wav));
    fs::remove(host(path));
    return wav.samples;
  }
  fs::path tempFolder() {
    WCHAR folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    return host(folder);
  }
  // The files of the user's temporary folder.
  std::vector<std::string> tempFiles() {
    std::vector<std::string> names;
    if (fs::exists(tempFolder()))
      for (const auto& entry : fs::directory_iterator(tempFolder())) names.push_back(entry.path().filename().string());
    return names;
  }
  void registerEncoder(bool on = true) {
    const Outcome reg =
        run(quote(kvtest::binDir() + "/kvregsvr") + (on ? " " : " /u ") + quote(kvtest::binDir() + "/FreeFormat.so"));
    ASSERT_EQ(reg.status, 0) << reg.out;
  }
};

// Three segments give one WAV whose sizes match the file and whose audio is
// the three segments in order; no part is left, and a part file left from
// an earlier render is neither joined nor touched.
TEST_F(OutputTest, ThreeSegmentsJoinedInOrder) {
  useBothVoices();
  const std::u16string path = file("three.wav");
  writeBytes(host(WavPartPath(path, 2)), "stale part of an earlier render");
  writeBytes(host(WavPartPath(path, 4)), "stale part of an earlier render");
  client();
  ASSERT_EQ(engine().SpeakToWav(u"中文 abc 英文", path, 0), ttscode::kOk);
  ASSERT_TRUE(pumpUntil([&] { return client().count(ttsnotice::kWavStatus) == 1; }));
  engine().WaitUntilDone();
  expectSizesMatch(host(path));
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(host(path), wav));
  std::vector<BYTE> expected;
  for (const char16_t* segment : {u"中文", u" abc ", u"英文"}) {
    const std::vector<BYTE> alone = render(segment);
    ASSERT_FALSE(alone.empty());
    expected.insert(expected.end(), alone.begin(), alone.end());
  }
  EXPECT_TRUE(wav.samples == expected) << wav.samples.size() << " bytes, expected " << expected.size();
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(fs::exists(host(WavPartPath(path, n)))) << n;
  EXPECT_EQ(readBytes(host(WavPartPath(path, 4))), "stale part of an earlier render");
}

TEST_F(OutputTest, Mp3) {
  registerEncoder();
  const std::u16string target = file("speech.mp3");
  const std::u16string text = u"one two three four five six seven eight nine ten";
  const std::vector<BYTE> samples = render(text);
  const double seconds = static_cast<double>(samples.size()) / 2 / 16000;
  ASSERT_GT(seconds, 1.0);
  const auto before = tempFiles();
  ASSERT_EQ(engine().SpeakToCompressed(CTtsEngine::kMp3, text, target, 0), ttscode::kOk);
  EXPECT_EQ(tempFiles(), before);
  const Outcome probe = run("mpg123 -t " + quote(host(target)));
  EXPECT_NE(probe.out.find("MPEG 1.0 L III cbr32 44100 mono"), std::string::npos) << probe.out;
  const fs::path decoded = host(file("decoded.wav"));
  ASSERT_EQ(run("mpg123 -q -w " + quote(decoded) + " " + quote(host(target))).status, 0);
  kv::sapi::WavData back;
  ASSERT_TRUE(kv::sapi::readWavFile(decoded, back));
  const double mp3Seconds = static_cast<double>(back.samples.size()) / back.format.nBlockAlign / 44100.0;
  EXPECT_GE(mp3Seconds, seconds);
  EXPECT_LE(mp3Seconds, seconds + 0.1);  // the encoder's padding
}

// Without the encoder: a negative code, no temporary file, the old target
// as it was.
TEST_F(OutputTest, Mp3WithoutTheEncoder) {
  registerEncoder(false);
  const std::u16string target = file("kept.mp3");
  writeBytes(host(target), "older file");
  engine();
  const auto before = tempFiles();
  EXPECT_LT(engine().SpeakToCompressed(CTtsEngine::kMp3, u"one two", target, 0), 0);
  EXPECT_EQ(tempFiles(), before);
  EXPECT_EQ(readBytes(host(target)), "older file");
  // A folder can never become the file: refused before anything is made.
  EXPECT_EQ(engine().SpeakToCompressed(CTtsEngine::kMp3, u"one two", u"C:\\ProgramData", 0),
            ttscode::kCreateFileFailed);
  // A text file that cannot be read.
  EXPECT_EQ(engine().SpeakToCompressed(CTtsEngine::kMp3, u"C:\\missing.txt", target, 1), ttscode::kFileNotFound);
  EXPECT_EQ(tempFiles(), before);
}

TEST_F(OutputTest, Vox) {
  engine().SetOutputFormat(SPSF_8kHz8BitMono);
  const std::u16string text = u"one two three four five";
  const size_t samples = render(text).size();  // 8-bit: a byte a sample
  const std::u16string target = file("speech.vox");
  const auto before = tempFiles();
  ASSERT_EQ(engine().SpeakToCompressed(CTtsEngine::kVox, text, target, 0), ttscode::kOk);
  EXPECT_EQ(tempFiles(), before);
  const auto voxBytes = fs::file_size(host(target));
  EXPECT_NEAR(static_cast<double>(voxBytes), samples / 2.0, 2.0);
  const fs::path decoded = host(file("vox.wav"));
  const Outcome sox = run("sox -t vox -r 8000 " + quote(host(target)) + " " + quote(decoded));
  ASSERT_EQ(sox.status, 0) << sox.out;
  kv::sapi::WavData back;
  ASSERT_TRUE(kv::sapi::readWavFile(decoded, back));
  EXPECT_EQ(back.samples.size() / back.format.nBlockAlign, 2 * voxBytes);

  // Another output format: -51 and no file.
  engine().SetOutputFormat(18);
  fs::remove(host(target));
  EXPECT_EQ(engine().SpeakToCompressed(CTtsEngine::kVox, text, target, 0), ttscode::kVoxNeeds8kHz8Bit);
  EXPECT_FALSE(fs::exists(host(target)));
}

}  // namespace
}  // namespace coretest
