// The engine server as SAPI meets it: registered with its own
// DllRegisterServer, loaded through the registry by the class id of a voice
// token, and speaking through the SAPI layer's engine host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/testing/engine_support.h"
#include "engine/sapi/tts_engine.h"
#include "platform/com/apartment.h"
#include "platform/com/server.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/engine_host.h"
#include "platform/sapi/file_stream.h"
#include "platform/sapi/voice.h"
#include "platform/sapi/wav_file.h"
#include "platform/sapi/markup.h"
#include "platform/testing/child_process.h"
#include "platform/win32/error.h"
#include "platform/win32/library.h"
#include "platform/win32/registry.h"

namespace {

using kv::com::ComPtr;

// Loads the server library from the binary folder, calls the named export with no arguments, then
// frees the library. DllUnregisterServer has the same signature, so the same cast serves for it. A
// failed load gives the Win32 error as an HRESULT, and a missing export gives E_FAIL.
HRESULT CallEntry(const char* name) {
  const std::u16string path = kv::win32::fromUtf8(kvtest::binDir() + "/vspk_eng.so");
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  auto entry = reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, name));
  const HRESULT hr = entry ? entry() : E_FAIL;
  FreeLibrary(module);
  return hr;
}

// A string value under HKEY_CLASSES_ROOT, or nothing.
std::optional<std::u16string> ClassesValue(const std::u16string& key, const char16_t* name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return std::nullopt;
  char16_t buffer[512] = {};
  DWORD size = sizeof(buffer);
  DWORD type = 0;
  const LONG result = RegQueryValueExW(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS) return std::nullopt;
  return std::u16string(buffer);
}

// Counts written bytes without keeping them and keeps every event; of() picks the events with one
// id.
class Recording : public kv::sapi::SiteCallbacks {
 public:
  HRESULT write(const BYTE*, size_t bytes) override {
    this->bytes += bytes;
    return S_OK;
  }
  HRESULT addEvents(std::vector<kv::sapi::EngineEvent>&& events) override {
    for (auto& e : events) this->events.push_back(std::move(e));
    return S_OK;
  }
  std::vector<kv::sapi::EngineEvent> of(WORD id) const {
    std::vector<kv::sapi::EngineEvent> out;
    for (const auto& e : events)
      if (e.id == id) out.push_back(e);
    return out;
  }
  size_t bytes = 0;
  std::vector<kv::sapi::EngineEvent> events;
};

