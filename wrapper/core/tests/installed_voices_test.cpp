// Rate and volume set through the engine core reach the voice that speaks,
// measured on WAV files rendered with the suite's own voices (the models
// the installation built into the build folder's data; skipped when they
// are not built): a faster rate gives a shorter file, a higher volume a
// higher peak, for Chinese, English and mixed text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/sapi/tts_engine.h"
#include "platform/sapi/wav_file.h"
#include "platform/win32/library.h"
#include "platform/win32/paths.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/tests/core_test_support.h"
#include "wrapper/core/tts_enums.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

const char* const kDataFiles[] = {"mSyllableInfo.dat", "mDic.dat", "mPOS_PROB.dat", "mEnglishLexicon.dat",
                                  "mEnglishAlphabet.dat"};

// The length in samples and the peak of a 16-bit WAV file.
struct Measure {
  size_t samples = 0;
  int peak = 0;
};

class InstalledVoicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path data = fs::path(kvtest::binDir()).parent_path() / "data";
    for (const char* f : kDataFiles)
      if (!fs::exists(data / f)) GTEST_SKIP() << "the voices are not built (" << (data / f) << "): install first";
    for (const char* model : {"CHN", "ENGW"})
      if (!fs::exists(data / model / "mp.bin")) GTEST_SKIP() << "the " << model << " voice model is not built";
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    comReady_ = true;
    ASSERT_EQ(registerEngine(), S_OK);

    // The voices' layout of the installation, over the built data.
    const fs::path tts = kv::win32::hostPath(u"C:\\Program Files\\Korvale\\TTS");
    fs::create_directories(tts / "Voice");
    for (const char* f : kDataFiles)
      if (!fs::exists(tts / f)) fs::create_symlink(data / f, tts / f);
    for (const char* model : {"CHN", "ENGW"})
      if (!fs::exists(tts / "Voice" / model)) fs::create_directory_symlink(data / model, tts / "Voice" / model);
    DWORD internal = 1;
    for (const char16_t* name : {u"KV Arden", u"KV Gilda"}) {
      kv::sapi::VoiceTokenInfo voice;
      voice.name = name;
      voice.description = name;
      voice.clsid = kv::com::guidToString(CLSID_OrvkvrVspkEngine);
      voice.voiceData = u"C:\\Program Files\\Korvale\\TTS\\Voice";
      voice.attributes = {{u"Name", name}, {u"Language", u"404"}, {u"Gender", u"Male"}, {u"Vendor", u"Korvale"}};
      voice.dwordAttributes = {{u"Internal", internal++}};
      ASSERT_EQ(kv::sapi::registerVoiceToken(voice), S_OK);
    }
    // The installation's settings: KV Arden, its partners.
    const std::string build = fs::path(kvtest::binDir()).parent_path().string();
    ASSERT_EQ(
        std::system(
            ("bash '" + kvtest::sourceDir() + "/install/wrapper_settings.sh' '" + build + "' >/dev/null").c_str()),
        0);

    engine_ = std::make_unique<CTtsEngine>();
    engine_->SetOutputFormat(SPSF_16kHz16BitMono);
    engine_->SetPercentOfWavLen(50);  // the voices' own rate
    engine_->SetVolume(20);           // the Chinese voice at 45
    engine_->SetVolumeEx(45, 0);
  }
  void TearDown() override {
    engine_.reset();
    if (comReady_) CoUninitialize();
  }

  static HRESULT registerEngine() {
    const std::u16string path = kv::win32::fromUtf8(kvtest::binDir() + "/vspk_eng.so");
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return E_FAIL;
    auto entry = reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, "DllRegisterServer"));
    const HRESULT hr = entry ? entry() : E_FAIL;
    FreeLibrary(module);
    return hr;
  }

  // Renders `text` with the settings as they are now.
  Measure render(std::u16string_view text) {
    const std::u16string path = u"C:\\ProgramData\\measure.wav";
    Measure m;
    EXPECT_EQ(engine_->SpeakToWav(text, path, 1), ttscode::kOk);
    kv::sapi::WavData wav;
    EXPECT_TRUE(kv::sapi::readWavFile(kv::win32::hostPath(path), wav));
    EXPECT_EQ(wav.format.wBitsPerSample, 16);
    m.samples = wav.samples.size() / 2;
    for (size_t i = 0; i + 1 < wav.samples.size(); i += 2) {
      const auto v = static_cast<int16_t>(wav.samples[i] | (wav.samples[i + 1] << 8));
      m.peak = std::max(m.peak, std::abs(static_cast<int>(v)));
    }
    EXPECT_GT(m.samples, 1000u) << "nothing was spoken";
    return m;
  }

  std::unique_ptr<CTtsEngine> engine_;
  bool comReady_ = false;
};

struct Text {
  const char* name;
  std::u16string text;
};
const Text kTexts[] = {{"Chinese", u"你好世界"}, {"English", u"hello world"}, {"mixed", u"你好 hello"}};

