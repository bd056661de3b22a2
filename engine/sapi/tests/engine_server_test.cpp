// The engine server as SAPI meets it: registered with its own
// DllRegisterServer, loaded through the registry by the class id of a voice
// token, and speaking through the SAPI layer's engine host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sapi/tests/engine_support.h"
#include "engine/sapi/tts_engine.h"
#include "platform/com/apartment.h"
#include "platform/com/server.h"
#include "platform/sapi/engine_host.h"
#include "platform/sapi/markup.h"
#include "platform/testing/child_process.h"
#include "platform/win32/error.h"
#include "platform/win32/library.h"
#include "platform/win32/registry.h"

namespace {

using kv::com::ComPtr;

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
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override { CoUninitialize(); }
};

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
  ASSERT_EQ(host->engine()->QueryInterface(ISpObjectWithToken::iid, withToken.putVoid()), S_OK);
  EXPECT_EQ(withToken->SetObjectToken(token.get()), SPERR_ALREADY_INITIALIZED);
}

}  // namespace
