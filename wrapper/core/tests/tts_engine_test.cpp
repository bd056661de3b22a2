// The engine core's settings: where the voices come from, roles, setters
// and how a segment's parameters reach the voice that speaks it.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/error.h"
#include "platform/win32/files.h"
#include "platform/win32/ini.h"
#include "platform/win32/message_box.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/role_tables.h"
#include "wrapper/core/tests/core_test_support.h"
#include "wrapper/core/tts_enums.h"

namespace coretest {
namespace {

// Section header of the current user's settings key; each test appends its value lines to it and
// passes the result to importRegistry.
constexpr char kUserKey[] = "[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n";
// Machine-side key whose App value names the installation directory; the INI file at kIniPath sits
// in that directory, so the INI is read only when this value is imported.
constexpr char kAppKey[] =
    "[HKEY_LOCAL_MACHINE\\Software\\Korvale\\Sonaline V3\\Path]\n\"App\"=\"C:\\\\Program "
    "Files\\\\Korvale\"\n";
const std::u16string kIniPath = u"C:\\Program Files\\Korvale\\TTS_Cfg.ini";

// Builds an engine with no test-specific setting and checks the built-in fallbacks: output format
// 4, number mode 1, UseSAPI off, a task limit of 1500 and a break wait of 10000 ms.
TEST(TtsEngineSettings, DefaultsWithoutAnySetting) {
  CTtsEngine engine;
  EXPECT_EQ(engine.DefTTS(), u"Name=KV Arden");
  EXPECT_EQ(engine.DefSAPIFemale(), u"Name=Microsoft Mary;Language=409;Gender=Female");
  EXPECT_EQ(engine.DefSAPIMale(), u"Name=Microsoft Mike;Language=409;Gender=Male");
  EXPECT_EQ(engine.ChineseVoice().Attributes(), u"Name=KV Arden");
  // The English voice meets no voice until a role or voice type names one.
  EXPECT_EQ(engine.EnglishVoice().Attributes(), u"Name =KV Arden");
  EXPECT_EQ(engine.GetOutputFormat(), 4);
  EXPECT_EQ(engine.GetProunceNumber2(), 1);
  EXPECT_EQ(engine.UseSAPI(), 0);
  EXPECT_EQ(engine.WavQueue().TaskMax(), 1500);
  EXPECT_EQ(engine.WavQueue().BreakWaitMs(), 10000u);
  // After construction, the current user's settings key must exist and open for reading.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Korvale\\Sonaline V3", 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST(TtsEngineSettings, TheInstallationsIniFileNamesTheChineseVoice) {
  struct Case {
    const char* name;
    bool appValue;
    const char16_t* iniDefTts;  // null: no INI file
    std::u16string expected;
  };
  // "Name=" plus 300 units is 305 units, which the engine rejects, so the registry's DefTTS wins.
  const std::u16string tooLong = u"Name=" + std::u16string(300, u'x');
  const Case cases[] = {
      {"INI first", true, u"Name=KV Hesper", u"Name=KV Hesper"},
      {"no INI file", true, nullptr, u"Name=KV Gilda"},
      {"INI without the key", true, u"", u"Name=KV Gilda"},
      {"no App value", false, u"Name=KV Hesper", u"Name=KV Gilda"},
      {"INI value too long", true, tooLong.c_str(), u"Name=KV Gilda"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    // A .reg line of the form [-KEY] deletes the whole key, so an App value imported by an earlier
    // case cannot reach the next one.
    kv::win32::importRegistryText("Windows Registry Editor Version 5.00\n[-HKEY_LOCAL_MACHINE\\Software\\Korvale]\n",
                                  &error);
    // The registry's DefTTS is the same in every case; only whether App is present varies.
    importRegistry(std::string(kUserKey) + "\"DefTTS\"=\"Name=KV Gilda\"\n" + (c.appValue ? kAppKey : ""));
    // Any INI left by the previous case is removed first, so the "no INI file" case really has
    // none.
    DeleteFileW(kIniPath.c_str());
    if (c.iniDefTts) {
      CreateDirectoryW(u"C:\\Program Files", nullptr);
      CreateDirectoryW(u"C:\\Program Files\\Korvale", nullptr);
      // Writing an unrelated Role entry creates the file even when the case gives no DefTTS, which
      // separates "INI without the key" from "no INI file".
      ASSERT_TRUE(WritePrivateProfileStringW(u"Role", u"Other", u"1", kIniPath.c_str()));
      // An empty string stands for a file that exists but has no DefTTS entry.
      if (*c.iniDefTts) {
        ASSERT_TRUE(WritePrivateProfileStringW(u"Role", u"DefTTS", c.iniDefTts, kIniPath.c_str()));
      }
    }
    CTtsEngine engine;
    EXPECT_EQ(engine.DefTTS(), c.expected);
    EXPECT_EQ(engine.ChineseVoice().Attributes(), c.expected);
  }
}

// Each out-of-range value falls back or is clamped on its own: both 305-unit names give the
// built-ins, the short male name is kept, TaskMax 0 becomes 1 and ThBreakTm -4 becomes 0.
TEST(TtsEngineSettings, RegistryValuesTooLongForAVoiceGiveTheDefaults) {
  const std::string longName(300, 'y');
  importRegistry(std::string(kUserKey) + "\"DefTTS\"=\"Name=" + longName + "\"\n\"DefSAPI Female\"=\"Name=" + longName +
                 "\"\n\"DefSAPI Male\"=\"Name=KV Faron\"\n\"TaskMax\"=\"0\"\n\"ThBreakTm\"=\"-4\"\n");
  CTtsEngine engine;
  EXPECT_EQ(engine.DefTTS(), u"Name=KV Arden");
  EXPECT_EQ(engine.DefSAPIFemale(), u"Name=Microsoft Mary;Language=409;Gender=Female");
  EXPECT_EQ(engine.DefSAPIMale(), u"Name=KV Faron");
  EXPECT_EQ(engine.WavQueue().TaskMax(), 1);
  EXPECT_EQ(engine.WavQueue().BreakWaitMs(), 0u);
}

// A role sets the Chinese voice and DefTTS to the role's voice, and the English partner to the
// registry's DefSAPI Female or DefSAPI Male value, depending on the role.
TEST(TtsEngineSettings, RolesChooseTheVoicePair) {
  importRegistry(std::string(kUserKey) + "\"DefSAPI Female\"=\"Name=KV Gilda\"\n\"DefSAPI Male\"=\"Name=KV Faron\"\n");
  struct Case {
    LONG id;
    std::u16string chinese;
    std::u16string english;
  };
  const Case cases[] = {
      {Gilda, u"Name=KV Gilda", u"Name=KV Gilda"},    {Faron, u"Name=KV Faron", u"Name=KV Faron"},
      {Arden, u"Name=KV Arden", u"Name=KV Faron"},    {Brisa, u"Name=KV Brisa", u"Name=KV Gilda"},
      {NX_Nolan, u"Name=NX Nolan", u"Name=KV Faron"}, {KVPinyin, u"Name=KVPinyin", u"Name=KV Gilda"},
  };
  for (const Case& c : cases) {
    CTtsEngine engine;
    engine.SetRole(c.id);
    EXPECT_EQ(engine.ChineseVoice().Attributes(), c.chinese) << c.id;
    EXPECT_EQ(engine.EnglishVoice().Attributes(), c.english) << c.id;
    // DefTTS follows the role, so it always matches the Chinese voice here.
    EXPECT_EQ(engine.DefTTS(), c.chinese) << c.id;
    EXPECT_EQ(engine.CurrentParams()[SpeakParams::kRoleId], c.id);
  }
  // An id outside the voice table changes only the role slot.
  CTtsEngine engine;
  engine.SetRole(999);
  EXPECT_EQ(engine.ChineseVoice().Attributes(), u"Name=KV Arden");
  EXPECT_EQ(engine.EnglishVoice().Attributes(), u"Name =KV Arden");
  EXPECT_EQ(engine.CurrentParams()[SpeakParams::kRoleId], 999);
}

TEST(TtsEngineSettings, EnglishRoleAndVoiceType) {
  importRegistry(std::string(kUserKey) + "\"DefSAPI Female\"=\"Name=KV Gilda\"\n\"DefSAPI Male\"=\"Name=KV Faron\"\n");
  CTtsEngine engine;
  // A table English role overrides the voice and both DefSAPI values at once.
  engine.SetEnglishRole(Hesper);
  EXPECT_EQ(engine.EnglishVoice().Attributes(), u"Name=KV Hesper");
  EXPECT_EQ(engine.DefSAPIFemale(), u"Name=KV Hesper");
  EXPECT_EQ(engine.DefSAPIMale(), u"Name=KV Hesper");
  // Outside the table: the registry's voices again, the male one first.
  engine.SetEnglishRole(-1);
  EXPECT_EQ(engine.EnglishVoice().Attributes(), u"Name=KV Faron");
  EXPECT_EQ(engine.DefSAPIFemale(), u"Name=KV Gilda");
  EXPECT_EQ(engine.CurrentParams()[SpeakParams::kRoleId], -1);
  // In .reg syntax a value set to - is deleted, so the next fallback uses the built-in male
  // default.
  importRegistry(std::string(kUserKey) + "\"DefSAPI Male\"=-\n");
  engine.SetEnglishRole(-1);
  EXPECT_EQ(engine.EnglishVoice().Attributes(), u"Name=Microsoft Mike;Language=409;Gender=Male");

  struct Case {
    LONG type;
    std::u16string chinese;
    std::u16string english;
  };
  // Type 'm' puts the male default on the Chinese voice; 'e' and 0x100+'w' give the English side
  // the registry's female voice; 'c' and 'x' change neither voice.
  const Case cases[] = {{'m', u"Name=Microsoft Mike;Language=409;Gender=Male", u"Name =KV Arden"},
                        {'e', u"Name=KV Arden", u"Name=KV Gilda"},
                        {0x100 + 'w', u"Name=KV Arden", u"Name=KV Gilda"},
                        {'c', u"Name=KV Arden", u"Name =KV Arden"},
                        {'x', u"Name=KV Arden", u"Name =KV Arden"}};
  for (const Case& c : cases) {
    CTtsEngine fresh;
    fresh.SetVoiceType(c.type);
    EXPECT_EQ(fresh.ChineseVoice().Attributes(), c.chinese) << c.type;
    EXPECT_EQ(fresh.EnglishVoice().Attributes(), c.english) << c.type;
    // Only the low byte is stored: 0x100+'w' is 0x177 and is kept as 0x77.
    EXPECT_EQ(fresh.CurrentParams()[SpeakParams::kVoiceType], c.type & 0xFF);
  }
}

// All cases share one engine, so each setter's effect persists into later checks.
TEST(TtsEngineSettings, SettersAndTheirRanges) {
  CTtsEngine engine;
  struct Case {
    const char* name;
    void (*set)(CTtsEngine&);
    SpeakParams::Slot slot;
    LONG expected;
  };
  // Pitch is clamped to 0..100, and the second argument of SetFreqEx picks the side (0 English, 1
  // Chinese); volume and lengths are stored unclamped, as 300 and -3 show.
  const Case cases[] = {
      {"pitch above", [](CTtsEngine& e) { e.SetParam(0, 150, 0); }, SpeakParams::kChinesePitch, 100},
      {"pitch below", [](CTtsEngine& e) { e.SetParam(7, -5, 7); }, SpeakParams::kChinesePitch, 0},
      {"English pitch", [](CTtsEngine& e) { e.SetFreqEx(120, 0); }, SpeakParams::kEnglishPitch, 100},
      {"Chinese pitch", [](CTtsEngine& e) { e.SetFreqEx(20, 1); }, SpeakParams::kChinesePitch, 20},
      {"volume", [](CTtsEngine& e) { e.SetVolume(300); }, SpeakParams::kChineseVolume, 300},
      {"English volume", [](CTtsEngine& e) { e.SetVolumeEx(12, 0); }, SpeakParams::kEnglishVolume, 12},
      {"Chinese length", [](CTtsEngine& e) { e.SetWavLenOfChi(10); }, SpeakParams::kChineseLength, 10},
      {"English length", [](CTtsEngine& e) { e.SetWavLenOfEng(-3); }, SpeakParams::kEnglishLength, -3},
      {"both lengths", [](CTtsEngine& e) { e.SetPercentOfWavLen(70); }, SpeakParams::kChineseLength, 70},
      {"number mode", [](CTtsEngine& e) { e.SetProunceNumber2(4); }, SpeakParams::kNumberMode, 4},
  };
  for (const Case& c : cases) {
    c.set(engine);
    EXPECT_EQ(engine.CurrentParams()[c.slot], c.expected) << c.name;
  }
  // Holds only because the "both lengths" case set 70 on the English side too.
  EXPECT_EQ(engine.CurrentParams()[SpeakParams::kEnglishLength], 70);
  EXPECT_EQ(engine.GetProunceNumber2(), 4);

  struct Format {
    LONG set;
    LONG expected;
  };
  // 70 and -2 are refused and the previous format (4) stays; 69, -1 and 0 are accepted, and each
  // accepted format reaches both voices.
  for (const Format& f : {Format{70, 4}, Format{-2, 4}, Format{69, 69}, Format{-1, -1}, Format{0, 0}}) {
    engine.SetOutputFormat(f.set);
    EXPECT_EQ(engine.GetOutputFormat(), f.expected) << f.set;
    EXPECT_EQ(engine.ChineseVoice().OutputFormat(), f.expected);
    EXPECT_EQ(engine.EnglishVoice().OutputFormat(), f.expected);
  }
}

using TtsEngineVoices = CoreFixture;

// ApplyParams sets rate and volume on the voice that speaks the segment,
// from that voice's side of the block, within what SAPI accepts.
TEST_F(TtsEngineVoices, ParametersReachTheSpeakingVoice) {
  // The rate is (50 - length) / 5, clamped to -10..10: length 10 gives 8, 75 gives -5, 200 gives
  // -10. With role Arden the volume comes out 25 higher, capped at 100 (50 to 75, 20 to 45, 130 to
  // 100); with Ione it is kept as asked, floored at 0.
  struct Case {
    const char* name;
    LONG role;
    LONG chineseLength, englishLength, chineseVolume, englishVolume;
    LONG englishFlag;
    bool englishVoice;
    LONG rate;
    USHORT volume;
  };
  const Case cases[] = {
      {"Chinese length 10", Arden, 10, 100, 50, 50, 0, false, 8, 75},
      {"slowest", Arden, 100, 100, 50, 50, 0, false, -10, 75},
      {"past the slowest", Arden, 200, 100, 50, 50, 0, false, -10, 75},
      {"past the fastest", Arden, -60, 100, 50, 50, 0, false, 10, 75},
      {"loud Chinese", Arden, 50, 100, 90, 50, 0, false, 0, 100},
      {"Ione speaks as asked", Ione, 50, 100, 90, 50, 0, false, 0, 90},
      {"negative volume", Ione, 50, 100, -20, 50, 0, false, 0, 0},
      {"English voice", Arden, 100, 75, 50, 130, 1, true, -5, 100},
      // A whole text flagged English but spoken by the Chinese voice takes
      // the Chinese settings.
      {"English-flagged, Chinese voice", Arden, 0, 100, 20, 80, 1, false, 10, 45},
  };
  // The fixture's single engine serves every case; each case sets every slot it relies on.
  CTtsEngine& e = engine();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpeakParams block;
    block[SpeakParams::kRoleId] = c.role;
    block[SpeakParams::kChineseLength] = c.chineseLength;
    block[SpeakParams::kEnglishLength] = c.englishLength;
    block[SpeakParams::kChineseVolume] = c.chineseVolume;
    block[SpeakParams::kEnglishVolume] = c.englishVolume;
    block[SpeakParams::kEnglishFlag] = c.englishFlag;
    CSapiVoice& speaking = c.englishVoice ? e.EnglishVoice() : e.ChineseVoice();
    CSapiVoice& other = c.englishVoice ? e.ChineseVoice() : e.EnglishVoice();
    // Distinctive values on the non-speaking voice reveal whether ApplyParams touched it.
    ASSERT_EQ(other.SetRate(3), S_OK);
    ASSERT_EQ(other.SetVolume(33), S_OK);
    e.ApplyParams(block, speaking);
    // Sentinels outside the SAPI ranges, so a Get that writes nothing fails the comparison.
    LONG rate = 99;
    USHORT volume = 999;
    speaking.Voice()->GetRate(&rate);
    speaking.Voice()->GetVolume(&volume);
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(volume, c.volume);
    // The other voice is not touched.
    other.Voice()->GetRate(&rate);
    other.Voice()->GetVolume(&volume);
    EXPECT_EQ(rate, 3);
    EXPECT_EQ(volume, 33);
  }
}

// Only Gilda gets a registered voice token; IsRoleInstalled is true only for a role whose voice
// token exists, and false for an id outside the table.
TEST_F(TtsEngineVoices, RoleInstalledWhenItsTokenIs) {
  kv::sapi::VoiceTokenInfo gilda;
  gilda.name = u"KV Gilda";
  gilda.description = u"KV Gilda";
  gilda.clsid = kv::com::guidToString(CLSID_KVTestEngine);
  gilda.voiceData = testengine::kVoiceData;
  gilda.attributes = {{u"Name", u"KV Gilda"}};
  ASSERT_EQ(kv::sapi::registerVoiceToken(gilda), S_OK);
  CTtsEngine& e = engine();
  struct Case {
    LONG id;
    bool installed;
  };
  for (const Case& c :
       {Case{Gilda, true}, Case{Brisa, false}, Case{NX_Jorun, false}, Case{KVPinyin, false}, Case{999, false}})
    EXPECT_EQ(e.IsRoleInstalled(c.id), c.installed) << c.id;
}

TEST_F(TtsEngineVoices, ErrorBoxesAndTheirTexts) {
  kv::win32::MessageBoxRecorder boxes;
  CTtsEngine& e = engine();
  // Brisa has no registered token here, so speaking fails with kVoiceNotFound.
  e.SetRole(Brisa);
  EXPECT_EQ(e.ChineseVoice().SpeakToAudio(u"x"), ttscode::kVoiceNotFound);
  // Each ShowError call opens one box, even kConverterNotLoaded, whose text is empty.
  e.ShowError(ttscode::kVoiceNotFound);
  e.ShowError(ttscode::kVoxNeeds8kHz8Bit);
  e.ShowError(ttscode::kConverterNotLoaded);
  // File requests: the box only when error boxes are on.
  EXPECT_EQ(e.SpeakFile(u"C:\\missing.txt"), ttscode::kFileNotFound);
  e.EnableErrMsg(1);
  EXPECT_EQ(e.SpeakFileToWav(u"C:\\missing.txt", file("x.wav"), 0), ttscode::kFileNotFound);
  // A value of 2 leaves ErrorBoxes reading 0.
  e.EnableErrMsg(2);
  EXPECT_EQ(e.ErrorBoxes(), 0);

  const auto shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].text, u"TTS Engine ( Name=KV Brisa ) not found\n");
  EXPECT_EQ(shown[0].type & MB_ICONMASK, MB_ICONERROR);
  EXPECT_EQ(shown[1].text, u"VOX support [ SPSF_8kHz8BitMono ] only.");
  EXPECT_EQ(shown[1].type, MB_OK);
  EXPECT_EQ(shown[2].text, u"");
  EXPECT_EQ(shown[3].text, u"File Not Found !");
}