// Without UseSAPI the Chinese voice speaks every text whole, English too:
// the Chinese rate and volume are the ones that count, the English ones
// change nothing.
TEST_F(InstalledVoicesTest, ChineseRateAndVolumeReachTheWholeText) {
  for (const Text& t : kTexts) {
    SCOPED_TRACE(t.name);
    engine_->SetPercentOfWavLen(50);
    engine_->SetVolume(20);
    const Measure base = render(t.text);

    engine_->SetWavLenOfChi(0);  // rate 10
    const Measure fast = render(t.text);
    engine_->SetWavLenOfChi(50);
    EXPECT_LT(fast.samples, base.samples * 0.8);

    engine_->SetVolume(70);  // 95
    const Measure loud = render(t.text);
    EXPECT_EQ(loud.samples, base.samples);
    EXPECT_GT(loud.peak, base.peak * 1.3);
    engine_->SetVolume(20);

    engine_->SetWavLenOfEng(0);
    engine_->SetVolumeEx(100, 0);
    const Measure english = render(t.text);
    EXPECT_EQ(english.samples, base.samples);
    EXPECT_EQ(english.peak, base.peak);
    engine_->SetPercentOfWavLen(50);
    engine_->SetVolumeEx(45, 0);
  }
}

// With UseSAPI the English partner speaks the English run of a mixed text
// with the English rate and volume, the Chinese voice the rest with its own.
TEST_F(InstalledVoicesTest, EachSideOfAMixedTextFollowsItsSettings) {
  engine_->SetRole(Gilda);  // English partner: DefSAPI Female, KV Gilda
  engine_->SetUseSAPI(1);
  const std::u16string mixed = u"你好 hello";
  const Measure base = render(mixed);

  engine_->SetWavLenOfEng(0);
  const Measure englishFast = render(mixed);
  engine_->SetWavLenOfEng(50);
  engine_->SetWavLenOfChi(0);
  const Measure chineseFast = render(mixed);
  engine_->SetWavLenOfChi(50);
  EXPECT_LT(englishFast.samples, base.samples * 0.9);
  EXPECT_LT(chineseFast.samples, base.samples * 0.9);

  const Measure english = render(u"hello world");
  engine_->SetVolumeEx(95, 0);
  const Measure englishLoud = render(u"hello world");
  EXPECT_EQ(englishLoud.samples, english.samples);
  EXPECT_GT(englishLoud.peak, english.peak * 1.3);
}

// The transcription files in the engine's user folder: the request file and
// dump files.
std::vector<std::string> transcriptionFiles() {
  std::vector<std::string> names;
  const fs::path folder = kv::win32::hostPath(u"C:\\ProgramData\\Korvale");
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name == "VspkConfig.cfg" || entry.path().extension() == ".dat") names.push_back(name);
  }
  return names;
}

// Transcriptions through the engine's phonetic dump: Zhuyin with tone marks
// and pinyin with tone digits, polyphones read as their words have them;
// the request and the dump are gone afterwards.
TEST_F(InstalledVoicesTest, Transcriptions) {
  const struct {
    const char16_t* text;
    const char16_t* zhuyin;
    const char16_t* pinyin;
  } cases[] = {
      {u"銀行", u"ㄧㄣˊ ㄏㄤˊ", u"yin2 hang2"},
      {u"銀行的音樂很快樂。", u"ㄧㄣˊ ㄏㄤˊ ㄉㄜ˙ ㄧㄣ ㄩㄝˋ ㄏㄣˇ ㄎㄨㄞˋ ㄌㄜˋ",
       u"yin2 hang2 de5 yin1 yue4 hen3 kuai4 le4"},
      {u"hello, world.", u"", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(c.text));
    EXPECT_EQ(kv::win32::toUtf8(engine_->TextToPhonetic(c.text, 0)), kv::win32::toUtf8(c.zhuyin));
    EXPECT_EQ(kv::win32::toUtf8(engine_->TextToPhonetic(c.text, 1)), kv::win32::toUtf8(c.pinyin));
  }
  EXPECT_EQ(transcriptionFiles(), std::vector<std::string>());
}

// A request queued before a transcription is rendered as asked, not dumped.
TEST_F(InstalledVoicesTest, QueuedRequestsAreSpokenNotDumped) {
  const std::u16string path = u"C:\\ProgramData\\queued.wav";
  ASSERT_EQ(engine_->SpeakToWav(u"你好世界，你好世界。", path, 0), ttscode::kOk);
  EXPECT_EQ(engine_->TextToPhonetic(u"銀行", 1), u"yin2 hang2");
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(kv::win32::hostPath(path), wav));
  EXPECT_GT(wav.samples.size(), 16000u);
  // And speech goes on as before afterwards.
  EXPECT_GT(render(u"你好").samples, 1000u);
}

}  // namespace
}  // namespace coretest
