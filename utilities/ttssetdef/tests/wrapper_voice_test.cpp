// The voice setter's choice reaches the speech wrapper: KV_TTSSetDef, run
// as installed (from "Utils", the suite settings naming "Sonaline V3"),
// writes the default English voices over a registry of English and
// Chinese voice tokens, and the wrapper's core then speaks English with
// the chosen voice (the test engine's voices).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/com/apartment.h"
#include "platform/com/guid.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/testengine/test_engine.h"
#include "platform/sapi/token.h"
#include "platform/sapi/wav_file.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/paths.h"
#include "utilities/common/tests/run_program.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/tts_engine.h"
#include "wrapper/core/tts_enums.h"

namespace {

namespace fs = std::filesystem;
namespace testengine = kv::sapi::testengine;

void addVoice(const std::u16string& token, const std::u16string& name, const std::u16string& language,
              const std::u16string& gender) {
  kv::sapi::VoiceTokenInfo voice;
  voice.name = token;
  voice.description = name;
  voice.clsid = kv::com::guidToString(CLSID_KVTestEngine);
  voice.voiceData = testengine::kVoiceData;
  voice.attributes = {{u"Name", name}, {u"Language", language}, {u"Gender", gender}, {u"Vendor", u"Test"}};
  ASSERT_EQ(kv::sapi::registerVoiceToken(voice), S_OK);
}

// The id of the token the voice spoke with last.
std::u16string spokenToken(CSapiVoice& voice) {
  auto sapi = voice.Voice();
  if (!sapi) return {};
  kv::com::ComPtr<ISpObjectToken> token;
  if (FAILED(sapi->GetVoice(token.put())) || !token) return {};
  kv::com::TaskMemPtr<WCHAR> id;
  if (FAILED(token->GetId(id.out()))) return {};
  return id.get();
}

class WrapperVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    comReady_ = true;
    ASSERT_EQ(testengine::registerServer(kvtest::binDir()), S_OK);
    // Only the voices below: the engine's own token is an English voice too.
    ASSERT_EQ(kv::sapi::unregisterVoiceToken(testengine::kVoiceName), S_OK);
    // Chinese voices of the roles, and English voices of both genders.
    addVoice(u"KV Faron", u"KV Faron", u"404", u"Male");
    addVoice(u"KV Gilda", u"KV Gilda", u"404", u"Female");
    addVoice(u"TTS_EN_Male", u"Test English Male", u"409", u"Male");
    addVoice(u"TTS_EN_Female", u"Test English Female", u"409", u"Female");
    // The installation's folder: the suite settings in "Reg", the setter in
    // "Utils", started from the program folder.
    program_ = kv::win32::hostPath(u"C:\\Program Files\\Korvale");
    fs::create_directories(program_ / "Reg");
    std::ofstream(program_ / "Reg" / "KV_Suite_Cfg.ini", std::ios::binary)
        << "[Product]\r\nProductName=Sonalyra V3.1\r\nRoot=Software\\Korvale\r\nSection=Sonaline V3\r\n";
  }
  void TearDown() override {
    if (comReady_) CoUninitialize();
  }

  int runSetter(const std::vector<std::string>& args) {
    const pid_t pid = utiltest::startProgram(kvtest::binDir() + "/Utils/KV_TTSSetDef", args, program_);
    return utiltest::waitProgram(pid, std::chrono::seconds(60));
  }

  fs::path program_;
  bool comReady_ = false;
};

TEST_F(WrapperVoiceTest, TheWrapperSpeaksEnglishWithTheVoicesTheSetterChose) {
  struct Form {
    std::vector<std::string> switches;
    const char16_t* male;
  };
  for (const Form& form : {Form{{"/s"}, u"Name=Test English Male"},
                           Form{{"/s", "/full"}, u"Name=Test English Male;Language=409;Gender=Male"}}) {
    SCOPED_TRACE(form.switches.size());
    ASSERT_EQ(runSetter(form.switches), 0);
    CTtsEngine engine;
    EXPECT_EQ(engine.DefSAPIMale(), form.male);
    engine.SetOutputFormat(SPSF_16kHz16BitMono);
    engine.SetUseSAPI(1);
    struct Role {
      LONG id;
      const char16_t* english;
    };
    for (const Role role : {Role{Faron, u"TTS_EN_Male"}, Role{Gilda, u"TTS_EN_Female"}}) {
      engine.SetRole(role.id);
      const std::u16string wav = u"C:\\ProgramData\\english.wav";
      ASSERT_EQ(engine.SpeakToWav(u"hello world", wav, 1), ttscode::kOk);
      kv::sapi::WavData data;
      ASSERT_TRUE(kv::sapi::readWavFile(kv::win32::hostPath(wav), data));
      EXPECT_GT(data.samples.size(), 2u * testengine::toneSamples(0));  // two words were spoken
      const std::u16string token = spokenToken(engine.EnglishVoice());
      EXPECT_TRUE(token.ends_with(std::u16string(u"\\") + role.english)) << kv::win32::toUtf8(token);
    }
  }
}

}  // namespace
