// Helpers of the client-side tests: COM and the test engine's voice set up
// for each test, a loop that handles the test thread's messages until
// something happens, and the bytes the test engine writes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/apartment.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/file_stream.h"
#include "platform/sapi/testengine/test_engine.h"
#include "platform/sapi/token.h"
#include "platform/sapi/voice.h"
#include "platform/testing/child_process.h"
#include "platform/win32/message.h"
#include "platform/win32/sync.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"

namespace sapitest {

using kv::com::ComPtr;
namespace testengine = kv::sapi::testengine;

inline constexpr char16_t kSecondVoice[] = u"KV Second Voice";

// Handles the calling thread's messages until `done` holds; false after
// `timeoutMs` (generous: the tests never measure speed).
template <class Done>
bool pumpUntil(Done done, DWORD timeoutMs = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Bytes of the engine's 16 kHz 16-bit audio for `words` words of one
// fragment at a rate: tones with 20 ms gaps between them.
inline ULONGLONG engineBytes(ULONGLONG words, LONG rate = 0) {
  if (words == 0) return 0;
  return words * testengine::toneSamples(rate) * 2 + (words - 1) * testengine::kGapMs * testengine::kBytesPerMs;
}

// An event as the client took it.
struct Seen {
  WORD id;
  ULONG stream;
  ULONGLONG offset;
  WPARAM wParam;
  LPARAM lParam;
  std::u16string text;   // a bookmark's name
  std::u16string token;  // a voice change's token id
  DWORD thread;
};

// Takes a voice's events on the test thread: the voice posts WM_APP to a
// window of this thread, whose procedure calls GetEvents.
class EventRecorder {
 public:
  explicit EventRecorder(ISpVoice* voice) : voice_(voice) {  // holds the voice
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &EventRecorder::proc;
      wc.lpszClassName = u"KvSapiTestEvents";
      return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd_ = CreateWindowExW(0, u"KvSapiTestEvents", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    EXPECT_EQ(voice_->SetNotifyWindowMessage(hwnd_, WM_APP, 0, 0), S_OK);
  }
  ~EventRecorder() {
    voice_->SetNotifyWindowMessage(nullptr, 0, 0, 0);
    DestroyWindow(hwnd_);
  }

  std::vector<Seen> events;

  size_t count(WORD id) const {
    size_t n = 0;
    for (const Seen& e : events) n += e.id == id;
    return n;
  }
  // Pumps until `n` EndStream events arrived.
  bool waitForEnds(size_t n, DWORD timeoutMs = 30000) {
    return pumpUntil([&] { return count(SPEI_END_INPUT_STREAM) >= n; }, timeoutMs);
  }

 private:
  static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<EventRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg != WM_APP || !self) return DefWindowProcW(hwnd, msg, wParam, lParam);
    SPEVENT e;
    ULONG fetched = 0;
    while (self->voice_->GetEvents(1, &e, &fetched) == S_OK && fetched == 1) {
      Seen seen{e.eEventId, e.ulStreamNum, e.ullAudioStreamOffset, e.wParam, e.lParam, {}, {}, GetCurrentThreadId()};
      if (e.elParamType == SPET_LPARAM_IS_STRING && e.lParam) seen.text = reinterpret_cast<const char16_t*>(e.lParam);
      if (e.elParamType == SPET_LPARAM_IS_TOKEN && e.lParam) {
        ComPtr<ISpObjectToken> token;
        reinterpret_cast<IUnknown*>(e.lParam)->QueryInterface(ISpObjectToken::iid, token.putVoid());
        LPWSTR id = nullptr;
        if (token && SUCCEEDED(token->GetId(&id))) seen.token = id;
        CoTaskMemFree(id);
      }
      kv::sapi::clearSpEvent(e);
      self->events.push_back(std::move(seen));
    }
    return 0;
  }

  ComPtr<ISpVoice> voice_;
  HWND hwnd_ = nullptr;
};

// COM on the test thread, the test engine registered (class and voice), the
// null audio output unless a test chooses another.
class VoiceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(testengine::registerServer(kvtest::binDir()), S_OK);
  }
  void TearDown() override { CoUninitialize(); }

  ComPtr<ISpVoice> newVoice() {
    ComPtr<ISpVoice> voice;
    EXPECT_EQ(kv::sapi::createVoice(voice), S_OK);
    return voice;
  }

  // A second voice served by the same engine, for voice changes.
  void installSecondVoice() {
    kv::sapi::VoiceTokenInfo info;
    info.name = kSecondVoice;
    info.description = kSecondVoice;
    info.clsid = kv::com::guidToString(CLSID_KVTestEngine);
    info.voiceData = testengine::kVoiceData;
    info.attributes = {{u"Name", kSecondVoice}, {u"Language", u"404"}, {u"Gender", u"Male"}};
    ASSERT_EQ(kv::sapi::registerVoiceToken(info), S_OK);
  }

  std::filesystem::path file(const std::string& name) const {
    return std::filesystem::path(kvtest::machineRoot()) / name;
  }

  // A stream bound to `path` in a stream-format number.
  ComPtr<ISpStream> wavStream(const std::filesystem::path& path, INT streamFormat) {
    ComPtr<ISpStream> stream;
    EXPECT_EQ(kv::sapi::createStream(stream), S_OK);
    GUID formatId;
    WAVEFORMATEX* format = nullptr;
    EXPECT_EQ(kv::sapi::convertStreamFormat(streamFormat, &formatId, &format), S_OK);
    std::u16string name = kv::win32::fromUtf8(path.string());
    EXPECT_EQ(stream->BindToFile(name.c_str(), SPFM_CREATE_ALWAYS, &formatId, format, 0), S_OK);
    CoTaskMemFree(format);
    return stream;
  }
};

}  // namespace sapitest
