// Helpers of the engine core's tests: the test engine's voice as the
// Chinese voice, a client window and an owning object that record what the
// workers report, and a loop that handles the test thread's messages.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "convlib/notify/notify_wnd.h"
#include "platform/com/apartment.h"
#include "platform/com/com_object.h"
#include "platform/sapi/testengine/test_engine.h"
#include "platform/sapi/token.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/message.h"
#include "platform/win32/registry.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"
#include "wrapper/core/notices.h"
#include "wrapper/core/tts_engine.h"

namespace coretest {

using kv::com::ComPtr;
namespace testengine = kv::sapi::testengine;

inline const std::u16string kTestVoice = std::u16string(u"Name=") + testengine::kVoiceName;

// Handles the calling thread's messages until `done` holds; false after
// `timeoutMs` (generous: the tests never measure speed with it).
template <class Done>
bool pumpUntil(Done done, DWORD timeoutMs = 60000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

inline void importRegistry(const std::string& script) {
  std::string error;
  ASSERT_TRUE(kv::win32::importRegistryText("Windows Registry Editor Version 5.00\n" + script, &error)) << error;
}

// One message the client window received: its offset from the base B,
// wParam and lParam.
struct ClientMessage {
  UINT offset;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const ClientMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ClientMessage& m) {
  return os << "{B+" << std::hex << m.offset << ", " << m.wParam << ", " << std::dec << m.lParam << "}";
}

// The client window of the process, on the test thread: records every
// message from B on.
class ClientRecorder {
 public:
  static constexpr LONG kUserId = 0x20;

  ClientRecorder() {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &ClientRecorder::proc;
      wc.lpszClassName = u"KvWrapperTestClient";
      return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd_ = CreateWindowExW(0, u"KvWrapperTestClient", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetClientWindow(hwnd_, kUserId);
  }
  ~ClientRecorder() {
    if (ClientWindow() == hwnd_) SetClientWindow(nullptr, 0);
    DestroyWindow(hwnd_);
  }

  std::vector<ClientMessage> messages() const {
    std::lock_guard g(lock_);
    return messages_;
  }
  size_t count(UINT offset, WPARAM wParam = 0) const {
    std::lock_guard g(lock_);
    size_t n = 0;
    for (const ClientMessage& m : messages_) n += m.offset == offset && m.wParam == wParam;
    return n;
  }
  void clear() {
    std::lock_guard g(lock_);
    messages_.clear();
  }
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ClientRecorder*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    const UINT base = WM_USER + kUserId;
    if (!self || msg < base || msg > base + 0x1000) return DefWindowProcW(hwnd, msg, wParam, lParam);
    // Messages are sent by the workers and handled on this thread.
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), GetCurrentThreadId());
    std::lock_guard g(self->lock_);
    self->messages_.push_back({msg - base, wParam, lParam});
    return 0;
  }

  mutable std::mutex lock_;
  std::vector<ClientMessage> messages_;
  HWND hwnd_ = nullptr;
};

// The owning object: its event window records the notices' kinds on the
// test thread, and its word base is kept as the wrapper's objects keep it.
class KV_COM_HIDDEN TestOwner final : public kv::com::ComObject<TestOwner, INoticeOwner> {
 public:
  HRESULT FinalConstruct() { return window_.Create() ? S_OK : E_FAIL; }

  void PostNotice(LONG kind) override { window_.PostNotice(kind, 0, 0); }
  void AdvanceWordBase(LONG units) override {
    wordBase_.fetch_add(units);
    advanced_.fetch_add(units);
  }
  void ResetWordBase() override { wordBase_.store(0); }

  std::vector<LONG> kinds() const { return window_.kinds; }
  size_t count(LONG kind) const {
    size_t n = 0;
    for (LONG k : window_.kinds) n += k == kind;
    return n;
  }
  LONG wordBase() const { return wordBase_.load(); }
  // Every unit the word base ever advanced by.
  LONG advanced() const { return advanced_.load(); }

  static ComPtr<TestOwner> make() {
    TestOwner* made = nullptr;
    EXPECT_EQ(createObject(&made), S_OK);
    return ComPtr<TestOwner>::attach(made);
  }

 private:
  struct Window : CNotifyWnd {
    std::vector<LONG> kinds;
    LONG OnNotify(WPARAM, LPARAM) override {
      kinds.push_back(PendingKind());
      return 0;
    }
  };
  Window window_;
  std::atomic<LONG> wordBase_{0};
  std::atomic<LONG> advanced_{0};
};

// COM, the test engine registered, its voice as the user's Chinese voice and
// both English partners, the null audio output; an engine made on demand
// with a client window and an owning object.
class CoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(testengine::registerServer(kvtest::binDir()), S_OK);
    const std::string voice = kv::win32::toUtf8(kTestVoice);
    importRegistry("[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n\"DefTTS\"=\"" + voice +
                   "\"\n\"DefSAPI Female\"=\"" + voice + "\"\n\"DefSAPI Male\"=\"" + voice + "\"\n");
  }
  void TearDown() override {
    engine_.reset();
    owner_ = nullptr;
    client_.reset();
    CoUninitialize();
  }

  // The engine, made with the registry as it is now.
  CTtsEngine& engine() {
    if (!engine_) {
      client_ = std::make_unique<ClientRecorder>();
      owner_ = TestOwner::make();
      engine_ = std::make_unique<CTtsEngine>();
      engine_->SetOwningObject(owner_.get());
      engine_->SetOutputFormat(SPSF_16kHz16BitMono);
      // The test voice's own rate: 100 ms per word.
      engine_->SetPercentOfWavLen(50);
    }
    return *engine_;
  }
  ClientRecorder& client() { return *client_; }
  TestOwner& owner() { return static_cast<TestOwner&>(*owner_.get()); }

  std::u16string file(const char* name) const { return u"C:\\ProgramData\\" + kv::win32::fromUtf8(name); }

  std::unique_ptr<ClientRecorder> client_;
  ComPtr<INoticeOwner> owner_;  // a TestOwner
  std::unique_ptr<CTtsEngine> engine_;
};

}  // namespace coretest