TEST(ResultCodes, VoiceTexts) {
  struct Case {
    LONG code;
    HRESULT hr;
    std::u16string expected;
  };
  // Codes -4 to -6 append the system text of the given Win32 error and then a CRLF, so the
  // expectations are built from that text.
  const std::u16string notFound = kv::win32::errorText(ERROR_FILE_NOT_FOUND);
  // The HRESULT appears as eight lowercase hex digits; an unknown code such as -41 gives an empty
  // text.
  const Case cases[] = {
      {-1, 0, u"Initialize failure !"},
      {-2, E_OUTOFMEMORY, u"ErrCode =8007000e, CreateInstance failure !"},
      {-3, SPERR_NOT_FOUND, u"TTS Engine ( Name=X ) not found\n"},
      {-4, REGDB_E_CLASSNOTREG, u"Error Code =80040154 \n\n TTS engine COM not found \n\n " + notFound + u"\r\n"},
      {-4, E_FAIL, u"Error Code =80004005 \n\n Speak(..) failure \n\n " + notFound + u"\r\n"},
      {-5, E_INVALIDARG, u"Error Code =80070057 \n\n BindToFile(..) Failure \n\n " + notFound + u"\r\n"},
      {-6, E_FAIL, u"Error Code =80004005 \n\n Output stream failure \n\n " + notFound + u"\r\n"},
      {-7, E_INVALIDARG, u"ErrCode =80070057, Invalid parameter"},
      {-8, SPERR_UNINITIALIZED, u"ErrCode =80045001, UnInitialize !"},
      {-9, E_OUTOFMEMORY, u"ErrCode =8007000e, Out of memory !"},
      {-10, 0, u"Assigned SPSF format = none!"},
      {-41, 0, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(VoiceErrorText(c.code, c.hr, u"Name=X", ERROR_FILE_NOT_FOUND), c.expected);
  std::u16string text;
  // EngineErrorText returns false for a voice-level code such as -3 and fills the text only for
  // engine-level codes such as -101.
  EXPECT_FALSE(EngineErrorText(-3, text));
  EXPECT_TRUE(EngineErrorText(-101, text));
  EXPECT_EQ(text, u"Memory Re-Allocate Error !");
}

}  // namespace
}  // namespace coretest