class EngineServerTest : public ::testing::Test {
 protected:
  // Each test runs in its own COM apartment, opened and closed around it.
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

// Registers the server, checks each ProgID, class and type library value under HKEY_CLASSES_ROOT,
// and then checks that unregistering removes the class key.
TEST_F(EngineServerTest, RegistersItsClass) {
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  const std::u16string clsid = kv::com::guidToString(CLSID_OrvkvrVspkEngine);
  const std::u16string classKey = u"CLSID\\" + clsid;
  struct Case {
    std::u16string key;
    const char16_t* value;
    std::u16string expected;
  };
  const Case cases[] = {
      {classKey, nullptr, u"OrvkvrVspkEngine Class"},
      {classKey + u"\\ProgID", nullptr, u"TtsEng.OrvkvrVspkEngine.1"},
      {classKey + u"\\VersionIndependentProgID", nullptr, u"TtsEng.OrvkvrVspkEngine"},
      {classKey + u"\\InprocServer32", u"ThreadingModel", u"Both"},
      {classKey + u"\\TypeLib", nullptr, u"{13B3EE16-3F0F-46B7-B62F-597337F3B6D0}"},
      {u"TtsEng.OrvkvrVspkEngine.1\\CLSID", nullptr, clsid},
      {u"TtsEng.OrvkvrVspkEngine\\CLSID", nullptr, clsid},
      {u"TtsEng.OrvkvrVspkEngine\\CurVer", nullptr, u"TtsEng.OrvkvrVspkEngine.1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassesValue(c.key, c.value), c.expected) << kv::win32::toUtf8(c.key);
  }
  const auto module = ClassesValue(classKey + u"\\InprocServer32", nullptr);
  ASSERT_TRUE(module);
  EXPECT_NE(module->find(u"vspk_eng.so"), std::u16string::npos);

  ASSERT_EQ(CallEntry("DllUnregisterServer"), S_OK);
  EXPECT_FALSE(ClassesValue(classKey, nullptr));
}

TEST_F(EngineServerTest, SpeaksThroughTheEngineHostFromAVoiceToken) {
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  ASSERT_EQ(enginetest::InstallVoice(), S_OK);
  ComPtr<ISpObjectToken> token;
  ASSERT_EQ(kv::sapi::findBestVoiceToken(u"Name=KV Alice", u"", token), S_OK);

  std::unique_ptr<kv::sapi::EngineHost> host;
  ASSERT_EQ(kv::sapi::EngineHost::create(token.get(), host), S_OK);
  EXPECT_EQ(host->format().nSamplesPerSec, 16000u);
  EXPECT_EQ(host->format().wBitsPerSample, 16);

  // Two sentences with bookmark 7 between them: two sentence boundaries, one bookmark with text
  // "7" and wParam 7, and some phoneme events.
  auto fragments = kv::sapi::FragmentList::parse(u"你好。<bookmark mark=\"7\"/>hello world。", SPF_IS_XML);
  Recording out;
  ASSERT_EQ(host->speak(fragments->head(), SPF_IS_XML, out), S_OK);
  EXPECT_GT(out.bytes, 0u);
  EXPECT_EQ(out.of(SPEI_SENTENCE_BOUNDARY).size(), 2u);
  const auto marks = out.of(SPEI_TTS_BOOKMARK);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].text, u"7");
  EXPECT_EQ(marks[0].wParam, 7u);
  EXPECT_FALSE(out.of(SPEI_PHONEME).empty());

  // The engine refuses a second token, as SAPI expects of it.
  ComPtr<ISpObjectWithToken> withToken;
  // The engine already holds the token given at creation, so a second SetObjectToken must fail.
  ASSERT_EQ(host->engine()->QueryInterface(ISpObjectWithToken::iid, withToken.putVoid()), S_OK);
  EXPECT_EQ(withToken->SetObjectToken(token.get()), SPERR_ALREADY_INITIALIZED);
}

// The events a voice queued for its client, taken out.
struct Taken {
  WORD id;
  ULONGLONG offset;
  WPARAM wParam;
  LPARAM lParam;
};

std::vector<Taken> TakeEvents(ISpVoice* voice) {
  std::vector<Taken> out;
  SPEVENT e;
  ULONG fetched = 0;
  // Takes events one at a time until the queue answers something other than S_OK or fetches none.
  // clearSpEvent frees the data an event owns.
  while (voice->GetEvents(1, &e, &fetched) == S_OK && fetched == 1) {
    out.push_back({e.eEventId, e.ullAudioStreamOffset, e.wParam, e.lParam});
    kv::sapi::clearSpEvent(e);
  }
  return out;
}

// A client's voice on the installed engine voice, events kept for the test.
ComPtr<ISpVoice> EngineVoice() {
  ComPtr<ISpVoice> voice;
  EXPECT_EQ(kv::sapi::createVoice(voice), S_OK);
  ComPtr<ISpObjectToken> token;
  EXPECT_EQ(enginetest::VoiceToken(token), S_OK);
  if (!voice || !token) return {};
  EXPECT_EQ(voice->SetVoice(token.get()), S_OK);
  EXPECT_EQ(voice->SetInterest(SPFEI_ALL_TTS_EVENTS, SPFEI_ALL_TTS_EVENTS), S_OK);
  return voice;
}

