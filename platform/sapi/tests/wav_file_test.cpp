#include "platform/sapi/wav_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

#include "platform/testing/child_process.h"

namespace kv::sapi {
namespace {

// A fresh folder for each test, also when several run in one process.
std::filesystem::path tempDir() {
  auto d = std::filesystem::path(kvtest::machineRoot()) /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::filesystem::create_directories(d);
  return d;
}

std::vector<BYTE> fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WavFile, WritesTheFortySixByteHeader) {
  auto path = tempDir() / "out.wav";
  WAVEFORMATEX f;
  ASSERT_TRUE(waveFormatOf(SPSF_22kHz16BitMono, f));
  WavFileWriter w;
  ASSERT_TRUE(w.open(path, f));
  std::vector<BYTE> samples(1000, 0x11);
  ASSERT_TRUE(w.write(samples.data(), samples.size()));
  ASSERT_TRUE(w.write(samples.data(), 10));
  ASSERT_TRUE(w.commit());

  auto bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), 46u + 1010u);
  const BYTE expected[46] = {'R', 'I', 'F', 'F', 0x18, 0x04, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                             18, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0,
                             0, 0, 'd', 'a', 't', 'a', 0xF2, 0x03, 0, 0};
  EXPECT_TRUE(std::equal(expected, expected + 46, bytes.begin()));

  WavData back;
  ASSERT_TRUE(readWavFile(path, back));
  EXPECT_EQ(back.format.nSamplesPerSec, 22050u);
  EXPECT_EQ(back.samples.size(), 1010u);
  // Only the target is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempDir()), {}), 1);
}

// The written file is a normal file of the user (0666 less the umask), not
// private like a temporary file: users open it in other programs.
TEST(WavFile, WrittenFileHasTheUsersDefaultPermissions) {
  const mode_t old = umask(022);
  auto path = tempDir() / "shared.wav";
  WAVEFORMATEX f;
  ASSERT_TRUE(waveFormatOf(SPSF_16kHz16BitMono, f));
  WavFileWriter w;
  ASSERT_TRUE(w.open(path, f));
  ASSERT_TRUE(w.commit());
  umask(old);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(WavFile, AnAbandonedWriteLeavesTheOldFile) {
  auto path = tempDir() / "keep.wav";
  std::ofstream(path) << "old";
  {
    WavFileWriter w;
    WAVEFORMATEX f;
    ASSERT_TRUE(w.open(path, f));
    BYTE b[4] = {};
    w.write(b, 4);
  }  // destroyed without commit
  EXPECT_EQ(fileBytes(path), (std::vector<BYTE>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempDir()), {}), 1);
}

TEST(WavFile, OpenFailsInAMissingFolder) {
  WavFileWriter w;
  WAVEFORMATEX f;
  EXPECT_FALSE(w.open(tempDir() / "no/such/dir/x.wav", f));
  EXPECT_FALSE(w.error().empty());
}

TEST(WavFile, ReaderRefusesMalformedFiles) {
  WAVEFORMATEX f;
  auto good = wavHeader(f, 4);
  good.insert(good.end(), {1, 2, 3, 4});
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    bool ok;
  };
  auto truncated = good;
  truncated.resize(44);
  auto dataTooLong = good;
  dataTooLong[42] = 0xFF;
  auto notPcm = good;
  notPcm[20] = 3;
  auto noRiff = good;
  noRiff[0] = 'X';
  // The common 44-byte form: a 16-byte fmt chunk.
  std::vector<BYTE> classic = {'R', 'I', 'F', 'F', 40, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                               16, 0, 0, 0, 1, 0, 1, 0, 0x80, 0x3E, 0, 0, 0, 0x7D, 0, 0, 2, 0, 16, 0,
                               'd', 'a', 't', 'a', 4, 0, 0, 0, 9, 9, 9, 9};
  const Case cases[] = {{"46-byte form", good, true},   {"44-byte form", classic, true},
                        {"truncated", truncated, false}, {"data beyond the end", dataTooLong, false},
                        {"not PCM", notPcm, false},       {"not RIFF", noRiff, false}};
  for (const auto& c : cases) {
    auto path = tempDir() / "case.wav";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                static_cast<std::streamsize>(c.bytes.size()));
    WavData d;
    std::string why;
    EXPECT_EQ(readWavFile(path, d, &why), c.ok) << c.name << ": " << why;
    if (c.ok) {
      EXPECT_EQ(d.samples.size(), 4u) << c.name;
    }
  }
}

}  // namespace
}  // namespace kv::sapi
