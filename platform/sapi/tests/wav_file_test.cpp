#include "platform/sapi/wav_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <thread>

#include "platform/testing/child_process.h"

namespace kv::sapi {
namespace {

// A fresh folder for each test, also when several run in one process.
std::filesystem::path tempDir() {
  auto d =
      std::filesystem::path(kvtest::machineRoot()) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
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
  const BYTE expected[46] = {'R', 'I', 'F', 'F', 0x18, 0x04, 0,   0,   'W',  'A',  'V',  'E',  'f',  'm',  't', ' ',
                             18,  0,   0,   0,   1,    0,    1,   0,   0x22, 0x56, 0,    0,    0x44, 0xAC, 0,   0,
                             2,   0,   16,  0,   0,    0,    'd', 'a', 't',  'a',  0xF2, 0x03, 0,    0};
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

// A FIFO or a device is written where it is, never replaced by a regular
// file; its header cannot be patched at the end, so it carries the sizes of
// a stream of unknown length.
TEST(WavFile, DeviceOrFifoIsWrittenInPlace) {
  const auto fifo = tempDir() / "pipe.wav";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<BYTE> received;
  std::thread reader([&] { received = fileBytes(fifo); });
  WAVEFORMATEX f;
  ASSERT_TRUE(waveFormatOf(SPSF_16kHz16BitMono, f));
  {
    WavFileWriter w;
    ASSERT_TRUE(w.open(fifo, f)) << w.error();
    EXPECT_TRUE(w.direct());
    const BYTE samples[4] = {1, 2, 3, 4};
    ASSERT_TRUE(w.write(samples, 4));
    ASSERT_TRUE(w.commit()) << w.error();
  }
  reader.join();
  ASSERT_EQ(received.size(), kWavHeaderSize + 4);
  auto expected = wavHeader(f, 0xFFFFFFFF - 38);
  expected[4] = expected[5] = expected[6] = expected[7] = 0xFF;
  expected.insert(expected.end(), {1, 2, 3, 4});
  EXPECT_EQ(received, expected);
  struct stat st {};
  ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  WavFileWriter null;
  ASSERT_TRUE(null.open("/dev/null", f));
  EXPECT_TRUE(null.direct());
  ASSERT_TRUE(null.commit());
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));

  WavFileWriter folder;
  EXPECT_FALSE(folder.open(tempDir(), f));
  EXPECT_NE(folder.error().find("is a folder"), std::string::npos) << folder.error();
}

// A write that fails (here: beyond the file size limit) removes the
// temporary file at once; the stream stays bound until it is closed, and the
// close fails. The old file is kept.
KV_TEST_CHILD(wavWriteBeyondLimit) {
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{100000, 100000};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
  WAVEFORMATEX f;
  waveFormatOf(SPSF_16kHz16BitMono, f);
  WavFileWriter w;
  if (!w.open(args.at(0), f)) return 4;
  const std::vector<BYTE> block(70000, 7);
  if (!w.write(block.data(), block.size())) return 5;  // buffered or within the limit
  bool failed = false;
  for (int i = 0; i < 4 && !failed; ++i) failed = !w.write(block.data(), block.size());
  if (!failed) return 6;
  const auto folder = std::filesystem::path(args.at(0)).parent_path();
  if (std::distance(std::filesystem::directory_iterator(folder), {}) != 1) return 7;
  if (!w.isOpen() || w.commit()) return 8;
  return 0;
}

TEST(WavFile, FailedWriteRemovesTheTemporaryFileAtOnce) {
  auto path = tempDir() / "keep.wav";
  std::ofstream(path) << "old";
  EXPECT_EQ(kvtest::runChild("wavWriteBeyondLimit", {path.string()}), 0);
  EXPECT_EQ(fileBytes(path), (std::vector<BYTE>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tempDir()), {}), 1);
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
  std::vector<BYTE> classic = {'R', 'I', 'F', 'F', 40,  0,   0,   0,   'W',  'A',  'V', 'E', 'f', 'm',  't', ' ',
                               16,  0,   0,   0,   1,   0,   1,   0,   0x80, 0x3E, 0,   0,   0,   0x7D, 0,   0,
                               2,   0,   16,  0,   'd', 'a', 't', 'a', 4,    0,    0,   0,   9,   9,    9,   9};
  const Case cases[] = {{"46-byte form", good, true},
                        {"44-byte form", classic, true},
                        {"truncated", truncated, false},
                        {"data beyond the end", dataTooLong, false},
                        {"not PCM", notPcm, false},
                        {"not RIFF", noRiff, false},
                        {"empty", {}, false}};
  for (const auto& c : cases) {
    auto path = tempDir() / "case.wav";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    WavData d;
    std::string why;
    EXPECT_EQ(readWavFile(path, d, &why), c.ok) << c.name << ": " << why;
    std::filesystem::remove(path);
    if (c.ok) {
      EXPECT_EQ(d.samples.size(), 4u) << c.name;
    }
  }
  // Only a regular file is read.
  WavData d;
  std::string why;
  EXPECT_FALSE(readWavFile("/dev/zero", d, &why));
  EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
  EXPECT_FALSE(readWavFile(tempDir(), d, &why));
  EXPECT_NE(why.find("is a folder"), std::string::npos) << why;
}

}  // namespace
}  // namespace kv::sapi
