// The server Talkcore4 as its clients use it: created by ProgID through the
// registry, driven early bound (IRVTTS) with an event sink and a client
// window on a thread that handles its messages, driven only by DISPID
// through IDispatch::Invoke, and from the shell with kvcall. The test
// engine's voice speaks (a tenth of a second per word); the suite's own
// voices speak Chinese, English and mixed text when they are built.
#include "wrapper/server/rvtts.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/sapi/tts_engine.h"
#include "platform/com/apartment.h"
#include "platform/com/bstr.h"
#include "platform/com/class_registry.h"
#include "platform/com/creation.h"
#include "platform/com/dispatch_client.h"
#include "platform/sapi/testengine/test_engine.h"
#include "platform/sapi/token.h"
#include "platform/sapi/wav_file.h"
#include "platform/testing/child_process.h"
#include "platform/win32/codepage.h"
#include "platform/win32/library.h"
#include "platform/win32/message.h"
#include "platform/win32/message_box.h"
#include "platform/win32/paths.h"
#include "platform/win32/registry.h"
#include "platform/win32/thread.h"
#include "platform/win32/window.h"
#include "wrapper/core/notices.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/tts_enums.h"

namespace {

namespace fs = std::filesystem;
namespace testengine = kv::sapi::testengine;
using kv::com::Bstr;
using kv::com::ComPtr;
using kv::com::Variant;
using Clock = std::chrono::steady_clock;

const std::u16string kTestVoice = std::u16string(u"Name=") + testengine::kVoiceName;

template <class Done>
bool pumpUntil(Done done, DWORD timeoutMs = 60000) {
  const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (Clock::now() > end) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void settle() {
  pumpUntil([] { return false; }, 300);
}

void importRegistry(const std::string& script) {
  std::string error;
  ASSERT_TRUE(kv::win32::importRegistryText("Windows Registry Editor Version 5.00\n" + script, &error)) << error;
}

HRESULT registerLibrary(const std::string& name) {
  const std::u16string path = kv::win32::fromUtf8(kvtest::binDir() + "/" + name);
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return E_FAIL;
  auto entry = reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, "DllRegisterServer"));
  const HRESULT hr = entry ? entry() : E_FAIL;
  FreeLibrary(module);
  return hr;
}

// What a client receives, in the order it arrives: events (E) and client
// window messages (M, offset from B), each with the thread it arrived on.
struct Seen {
  char what;  // 'E' event, 'M' client message
  LONG id;    // DISPID, or the offset from B
  LONG a = 0;
  LONG b = 0;
  bool operator==(const Seen& o) const { return what == o.what && id == o.id && a == o.a && b == o.b; }
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.what << std::hex << s.id << std::dec << ", " << s.a << ", " << s.b << "}";
}

class Log {
 public:
  void add(Seen s) {
    EXPECT_EQ(GetCurrentThreadId(), owner_) << "arrived on another thread";
    std::lock_guard g(lock_);
    seen_.push_back(s);
  }
  std::vector<Seen> all() const {
    std::lock_guard g(lock_);
    return seen_;
  }
  // The entries of one kind, ignoring the others.
  std::vector<Seen> only(char what, std::initializer_list<LONG> ids) const {
    std::vector<Seen> out;
    for (const Seen& s : all())
      if (s.what == what && std::find(ids.begin(), ids.end(), s.id) != ids.end()) out.push_back(s);
    return out;
  }
  size_t count(char what, LONG id) const { return only(what, {id}).size(); }
  void clear() {
    std::lock_guard g(lock_);
    seen_.clear();
  }

 private:
  DWORD owner_ = GetCurrentThreadId();
  mutable std::mutex lock_;
  std::vector<Seen> seen_;
};

