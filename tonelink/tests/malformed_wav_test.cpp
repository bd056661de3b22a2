// TKXWavToVox on input it must refuse: each fault gets its message through
// the diagnostics channel, a result of 0, and no output file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tonelink/tests/wav_fixture.h"
#include "tonelink/tonelink.h"

namespace tonelink {
namespace {

using namespace tonelink::testing;

// Takes the bytes by value and cuts the copy to `size`, which models a file that ends early.
std::vector<std::uint8_t> truncated(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Overwrites bytes from `at` with the characters of `text`, not its terminating NUL. The text must
// fit inside the vector. For example, "\x0e" at 16 sets the low byte of the format chunk length to
// 14.
std::vector<std::uint8_t> patched(std::vector<std::uint8_t> bytes, std::size_t at, const char* text) {
  for (std::size_t i = 0; text[i]; ++i) bytes[at + i] = static_cast<std::uint8_t>(text[i]);
  return bytes;
}

struct Case {
  const char* name;
  std::vector<std::uint8_t> file;
  const char* message;  // %s: the input path
};

// Each case starts from a valid 16-bit file with 100 silent samples (200 data bytes) and breaks
// one thing.
std::vector<Case> cases() {
  const auto data = pcm16(std::vector<int>(100, 0));
  const auto good = wavBytes({.data = data});
  // The fixed fields end at byte 36; "data" and its size follow.
  std::vector<std::uint8_t> noDataChunk = truncated(good, 36);
  for (int i = 0; i < 50; ++i) noDataChunk.push_back('x');
  // Three of the messages have no %s, so expand leaves them unchanged. A data size of 201 is one
  // byte more than the 200 present, and 0xFFFFFFFF must be refused by a comparison with the file
  // length rather than an overflowing sum.
  return {
      {"empty file", {}, "Invalid input file format for %s.\n"},
      {"truncated in the format chunk", truncated(good, 30), "Invalid input file format for %s.\n"},
      {"truncated in the data size", truncated(good, 42), "Invalid input file format for %s.\n"},
      {"not RIFF", patched(good, 0, "RIFX"), "%s is not a RIFF file.\n"},
      {"not WAVEfmt", patched(good, 8, "WAVELIST"), "Not a RIFF file!\n"},
      {"short format chunk", patched(good, 16, "\x0e"), "Invalid length of WAV file header for %s.\n"},
      {"IEEE float", wavBytes({.formatTag = 3, .data = data}), "WAV file %s must be PCM format.\n"},
      {"mu-law", wavBytes({.formatTag = 7, .blockAlign = 1, .bitsPerSample = 8, .data = data}),
       "WAV file %s must be PCM format.\n"},
      {"extensible", wavBytes({.formatTag = 0xFFFE, .data = data}), "WAV file %s must be PCM format.\n"},
      {"stereo", wavBytes({.channels = 2, .blockAlign = 4, .data = data}),
       "WAV file %s must be mono format (1 channel only).\n"},
      {"no channels", wavBytes({.channels = 0, .data = data}), "WAV file %s must be mono format (1 channel only).\n"},
      {"zero rate", wavBytes({.sampleRate = 0, .data = data}),
       "WAV file %s must have a sample rate of 8000 Hz or more.\n"},
      {"rate below 8 kHz", wavBytes({.sampleRate = 6000, .data = data}),
       "WAV file %s must have a sample rate of 8000 Hz or more.\n"},
      {"zero block align", wavBytes({.blockAlign = 0, .data = data}),
       "WAV file %s must have 8-bit or 16-bit samples.\n"},
      {"24-bit samples", wavBytes({.blockAlign = 3, .bitsPerSample = 24, .data = data}),
       "WAV file %s must have 8-bit or 16-bit samples.\n"},
      // Bits and block align that disagree: the samples would be read in the
      // wrong width.
      {"16-bit with align 1", wavBytes({.blockAlign = 1, .bitsPerSample = 16, .data = data}),
       "WAV file %s must have 8-bit or 16-bit samples.\n"},
      {"24-bit with align 2", wavBytes({.blockAlign = 2, .bitsPerSample = 24, .data = data}),
       "WAV file %s must have 8-bit or 16-bit samples.\n"},
      {"8-bit with align 2", wavBytes({.blockAlign = 2, .bitsPerSample = 8, .data = data}),
       "WAV file %s must have 8-bit or 16-bit samples.\n"},
      {"0 bits", wavBytes({.blockAlign = 2, .bitsPerSample = 0, .data = data}),
       "WAV file %s must have 8-bit or 16-bit samples.\n"},
      {"no data chunk", noDataChunk, "Not a proper WAV header!\n"},
      {"samples before the format", wavBytes({.data = data, .beforeFormat = {{"data", data}}}), "Not a RIFF file!\n"},
      {"chunk before the format beyond the file", truncated(wavBytes({.beforeFormat = {{"LIST", data}}}), 40),
       "Invalid input file format for %s.\n"},
      {"data size beyond the file", wavBytes({.data = data, .dataSize = 201}),
       "WAV file %s is shorter than its data size says.\n"},
      {"huge data size", wavBytes({.data = data, .dataSize = 0xFFFFFFFFu}),
       "WAV file %s is shorter than its data size says.\n"},
  };
}

// Replaces only the first %s. Each message holds at most one.
std::string expand(const char* message, const std::string& name) {
  std::string text = message;
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// Each case runs in a fresh folder. A folder that still holds only in.wav afterwards shows that
// neither the output nor any temporary file next to it was left behind.
TEST(MalformedWav, EachFaultIsRefusedWithItsMessageAndNoOutput) {
  for (const auto& c : cases()) {
    const auto folder = testFolder();
    const auto in = (folder / "in.wav").string();
    const auto out = (folder / "out.vox").string();
    writeFile(in, c.file);
    TonelinkMessages messages;
    EXPECT_EQ(TKXWavToVox(in.c_str(), out.c_str()), 0) << c.name;
    EXPECT_EQ(messages.take(), expand(c.message, in)) << c.name;
    EXPECT_EQ(folderEntries(folder), std::vector<std::string>{"in.wav"}) << c.name;
  }
}

// A stereo input is refused after the output path is known. The old out.vox must survive byte for
// byte, with no extra entry beside it.
TEST(MalformedWav, KeepsAnExistingOutputFileOnFailure) {
  const auto folder = testFolder();
  const auto in = (folder / "in.wav").string();
  const auto out = (folder / "out.vox").string();
  writeFile(in, wavBytes({.channels = 2, .blockAlign = 4, .data = pcm16(std::vector<int>(10, 0))}));
  const std::vector<std::uint8_t> old(300, 0x77);
  writeFile(out, old);
  TonelinkMessages messages;
  EXPECT_EQ(TKXWavToVox(in.c_str(), out.c_str()), 0);
  EXPECT_EQ(readFile(out), old);
  EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"in.wav", "out.vox"}));
}

// blamesOutput chooses which path the expected message names. In every case the output must not
// come into existence.
TEST(MalformedWav, ReportsFilesItCannotOpen) {
  enum class Input { Missing, Folder, Valid };
  struct Open {
    const char* name;
    Input input;
    const char* outputName;
    bool blamesOutput;
    const char* message;
  };
  const Open cases[] = {
      {"missing input", Input::Missing, "out.vox", false, "Can't open input file: %s\n"},
      {"input is a folder", Input::Folder, "out.vox", false, "Can't open input file: %s\n"},
      {"output folder missing", Input::Valid, "no/such/out.vox", true, "Can't open output file: %s\n"},
  };
  for (const auto& c : cases) {
    const auto folder = testFolder();
    const auto in = (folder / "in.wav").string();
    const auto out = (folder / c.outputName).string();
    if (c.input == Input::Valid) writeFile(in, wavBytes({.data = pcm16(std::vector<int>(10, 0))}));
    if (c.input == Input::Folder) std::filesystem::create_directory(in);
    TonelinkMessages messages;
    EXPECT_EQ(TKXWavToVox(in.c_str(), out.c_str()), 0) << c.name;
    EXPECT_EQ(messages.take(), expand(c.message, c.blamesOutput ? out : in)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
  }
}

// Only regular files are read: a FIFO without a writer, a device that never
// ends and a link to it are refused at once, as files that cannot be opened.
TEST(MalformedWav, RefusesInputThatIsNotARegularFile) {
  const auto folder = testFolder();
  // A FIFO that no one writes to would block an ordinary open. The converter must notice it is not
  // a regular file without waiting.
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
  // A link is checked by what it points to: /dev/zero would never reach end of file.
  std::filesystem::create_symlink("/dev/zero", folder / "zero-link");
  for (const std::string& in :
       {(folder / "fifo").string(), std::string("/dev/zero"), (folder / "zero-link").string()}) {
    const auto out = (folder / "out.vox").string();
    TonelinkMessages messages;
    EXPECT_EQ(TKXWavToVox(in.c_str(), out.c_str()), 0) << in;
    EXPECT_EQ(messages.take(), "Can't open input file: " + in + "\n");
    // TKXVoxToWav applies the same rule, and adds no message, since take() at 371 already emptied
    // the channel.
    EXPECT_EQ(TKXVoxToWav(in.c_str(), (folder / "out.wav").c_str()), 0) << in;
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(folder / "out.wav"));
  }
}

// An output that is a device is written in place and stays a device (run
// as root, a file renamed over /dev/null would replace it); an output that
// is a folder is refused.
TEST(MalformedWav, WritesIntoADeviceAndRefusesAFolder) {
  const auto folder = testFolder();
  const auto wav = (folder / "in.wav").string();
  writeFile(wav, wavBytes({.data = pcm16(std::vector<int>(10, 0))}));
  TonelinkMessages messages;
  // Returns 1: the output is written through the existing device rather than replaced, so
  // /dev/null is still a character device afterwards.
  EXPECT_EQ(TKXWavToVox(wav.c_str(), "/dev/null"), 1);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  writeFile(folder / "in.vox", std::vector<std::uint8_t>(10, 0x08));
  EXPECT_EQ(TKXVoxToWav((folder / "in.vox").c_str(), "/dev/null"), 1);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  // A folder with the output's name must be reported as an output that cannot be opened, and it
  // must be left in place.
  std::filesystem::create_directory(folder / "out.vox");
  EXPECT_EQ(TKXWavToVox(wav.c_str(), (folder / "out.vox").c_str()), 0);
  EXPECT_EQ(messages.take(), "Can't open output file: " + (folder / "out.vox").string() + "\n");
  EXPECT_TRUE(std::filesystem::is_directory(folder / "out.vox"));
}

TEST(MalformedWav, NullPathsFailWithoutCrashing) {
  TonelinkMessages messages;
  EXPECT_EQ(TKXWavToVox(nullptr, nullptr), 0);
  EXPECT_EQ(TKXVoxToWav(nullptr, nullptr), 0);
  // Both calls fail. Only TKXWavToVox writes a message, naming the null path as empty, and
  // TKXVoxToWav stays silent.
  EXPECT_EQ(messages.take(), "Can't open input file: \n");
}

}  // namespace
}  // namespace tonelink
