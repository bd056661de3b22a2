// Streams bound to WAV files: the 46-byte header with consistent sizes, the
// stream formats 4..39 converted from the engine's format, and the bindings
// that are refused.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/sapi/tests/voice_test_support.h"
#include "platform/sapi/wav_file.h"

namespace sapitest {
namespace {

using FileStreamTest = VoiceFixture;

std::vector<BYTE> readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

DWORD le32(const std::vector<BYTE>& b, size_t at) {
  // The top byte is widened to DWORD before the 24-bit shift, since a byte above 127 promoted to
  // int would reach the sign bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<DWORD>(b[at + 3]) << 24);
}
WORD le16(const std::vector<BYTE>& b, size_t at) { return static_cast<WORD>(b[at] | (b[at + 1] << 8)); }

// Three words of the test engine spoken into a stream of each format: the
// header describes the format, the sizes agree with the file's length, and
// the samples last as long as the engine's audio (resampled).
TEST_F(FileStreamTest, WavFilesHaveHeaderSizesAndLengthForEachFormat) {
  struct Case {
    INT format;
    DWORD rate;
    WORD channels;
    WORD bits;
  };
  // Each case lists the rate, channel count and bits that the header of that stream format number
  // must show.
  const Case cases[] = {{SPSF_22kHz16BitMono, 22050, 1, 16},   {SPSF_8kHz8BitMono, 8000, 1, 8},
                        {SPSF_16kHz16BitMono, 16000, 1, 16},   {23, 22050, 2, 16},
                        {SPSF_48kHz16BitStereo, 48000, 2, 16}, {13, 12000, 2, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format);
    ComPtr<ISpVoice> voice = newVoice();
    const auto path = file("format" + std::to_string(c.format) + ".wav");
    ComPtr<ISpStream> stream = wavStream(path, c.format);
    ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
    ASSERT_EQ(voice->Speak(u"one two three", SPF_IS_NOT_XML, nullptr), S_OK);
    ASSERT_EQ(voice->WaitUntilDone(INFINITE), S_OK);
    ASSERT_EQ(stream->Close(), S_OK);

    const std::vector<BYTE> b = readAll(path);
    ASSERT_GT(b.size(), kv::sapi::kWavHeaderSize);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    // The RIFF size counts everything after its own 8-byte id and size.
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    // The 18-byte fmt chunk is a full WAVEFORMATEX including cbSize, written as 0 at offset 36; 12
    // + 8 + 18 + 8 gives the 46-byte header.
    EXPECT_EQ(le32(b, 16), 18u);
    EXPECT_EQ(le16(b, 20), WAVE_FORMAT_PCM);
    EXPECT_EQ(le16(b, 22), c.channels);
    EXPECT_EQ(le32(b, 24), c.rate);
    // For example, format 23 is 22050 Hz stereo 16-bit, so it has an align of 4 and 88200 bytes a
    // second.
    const WORD align = static_cast<WORD>(c.channels * c.bits / 8);
    EXPECT_EQ(le32(b, 28), c.rate * align);
    EXPECT_EQ(le16(b, 32), align);
    EXPECT_EQ(le16(b, 34), c.bits);
    EXPECT_EQ(le16(b, 36), 0);
    EXPECT_EQ(std::string(b.begin() + 38, b.begin() + 42), "data");
    EXPECT_EQ(le32(b, 42), b.size() - kv::sapi::kWavHeaderSize);

    // The engine's 16-bit mono audio has 2 bytes a frame; scaling by the target rate over 16000
    // gives the expected frame count, with a tolerance of 148 frames at 48 kHz.
    const double engineFrames = engineBytes(3) / 2.0;
    const double frames = static_cast<double>(b.size() - kv::sapi::kWavHeaderSize) / align;
    // The resampler may keep back two or three milliseconds at the very end.
    EXPECT_NEAR(frames, engineFrames * c.rate / 16000.0, c.rate * 0.003 + 4);
  }
}

// The file appears, complete, when the stream is closed (or released);
// until then the target is untouched.
TEST_F(FileStreamTest, FileAppearsWhenTheStreamIsClosedOrReleased) {
  for (bool close : {true, false}) {
    SCOPED_TRACE(close ? "closed" : "released");
    const auto path = file(close ? "closed.wav" : "released.wav");
    {
      std::ofstream old(path, std::ios::binary);
      // "previous content" is 16 bytes, so the size check below shows that the old file is
      // untouched after Speak.
      old << "previous content";
    }
    ComPtr<ISpVoice> voice = newVoice();
    ComPtr<ISpStream> stream = wavStream(path, SPSF_16kHz16BitMono);
    ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
    // With flags 0, Speak is synchronous, so all the audio has reached the stream when it returns.
    ASSERT_EQ(voice->Speak(u"word", 0, nullptr), S_OK);
    EXPECT_EQ(readAll(path).size(), 16u);
    if (close) {
      ASSERT_EQ(stream->Close(), S_OK);
      // A second Close is accepted.
      EXPECT_EQ(stream->Close(), S_OK);
    } else {
      // Releasing the last references instead of closing must also complete the file.
      voice = nullptr;
      stream = nullptr;
    }
    kv::sapi::WavData wav;
    ASSERT_TRUE(kv::sapi::readWavFile(path, wav));
    // The file holds exactly one word of the engine's audio, since both are 16 kHz 16-bit mono.
    EXPECT_EQ(wav.samples.size(), engineBytes(1));
  }
}

TEST_F(FileStreamTest, ConvertsOnlyPcmFormatNumbers) {
  struct Case {
    INT format;
    HRESULT expected;
  };
  // Format numbers 4, 22 and 39 convert, 40 and 69 are refused as unsupported, and -1, 0, 3 and 70
  // are invalid arguments.
  const Case cases[] = {{4, S_OK},
                        {22, S_OK},
                        {39, S_OK},
                        {40, SPERR_UNSUPPORTED_FORMAT},
                        {69, SPERR_UNSUPPORTED_FORMAT},
                        {-1, E_INVALIDARG},
                        {0, E_INVALIDARG},
                        {3, E_INVALIDARG},
                        {70, E_INVALIDARG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    GUID id = GUID_NULL;
    WAVEFORMATEX* format = nullptr;
    EXPECT_EQ(kv::sapi::convertStreamFormat(c.format, &id, &format), c.expected);
    EXPECT_EQ(format != nullptr, SUCCEEDED(c.expected));
    if (format) {
      EXPECT_EQ(id, SPDFID_WaveFormatEx);
      // Converting back gives the same number, so the mapping round-trips.
      EXPECT_EQ(kv::sapi::streamFormatOf(*format), c.format);
    }
    // This also runs for failed cases, where format is still null.
    CoTaskMemFree(format);
  }
}

TEST_F(FileStreamTest, RefusesBadBindings) {
  WAVEFORMATEX pcm;
  kv::sapi::waveFormatOf(SPSF_22kHz16BitMono, pcm);
  WAVEFORMATEX adpcm = pcm;
  adpcm.wFormatTag = 2;
  WAVEFORMATEX twelveBit = pcm;
  twelveBit.wBitsPerSample = 12;
  const std::u16string good = kv::win32::fromUtf8(file("bind.wav").string());
  const std::u16string noFolder = kv::win32::fromUtf8(file("missing/bind.wav").string());
  struct Case {
    const char* what;
    const char16_t* path;
    SPFILEMODE mode;
    const GUID* id;
    const WAVEFORMATEX* format;
    HRESULT expected;
  };
  const Case cases[] = {
      {"compressed", good.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &adpcm, SPERR_UNSUPPORTED_FORMAT},
      {"12-bit", good.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &twelveBit, SPERR_UNSUPPORTED_FORMAT},
      {"text", good.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_Text, &pcm, SPERR_UNSUPPORTED_FORMAT},
      {"read mode", good.c_str(), SPFM_OPEN_READONLY, &SPDFID_WaveFormatEx, &pcm, E_INVALIDARG},
      {"no name", nullptr, SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &pcm, E_INVALIDARG},
      {"no folder", noFolder.c_str(), SPFM_CREATE_ALWAYS, &SPDFID_WaveFormatEx, &pcm,
       HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<ISpStream> stream;
    ASSERT_EQ(kv::sapi::createStream(stream), S_OK);
    EXPECT_EQ(stream->BindToFile(c.path, c.mode, c.id, c.format, 0), c.expected);
    // A refused binding leaves the stream unbound, so writing fails with SPERR_UNINITIALIZED.
    EXPECT_EQ(stream->Write("ab", 2, nullptr), SPERR_UNINITIALIZED);
  }
  ComPtr<ISpStream> stream;
  ASSERT_EQ(kv::sapi::createStream(stream), S_OK);
  ASSERT_EQ(stream->BindToFile(good.c_str(), SPFM_CREATE, &SPDFID_WaveFormatEx, &pcm, 0), S_OK);
  // A stream binds only once.
  EXPECT_EQ(stream->BindToFile(good.c_str(), SPFM_CREATE, &SPDFID_WaveFormatEx, &pcm, 0), SPERR_ALREADY_INITIALIZED);
  // The refused binding did not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(file("missing")));
}

}  // namespace
}  // namespace sapitest