// The client's event sink: _IRVTTSEvents through IDispatch.
class KV_COM_HIDDEN EventSink final : public kv::com::ComObject<EventSink, IDispatch> {
 public:
  explicit EventSink(Log& log) : log_(log) {}
  HRESULT queryOtherInterface(REFIID iid, void** object) {
    if (iid != DIID__IRVTTSEvents) return E_NOINTERFACE;
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    EXPECT_EQ(flags, DISPATCH_METHOD);
    EXPECT_EQ(lcid, 0x400u);
    Seen s{'E', id};
    // Arguments arrive last first, each a VT_I4.
    const UINT n = params ? params->cArgs : 0;
    for (UINT i = 0; i < n; ++i) EXPECT_EQ(params->rgvarg[i].vt, VT_I4);
    if (n >= 1) s.a = params->rgvarg[n - 1].lVal;
    if (n >= 2) s.b = params->rgvarg[n - 2].lVal;
    log_.add(s);
    return S_OK;
  }

 private:
  Log& log_;
};

// The client window: records every message from its base B on.
class ClientWindow {
 public:
  ClientWindow(Log& log, LONG userId) : log_(log), base_(WM_USER + userId) {
    static const bool registered = [] {
      WNDCLASSW wc{};
      wc.lpfnWndProc = &ClientWindow::proc;
      wc.lpszClassName = u"KvRvttsTestClient";
      return RegisterClassW(&wc) != 0;
    }();
    EXPECT_TRUE(registered);
    hwnd_ = CreateWindowExW(0, u"KvRvttsTestClient", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~ClientWindow() { DestroyWindow(hwnd_); }
  LONG number() const { return static_cast<LONG>(kv::win32::windowNumber(hwnd_)); }

 private:
  static LRESULT proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ClientWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self || msg < self->base_ || msg > self->base_ + 0x1000) return DefWindowProcW(hwnd, msg, wParam, lParam);
    self->log_.add({'M', static_cast<LONG>(msg - self->base_), static_cast<LONG>(wParam), static_cast<LONG>(lParam)});
    return 0;
  }

  Log& log_;
  UINT base_;
  HWND hwnd_ = nullptr;
};

ComPtr<IRVTTS> createRvtts() {
  ComPtr<IRVTTS> object;
  CLSID clsid;
  EXPECT_EQ(CLSIDFromProgID(kRVTTSProgId, &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_RVTTS);
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IRVTTS, object.putVoid()), S_OK);
  return object;
}

DWORD advise(IUnknown* object, IDispatch* sink) {
  ComPtr<IConnectionPointContainer> container;
  EXPECT_EQ(object->QueryInterface(IID_IConnectionPointContainer, container.putVoid()), S_OK);
  ComPtr<IConnectionPoint> point;
  EXPECT_EQ(container->FindConnectionPoint(DIID__IRVTTSEvents, point.put()), S_OK);
  DWORD cookie = 0;
  EXPECT_EQ(point->Advise(sink, &cookie), S_OK);
  return cookie;
}

std::u16string words(int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) text += u"word ";
  return text;
}