// The whole road of a client: SpVoice finds the engine by the token's class
// id, the engine synthesises with the voice's models, and the WAV file holds
// speech with the word events at the input's positions.
TEST_F(EngineServerTest, SpVoiceSpeaksTheVoiceIntoAWavFile) {
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  ASSERT_EQ(enginetest::InstallVoice(), S_OK);
  ComPtr<ISpVoice> voice = EngineVoice();
  ASSERT_TRUE(voice);

  const std::filesystem::path path = std::filesystem::path(kvtest::machineRoot()) / "spoken.wav";
  ComPtr<ISpStream> stream;
  ASSERT_EQ(kv::sapi::createStream(stream), S_OK);
  GUID formatId;
  kv::com::TaskMemPtr<WAVEFORMATEX> format;
  ASSERT_EQ(kv::sapi::convertStreamFormat(SPSF_16kHz16BitMono, &formatId, format.out()), S_OK);
  const std::u16string name = kv::win32::fromUtf8(path.string());
  ASSERT_EQ(stream->BindToFile(name.c_str(), SPFM_CREATE_ALWAYS, &formatId, format.get(), 0), S_OK);
  ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
  ASSERT_EQ(voice->Speak(u"銀行bank。人好", SPF_DEFAULT, nullptr), S_OK);
  ASSERT_EQ(stream->Close(), S_OK);

  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(path, wav));
  EXPECT_EQ(wav.format.nSamplesPerSec, 16000u);
  // Five syllables and a word of the small voice: well over half a second,
  // not silence.
  EXPECT_GT(wav.samples.size(), 500u * 32);
  EXPECT_LT(wav.samples.size(), 10000u * 32);
  EXPECT_GT(enginetest::Rms(wav.samples), 10.0);

  std::vector<std::pair<LPARAM, WPARAM>> words;
  std::size_t sentences = 0;
  for (const Taken& e : TakeEvents(voice.get())) {
    if (e.id == SPEI_WORD_BOUNDARY) words.emplace_back(e.lParam, e.wParam);
    sentences += e.id == SPEI_SENTENCE_BOUNDARY;
    EXPECT_LE(e.offset, wav.samples.size()) << e.id;
  }
  // Each pair is (character position, length). 銀 and 行 are at 0 and 1, "bank" is at 2 with length
  // 4, the 。 at 6 gives no word, and 人 and 好 are at 7 and 8.
  EXPECT_EQ(words, (std::vector<std::pair<LPARAM, WPARAM>>{{0, 1}, {1, 1}, {2, 4}, {7, 1}, {8, 1}}));
  EXPECT_EQ(sentences, 2u);
}

// Stop: a purge ends a long request that the (clock-paced) audio output is
// playing, well before its end.
TEST_F(EngineServerTest, PurgeStopsTheEngineMidRequest) {
  // Sets the audio output to "null" before the voice is made.
  setenv("KV_AUDIO_OUTPUT", "null", 1);
  ASSERT_EQ(CallEntry("DllRegisterServer"), S_OK);
  ASSERT_EQ(enginetest::InstallVoice(), S_OK);
  ComPtr<ISpVoice> voice = EngineVoice();
  ASSERT_TRUE(voice);
  std::u16string text;
  // Forty sentences of four characters each, so a complete run would give 160 word boundaries.
  for (int i = 0; i < 40; ++i) text += u"銀行人好。";  // half a minute of speech
  ASSERT_EQ(voice->Speak(text.c_str(), SPF_ASYNC, nullptr), S_OK);
  // Generous: the first word comes once the first sentence is synthesised.
  std::vector<Taken> seen;
  auto words = [&] {
    std::size_t n = 0;
    for (const Taken& e : seen) n += e.id == SPEI_WORD_BOUNDARY;
    return n;
  };
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 20 ms, for up to 60 s, until the first word boundary arrives.
  while (words() == 0 && std::chrono::steady_clock::now() < until) {
    for (const Taken& e : TakeEvents(voice.get())) seen.push_back(e);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_GT(words(), 0u);
  // A null text with purge drops everything queued and ends the request now being spoken.
  ASSERT_EQ(voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(20000), S_OK);
  for (const Taken& e : TakeEvents(voice.get())) seen.push_back(e);
  // Fewer than all 160 word boundaries shows that the request stopped early, and the last event
  // must still be the end of the input stream.
  EXPECT_LT(words(), 40u * 4);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().id, SPEI_END_INPUT_STREAM);
}

}  // namespace