size_t wavSamples(const std::u16string& path) {
  kv::sapi::WavData wav;
  if (!kv::sapi::readWavFile(kv::win32::hostPath(path), wav)) return 0;
  return wav.samples.size() / std::max<size_t>(1, wav.format.nBlockAlign);
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// COM on the test thread, the test engine's voice as every voice of the
// wrapper, the null audio output and the server registered.
class RvttsTest : public ::testing::Test {
 protected:
  static constexpr LONG kUserId = 0x20;

  void SetUp() override {
    setenv("KV_AUDIO_OUTPUT", "null", 1);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_EQ(testengine::registerServer(kvtest::binDir()), S_OK);
    const std::string voice = kv::win32::toUtf8(kTestVoice);
    importRegistry("[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n\"DefTTS\"=\"" + voice +
                   "\"\n\"DefSAPI Female\"=\"" + voice + "\"\n\"DefSAPI Male\"=\"" + voice + "\"\n");
    ASSERT_EQ(registerLibrary("Talkcore4.so"), S_OK);
  }
  void TearDown() override {
    sink_ = nullptr;
    object_ = nullptr;
    window_.reset();
    CoUninitialize();
  }

  // The object with a sink and a client window at base WM_USER + `userId`;
  // 16 kHz WAV files at the voice's own rate.
  IRVTTS& object(LONG userId = kUserId) {
    if (!object_) {
      object_ = createRvtts();
      EventSink* sink = nullptr;
      EXPECT_EQ(EventSink::createObject(&sink, log_), S_OK);
      sink_ = ComPtr<EventSink>::attach(sink);
      advise(object_.get(), sink);
      window_ = std::make_unique<ClientWindow>(log_, userId);
      object_->SetEventHandler(window_->number(), userId);
      object_->SetOutputFormat(SPSF_16kHz16BitMono);
      object_->SetPercentOfWavLen(50);
    }
    return *object_;
  }

  std::u16string file(const char* name) const { return u"C:\\ProgramData\\" + kv::win32::fromUtf8(name); }

  Log log_;
  ComPtr<IRVTTS> object_;
  ComPtr<EventSink> sink_;
  std::unique_ptr<ClientWindow> window_;
};

TEST_F(RvttsTest, RegistrationNamesTheClassAndItsTypeLibrary) {
  CLSID clsid{};
  EXPECT_EQ(CLSIDFromProgID(u"Talkcore4.RVTTS_Sonaline", &clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_RVTTS);
  namespace classes = kv::com::classes;
  const std::u16string key = u"CLSID\\" + kv::com::guidToString(CLSID_RVTTS);
  EXPECT_EQ(classes::readDefault(key), std::optional<std::u16string>(u"RVTTS Sonaline Class"));
  EXPECT_EQ(classes::readDefault(key + u"\\VersionIndependentProgID"),
            std::optional<std::u16string>(u"Talkcore4.RVTTS"));
  EXPECT_EQ(classes::readDefault(key + u"\\ProgID"), std::optional<std::u16string>(u"Talkcore4.RVTTS_Sonaline.1"));
  EXPECT_EQ(classes::readDefault(u"Talkcore4.RVTTS_Sonaline\\CurVer"),
            std::optional<std::u16string>(u"Talkcore4.RVTTS_Sonaline.1"));
  EXPECT_EQ(classes::readDefault(key + u"\\TypeLib"),
            std::optional<std::u16string>(kv::com::guidToString(LIBID_TALKCORE4Lib)));
  EXPECT_TRUE(classes::readDefault(u"TypeLib\\" + kv::com::guidToString(LIBID_TALKCORE4Lib) + u"\\1.0\\0\\win32"));
}

TEST_F(RvttsTest, SettingsAndAnswersWithoutSpeech) {
  IRVTTS& o = object();
  Bstr text;
  o.GetVersionInfo(text.put());
  EXPECT_EQ(text.view(), u"Talkcore 4.1.2m");
  LONG n = -5;
  SHORT b = 5;
  // Defaults.
  o.GetUseSAPI(&n);
  EXPECT_EQ(n, 0);
  o.GetNumberSpkChinese(&b);
  EXPECT_EQ(b, VARIANT_TRUE);
  o.GetNumberSpkFormat(&n);
  EXPECT_EQ(n, NumAsNumber);
  o.GetEnglishSpkFormat(&n);
  EXPECT_EQ(n, EngAsWord);
  // Formats: out of range ignored, 0 read as 0.
  o.SetNumberSpkFormat(7);
  o.GetNumberSpkFormat(&n);
  EXPECT_EQ(n, NumAsNumber);
  o.SetNumberSpkFormat(0);
  o.GetNumberSpkFormat(&n);
  EXPECT_EQ(n, NumAsNone);
  o.SetEnglishSpkFormat(-1);
  o.GetEnglishSpkFormat(&n);
  EXPECT_EQ(n, EngAsWord);
  o.SetOutputFormat(70);
  o.GetOutputFormat(&n);
  EXPECT_EQ(n, SPSF_16kHz16BitMono);
  // Roles.
  Bstr name;
  o.GetRoleIDName(999, name.put());
  EXPECT_EQ(name.view(), u"");
  o.GetRoleIDName(Faron, name.put());
  EXPECT_EQ(name.view(), u"KV Faron");
  o.GetRoleID(999, &b);
  EXPECT_EQ(b, VARIANT_FALSE);
  // PackCustMsg: a copy, the markup preview, and an empty text (never an
  // unset one) for the private ids.
  Bstr out;
  o.PackCustMsg(5, Bstr(u"abc").get(), out.put());
  EXPECT_EQ(out.view(), u"abc");
  o.SetNumberSpkFormat(NumAsDigit);
  o.PackCustMsg(RVTTS::kPackMarkup, Bstr(u"價12 a&b").get(), out.put());
  EXPECT_EQ(out.view(), u"價<context id=\"number_digit\">12</context> a&amp;b");
  for (LONG id : {RVTTS::kPackPrivate1, RVTTS::kPackPrivate2}) {
    BSTR unset = nullptr;
    o.PackCustMsg(id, Bstr(u"abc").get(), &unset);
    ASSERT_NE(unset, nullptr) << id;
    EXPECT_EQ(kv::com::bstrView(unset), u"");
    SysFreeString(unset);
  }
  // Transcriptions are not written yet: an empty text and length 0.
  BSTR mapped = nullptr;
  n = 5;
  o.Text2MapCode(Bstr(u"八").get(), 0, &mapped, &n);
  EXPECT_NE(mapped, nullptr);
  EXPECT_EQ(n, 0);
  SysFreeString(mapped);
  // MP3 and VOX are not written yet: their failure codes.
  o.TextOutMP3(Bstr(u"a").get(), Bstr(file("a.mp3")).get(), &n);
  EXPECT_EQ(n, ttscode::kMp3EncoderFailed);
  o.TextOutVOX(Bstr(u"a").get(), Bstr(file("a.vox")).get(), &n);
  EXPECT_EQ(n, ttscode::kConverterNotLoaded);
}

TEST_F(RvttsTest, ShowLastErrorTexts) {
  kv::win32::MessageBoxRecorder boxes;
  IRVTTS& o = object();
  o.EnableErrMsg(2);
  o.ShowLastError(0);
  o.ShowLastError(ttscode::kVoxNeeds8kHz8Bit);
  o.ShowLastError(ttscode::kConverterNotLoaded);
  const auto shown = boxes.boxes();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, u"All Done\uFF01");
  EXPECT_EQ(shown[0].type & MB_ICONMASK, 0u);
  EXPECT_EQ(shown[1].text, u"VOX support [ SPSF_8kHz8BitMono ] only.");
  EXPECT_EQ(shown[1].type & 0xF, static_cast<UINT>(MB_OK));
  EXPECT_EQ(shown[2].text, u"");
  EXPECT_EQ(shown[2].type & MB_ICONMASK, MB_ICONERROR);
}

// One short sentence to the sound card with base WM_USER (id 0): B + 0x402
// per segment, WM_USER with wParam 0x402 when the worker ends, then B + 1;
// the events Progress then StatusOfTextOutSc(0); with notification on, the
// voice's stream start, word boundaries (with VoicePhoneme) and stream end.
TEST_F(RvttsTest, SoundCardRequestInOrderOnTheClientThread) {
  IRVTTS& o = object(0);
  o.SetNotifyMessage(VARIANT_TRUE);
  LONG rc = -1;
  o.TextOutsc(Bstr(u"alpha beta").get(), &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_TRUE(pumpUntil([&] { return log_.count('E', DISPID_StatusOfTextOutSc) == 1; }));
  settle();
  EXPECT_EQ(log_.only('M', {ttsnotice::kProgress, 0, ttsnotice::kSoundStatus}),
            (std::vector<Seen>{{'M', ttsnotice::kProgress, 0, 0},
                               {'M', 0, static_cast<LONG>(ttsnotice::kSoundThreadEnd), 0},
                               {'M', ttsnotice::kSoundStatus, 0, 0}}));
  EXPECT_EQ(log_.only('E', {DISPID_Progress, DISPID_StatusOfTextOutSc, DISPID_StatusOfTextOutWav}),
            (std::vector<Seen>{{'E', DISPID_Progress, 0, 0}, {'E', DISPID_StatusOfTextOutSc, 0, 0}}));
  // The voice's events: start, two words, end; each word as VoicePhoneme
  // and B + 0x103 with the same position and length.
  const auto voice = log_.only('M', {0x101, 0x102, 0x103});
  ASSERT_EQ(voice.size(), 4u) << ::testing::PrintToString(log_.all());
  EXPECT_EQ(voice.front(), (Seen{'M', 0x101, 0, 0}));
  EXPECT_EQ(voice.back(), (Seen{'M', 0x102, 0, 0}));
  const auto phonemes = log_.only('E', {DISPID_VoicePhoneme});
  ASSERT_EQ(phonemes.size(), 2u);
  EXPECT_EQ(voice[1].a, phonemes[0].a);
  EXPECT_EQ(voice[2].a, phonemes[1].a);
  EXPECT_EQ(phonemes[0].b, 5);  // "alpha"
  EXPECT_EQ(phonemes[1].b, 4);  // "beta"
  EXPECT_LT(phonemes[0].a, phonemes[1].a);
  LONG stopped = 0;
  o.IsStop(&stopped);
  EXPECT_EQ(stopped, 1);
}

TEST_F(RvttsTest, BreakMidSentenceEndsPromptlyAndTheNextRequestSpeaks) {
  IRVTTS& o = object();
  o.SetNotifyMessage(VARIANT_TRUE);
  LONG rc = -1;
  o.TextOutsc(Bstr(words(60)).get(), &rc);  // six seconds
  ASSERT_TRUE(pumpUntil([&] { return log_.count('E', DISPID_VoicePhoneme) >= 3; }));
  const auto start = Clock::now();
  o.Break();
  LONG stopped = 0;
  ASSERT_TRUE(pumpUntil([&] { return o.IsStop(&stopped) == S_OK && stopped == 1; }, 5000));
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1000));
  settle();
  // A break reports no finished request.
  EXPECT_EQ(log_.count('E', DISPID_StatusOfTextOutSc), 0u);
  EXPECT_LT(log_.count('E', DISPID_VoicePhoneme), 30u);

  log_.clear();
  o.TextOutsc(Bstr(u"again now").get(), &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_TRUE(pumpUntil([&] { return log_.count('E', DISPID_StatusOfTextOutSc) == 1; }));
  EXPECT_EQ(log_.count('E', DISPID_Progress), 1u);
  EXPECT_EQ(log_.count('E', DISPID_VoicePhoneme), 2u);
}

// WaitUntilDone on the thread that owns the client window, without a message
// loop: the workers' sent messages are handled during the wait.
TEST_F(RvttsTest, WaitUntilDoneAnswersSentMessages) {
  IRVTTS& o = object();
  LONG rc = -1;
  o.TextOutsc(Bstr(u"one two").get(), &rc);
  o.TextOutWav(Bstr(u"three").get(), Bstr(file("wait.wav")).get(), &rc);
  const auto start = Clock::now();
  o.WaitUntilDone();
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(log_.count('M', ttsnotice::kSoundStatus), 1u);
  EXPECT_EQ(log_.count('M', ttsnotice::kWavStatus), 1u);
  EXPECT_GT(wavSamples(file("wait.wav")), 1000u);
  // The events were posted: they come with the next message loop.
  EXPECT_EQ(log_.count('E', DISPID_StatusOfTextOutSc), 0u);
  ASSERT_TRUE(pumpUntil([&] { return log_.count('E', DISPID_StatusOfTextOutWav) == 1; }));
}

TEST_F(RvttsTest, SendCustMsgReachesTheEventWindow) {
  IRVTTS& o = object();
  // The kind first, then the notice: StatusOfTextOutWav.
  o.SendCustMsg(WM_COMMAND, 0x401, ttsnotice::kWavStatus);
  o.SendCustMsg(WM_COMMAND, 0, 0);
  // The window cannot be closed from outside.
  o.SendCustMsg(WM_CLOSE, 0, 0);
  o.SendCustMsg(WM_COMMAND, 0x401, ttsnotice::kProgress);
  o.SendCustMsg(WM_COMMAND, 0, 0);
  EXPECT_EQ(log_.only('E', {DISPID_Progress, DISPID_StatusOfTextOutWav}),
            (std::vector<Seen>{{'E', DISPID_StatusOfTextOutWav, 0, 0}, {'E', DISPID_Progress, 0, 0}}));
}

// Releasing one object leaves the other its engine (the speech going on is
// stopped, as a release does).
TEST_F(RvttsTest, AReleasedObjectLeavesTheOthersTheirEngine) {
  IRVTTS& b = object();
  {
    ComPtr<IRVTTS> a = createRvtts();
    LONG rc = -1;
    a->TextOutWav(Bstr(u"first").get(), Bstr(file("a.wav")).get(), &rc);
    a->WaitUntilDone();
  }
  LONG rc = -1;
  b.TextOutWav(Bstr(u"second text").get(), Bstr(file("b.wav")).get(), &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_TRUE(pumpUntil([&] { return log_.count('E', DISPID_StatusOfTextOutWav) == 1; }));
  EXPECT_GT(wavSamples(file("a.wav")), 1000u);
  EXPECT_GT(wavSamples(file("b.wav")), wavSamples(file("a.wav")));
}

// A client that knows only the DISPIDs (as the desktop reader) gets what an
// early-bound client gets.
TEST_F(RvttsTest, LateBoundByDispidOnly) {
  IRVTTS& early = object();
  ComPtr<IDispatch> late;
  ASSERT_EQ(createRvtts()->QueryInterface(IID_IDispatch, late.putVoid()), S_OK);
  auto call = [&](DISPID id, std::initializer_list<VARIANT> args, HRESULT expected = S_OK) {
    Variant result;
    EXPECT_EQ(kv::com::invoke(late.get(), id, DISPATCH_METHOD, args.begin(), static_cast<UINT>(args.size()), &result),
              expected)
        << id;
    return result;
  };
  auto text = [](const char16_t* t) {
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(t);
    return v;
  };
  auto number = [](LONG n) {
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = n;
    return v;
  };
  EXPECT_EQ(kv::com::bstrView(call(0x1, {}).bstrVal), u"Talkcore 4.1.2m");
  call(0x12, {number(SPSF_16kHz16BitMono)});
  call(0xf, {number(50)});
  const std::u16string lateFile = file("late.wav"), earlyFile = file("early.wav");
  VARIANT t1 = text(u"alpha beta gamma"), f1 = text(lateFile.c_str());
  Variant rc = call(0x16, {t1, f1});
  VariantClear(&t1);
  VariantClear(&f1);
  EXPECT_EQ(rc.vt, VT_INT);
  EXPECT_EQ(rc.lVal, 0);
  call(0x1f, {});
  EXPECT_EQ(call(0x9, {}).lVal, 1);
  EXPECT_EQ(call(0x34, {number(Gilda)}).vt, VT_BSTR);
  EXPECT_EQ(call(0x33, {number(999)}).boolVal, VARIANT_FALSE);
  call(0x49, {number(NumAsPercentage)});
  EXPECT_EQ(call(0x4a, {}).lVal, NumAsPercentage);
  call(0x49, {number(NumAsNumber)});
  call(0x99, {}, DISP_E_MEMBERNOTFOUND);

  LONG code = -1;
  early.TextOutWav(Bstr(u"alpha beta gamma").get(), Bstr(earlyFile).get(), &code);
  early.WaitUntilDone();
  const std::string a = readBytes(kv::win32::hostPath(lateFile)), b = readBytes(kv::win32::hostPath(earlyFile));
  EXPECT_GT(a.size(), 1000u);
  EXPECT_EQ(a, b);
}

// From the shell: kvcall renders a file into the folder it runs in.
TEST_F(RvttsTest, KvcallRendersAWavFile) {
  const fs::path folder = fs::path(kvtest::machineRoot()) / "shell";
  fs::create_directories(folder);
  const std::string command = "cd '" + folder.string() + "' && '" + kvtest::binDir() +
                              "/kvcall' Talkcore4.RVTTS_Sonaline.1 SetOutputFormat 22 ';' TextOutWav "
                              "'alpha beta' OUT.wav ';' WaitUntilDone 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_EQ(out, "\n0\n\n");
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(folder / "OUT.wav", wav));
  EXPECT_EQ(wav.format.nSamplesPerSec, 22050u);
  EXPECT_GT(wav.samples.size(), 10000u);
}

// The suite's own voices through the object: Chinese, English and mixed text
// to the sound card (the null output) and into WAV files. Skipped when the
// voices are not built (install first).
class RvttsInstalledVoicesTest : public RvttsTest {
 protected:
  void SetUp() override {
    const fs::path data = fs::path(kvtest::binDir()).parent_path() / "data";
    for (const char* f : kDataFiles)
      if (!fs::exists(data / f)) GTEST_SKIP() << "the voices are not built (" << (data / f) << "): install first";
    for (const char* model : {"CHN", "ENGW"})
      if (!fs::exists(data / model / "mp.bin")) GTEST_SKIP() << "the " << model << " voice model is not built";
    RvttsTest::SetUp();
    ASSERT_EQ(registerLibrary("vspk_eng.so"), S_OK);
    const fs::path tts = kv::win32::hostPath(u"C:\\Program Files\\Korvale\\TTS");
    fs::create_directories(tts / "Voice");
    for (const char* f : kDataFiles) fs::create_symlink(data / f, tts / f);
    for (const char* model : {"CHN", "ENGW"}) fs::create_directory_symlink(data / model, tts / "Voice" / model);
    kv::sapi::VoiceTokenInfo voice;
    voice.name = u"KV Arden";
    voice.description = u"KV Arden";
    voice.clsid = kv::com::guidToString(CLSID_OrvkvrVspkEngine);
    voice.voiceData = u"C:\\Program Files\\Korvale\\TTS\\Voice";
    voice.attributes = {{u"Name", u"KV Arden"}, {u"Language", u"404"}, {u"Gender", u"Male"}, {u"Vendor", u"Korvale"}};
    voice.dwordAttributes = {{u"Internal", 1}};
    ASSERT_EQ(kv::sapi::registerVoiceToken(voice), S_OK);
    importRegistry(
        "[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n\"DefTTS\"=\"Name=KV Arden\"\n"
        "\"DefSAPI Female\"=\"Name=KV Arden\"\n\"DefSAPI Male\"=\"Name=KV Arden\"\n");
  }

  static constexpr const char* kDataFiles[] = {"mSyllableInfo.dat", "mDic.dat", "mPOS_PROB.dat", "mEnglishLexicon.dat",
                                               "mEnglishAlphabet.dat"};
};

TEST_F(RvttsInstalledVoicesTest, ChineseEnglishAndMixedText) {
  IRVTTS& o = object();
  // The engine of the process may have been made with other voices.
  o.SetRoleID(Arden);
  struct Text {
    const char* name;
    std::u16string text;
  };
  const Text texts[] = {{"Chinese", u"你好世界。"}, {"English", u"hello world."}, {"mixed", u"你好 hello 123。"}};
  for (const Text& t : texts) {
    SCOPED_TRACE(t.name);
    log_.clear();
    LONG rc = -1;
    o.TextOutsc(Bstr(t.text).get(), &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(pumpUntil([&] { return log_.count('E', DISPID_StatusOfTextOutSc) == 1; }));
    EXPECT_GE(log_.count('E', DISPID_Progress), 1u);
    const std::u16string path = file((std::string(t.name) + ".wav").c_str());
    o.TextOutWav(Bstr(t.text).get(), Bstr(path).get(), &rc);
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(pumpUntil([&] { return log_.count('E', DISPID_StatusOfTextOutWav) == 1; }));
    // At least half a second of speech.
    EXPECT_GT(wavSamples(path), 8000u);
  }
}

}  // namespace
