// The SAPI voice wrapper with the test engine: choosing the voice by its
// attributes, speaking to the sound card and into WAV files in a stream
// format, the voice codes of its failures, purge and notification.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/sapi/file_stream.h"
#include "platform/sapi/voice.h"
#include "platform/sapi/wav_file.h"
#include "platform/win32/error.h"
#include "platform/win32/paths.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/tests/core_test_support.h"

namespace coretest {
namespace {

// Bytes the test engine writes for `words` words of one fragment.
ULONGLONG engineBytes(ULONGLONG words, LONG rate = 0) {
  // For n words the test engine writes n tones of toneSamples(rate) samples at two bytes each and
  // n − 1 silent gaps between them, so two words give 2 · toneSamples · 2 bytes plus one gap of
  // kGapMs · kBytesPerMs bytes.
  return words * testengine::toneSamples(rate) * 2 + (words - 1) * testengine::kGapMs * testengine::kBytesPerMs;
}

// Each word adds "word " with its trailing space; 300 words make the half-minute text that the
// purge tests cut short.
std::u16string words(int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) text += u"word ";
  return text;
}

// Paths are handed to the voice as they stand; the file system is asked about the host path that
// hostPath derives from them.
bool exists(const std::u16string& path) { return std::filesystem::exists(kv::win32::hostPath(path)); }

using SapiVoiceTest = CoreFixture;

// For its first argument 1 the constructor sets the attributes "Name =KV Arden", and no voice is
// found for them: both outputs report kVoiceNotFound, and the last HRESULT is SPERR_NOT_FOUND.
TEST_F(SapiVoiceTest, AVoiceNamedBadlyFindsNoVoice) {
  CSapiVoice voice(1, SPSF_16kHz16BitMono);
  EXPECT_EQ(voice.Attributes(), u"Name =KV Arden");
  EXPECT_EQ(voice.SpeakToAudio(u"one"), ttscode::kVoiceNotFound);
  EXPECT_EQ(voice.SpeakToFile(u"one", file("none.wav")), ttscode::kVoiceNotFound);
  EXPECT_EQ(voice.LastHResult(), SPERR_NOT_FOUND);
  // The text quotes the attribute string exactly, space included.
  EXPECT_EQ(voice.ErrorText(ttscode::kVoiceNotFound), u"TTS Engine ( Name =KV Arden ) not found\n");
  // With attributes that name the test voice the same object speaks, so the earlier failure came
  // only from the choice of voice.
  EXPECT_TRUE(voice.SetAttributes(kTestVoice));
  EXPECT_EQ(voice.SpeakToAudio(u"one"), ttscode::kOk);
  // A string one character over kMaxAttributeChars is refused, and the previous attributes stay in
  // force.
  EXPECT_FALSE(voice.SetAttributes(std::u16string(CSapiVoice::kMaxAttributeChars + 1, u'x')));
  EXPECT_EQ(voice.Attributes(), kTestVoice);
}

// A file render uses the voice's output format; at 16 kHz 16-bit mono the data is exactly
// engineBytes(2).
TEST_F(SapiVoiceTest, WavFilesInTheStreamFormat) {
  CSapiVoice voice(1, SPSF_16kHz16BitMono);
  voice.SetAttributes(kTestVoice);
  voice.SetXmlFlag(0);
  const std::u16string wide = file("wide.wav");
  ASSERT_EQ(voice.SpeakToFile(u"alpha beta", wide), ttscode::kOk);
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(kv::win32::hostPath(wide), wav));
  EXPECT_EQ(wav.format.nSamplesPerSec, 16000u);
  EXPECT_EQ(wav.samples.size(), engineBytes(2));

  // 8 kHz 8-bit mono halves both the sample rate and the bytes per sample, so the same two words
  // come to about a quarter of engineBytes(2).
  voice.SetOutputFormat(SPSF_8kHz8BitMono);
  const std::u16string narrow = file("narrow.wav");
  ASSERT_EQ(voice.SpeakToFile(u"alpha beta", narrow), ttscode::kOk);
  std::string error;
  ASSERT_TRUE(kv::sapi::readWavFile(kv::win32::hostPath(narrow), wav, &error)) << error;
  EXPECT_EQ(wav.format.nSamplesPerSec, 8000u);
  EXPECT_EQ(wav.format.wBitsPerSample, 8);
  // Resampling may trim a few milliseconds at the end.
  EXPECT_NEAR(static_cast<double>(wav.samples.size()), engineBytes(2) / 4.0, 40);

  // The voice speaks to the sound card again afterwards, not into the file.
  const auto size = std::filesystem::file_size(kv::win32::hostPath(narrow));
  // After a file render the output is no ISpStream, which is what E_NOINTERFACE shows below, and
  // the file it wrote keeps its size.
  ASSERT_EQ(voice.SpeakToAudio(u"gamma"), ttscode::kOk);
  ComPtr<ISpStreamFormat> output;
  ASSERT_EQ(voice.Voice()->GetOutputStream(output.put()), S_OK);
  ComPtr<ISpStream> stream;
  EXPECT_EQ(output->QueryInterface(ISpStream::iid, stream.putVoid()), E_NOINTERFACE);
  EXPECT_EQ(std::filesystem::file_size(kv::win32::hostPath(narrow)), size);
}

// Format 0 gives kNoOutputFormat; -1, 69 and 2 fail when the file is bound, with kBindFileFailed;
// no case leaves a file behind.
TEST_F(SapiVoiceTest, FormatsThatWriteNoWav) {
  struct Case {
    LONG format;
    LONG code;
  };
  for (const Case& c : {Case{0, ttscode::kNoOutputFormat}, Case{-1, ttscode::kBindFileFailed},
                        Case{69, ttscode::kBindFileFailed}, Case{2, ttscode::kBindFileFailed}}) {
    // The output format is the constructor's second argument.
    CSapiVoice voice(1, c.format);
    voice.SetAttributes(kTestVoice);
    const std::u16string path = file("format.wav");
    EXPECT_EQ(voice.SpeakToFile(u"one", path), c.code) << c.format;
    EXPECT_FALSE(exists(path)) << c.format;
  }
}

// A voice whose engine cannot be loaded: the failure on the voice's own
// thread is a failure of the segment, not a silent success.
TEST_F(SapiVoiceTest, AnEngineThatCannotLoadFailsTheSegment) {
  // The token is found by its Name attribute, so the engine's failure to load shows up as
  // kSpeakFailed with a failing HRESULT, for both outputs, and not as kVoiceNotFound.
  kv::sapi::VoiceTokenInfo broken;
  broken.name = u"KV Broken";
  broken.description = u"KV Broken";
  broken.clsid = u"{0B0B0B0B-1111-2222-3333-444455556666}";
  broken.voiceData = testengine::kVoiceData;
  broken.attributes = {{u"Name", u"KV Broken"}};
  ASSERT_EQ(kv::sapi::registerVoiceToken(broken), S_OK);
  CSapiVoice voice(1, SPSF_16kHz16BitMono);
  voice.SetAttributes(u"Name=KV Broken");
  EXPECT_EQ(voice.SpeakToAudio(u"one"), ttscode::kSpeakFailed);
  EXPECT_TRUE(FAILED(voice.LastHResult()));
  EXPECT_EQ(voice.SpeakToFile(u"one", file("broken.wav")), ttscode::kSpeakFailed);
}

// A voice object that refuses SetVoice and passes everything else on.
class KV_COM_HIDDEN RefusingVoice final : public kv::com::ComObject<RefusingVoice, ISpVoice> {
 public:
  // Every method overridden here passes its call on to the wrapped voice, except SetVoice.
  explicit RefusingVoice(ComPtr<ISpVoice> inner) : inner_(std::move(inner)) {}
  HRESULT STDMETHODCALLTYPE SetNotifySink(ISpNotifySink* s) override { return inner_->SetNotifySink(s); }
  HRESULT STDMETHODCALLTYPE SetNotifyWindowMessage(HWND h, UINT m, WPARAM w, LPARAM l) override {
    return inner_->SetNotifyWindowMessage(h, m, w, l);
  }
  HRESULT STDMETHODCALLTYPE SetNotifyCallbackFunction(SPNOTIFYCALLBACK f, WPARAM w, LPARAM l) override {
    return inner_->SetNotifyCallbackFunction(f, w, l);
  }
  HRESULT STDMETHODCALLTYPE SetInterest(ULONGLONG e, ULONGLONG q) override { return inner_->SetInterest(e, q); }
  HRESULT STDMETHODCALLTYPE GetEvents(ULONG c, SPEVENT* e, ULONG* f) override { return inner_->GetEvents(c, e, f); }
  HRESULT STDMETHODCALLTYPE SetOutput(IUnknown* o, BOOL a) override { return inner_->SetOutput(o, a); }
  HRESULT STDMETHODCALLTYPE GetOutputStream(ISpStreamFormat** s) override { return inner_->GetOutputStream(s); }
  HRESULT STDMETHODCALLTYPE Pause() override { return inner_->Pause(); }
  HRESULT STDMETHODCALLTYPE Resume() override { return inner_->Resume(); }
  // Because of this refusal, the wrapper's choice of voice fails with E_ACCESSDENIED before any
  // text is spoken.
  HRESULT STDMETHODCALLTYPE SetVoice(ISpObjectToken*) override { return E_ACCESSDENIED; }
  HRESULT STDMETHODCALLTYPE GetVoice(ISpObjectToken** t) override { return inner_->GetVoice(t); }
  // Purges call Speak with a null text, so only calls with a real text are counted.
  HRESULT STDMETHODCALLTYPE Speak(LPCWSTR t, DWORD f, ULONG* n) override {
    if (t) ++speaks;
    return inner_->Speak(t, f, n);
  }
  HRESULT STDMETHODCALLTYPE GetStatus(SPVOICESTATUS* s, LPWSTR* b) override { return inner_->GetStatus(s, b); }
  HRESULT STDMETHODCALLTYPE SetRate(LONG r) override { return inner_->SetRate(r); }
  HRESULT STDMETHODCALLTYPE GetRate(LONG* r) override { return inner_->GetRate(r); }
  HRESULT STDMETHODCALLTYPE SetVolume(USHORT v) override { return inner_->SetVolume(v); }
  HRESULT STDMETHODCALLTYPE GetVolume(USHORT* v) override { return inner_->GetVolume(v); }
  HRESULT STDMETHODCALLTYPE WaitUntilDone(ULONG t) override { return inner_->WaitUntilDone(t); }
  int speaks = 0;  // Speak calls with a text

 private:
  ComPtr<ISpVoice> inner_;
};

// The MakeVoice hook is replaced, so that CSapiVoice speaks through a RefusingVoice wrapped around
// a real SAPI voice; made lets the test read that object's counter.
class KV_COM_HIDDEN RefusingSapiVoice : public CSapiVoice {
 public:
  using CSapiVoice::CSapiVoice;
  RefusingVoice* made = nullptr;

 protected:
  // If creating the inner voice or the wrapper fails, that HRESULT is returned and voice is left
  // as it was.
  HRESULT MakeVoice(ComPtr<ISpVoice>& voice) override {
    ComPtr<ISpVoice> inner;
    if (HRESULT hr = kv::sapi::createVoice(inner); FAILED(hr)) return hr;
    if (HRESULT hr = RefusingVoice::createObject(&made, inner); FAILED(hr)) return hr;
    voice = ComPtr<ISpVoice>::attach(made);
    return S_OK;
  }
};

// Both outputs fail with kSpeakFailed, and speaks stays 0: the refused SetVoice stops each request
// before its text reaches Speak.
TEST_F(SapiVoiceTest, AVoiceThatCannotBeChosenFails) {
  RefusingSapiVoice voice(1, SPSF_16kHz16BitMono);
  voice.SetAttributes(kTestVoice);
  EXPECT_EQ(voice.SpeakToAudio(u"one"), ttscode::kSpeakFailed);
  EXPECT_EQ(voice.LastHResult(), E_ACCESSDENIED);
  const std::u16string path = file("refused.wav");
  EXPECT_EQ(voice.SpeakToFile(u"one", path), ttscode::kSpeakFailed);
  ASSERT_NE(voice.made, nullptr);
  // Only the purges reached Speak.
  EXPECT_EQ(voice.made->speaks, 0);
  // The texts name the failure's own message, whatever error the showing
  // thread last had.
  SetLastError(ERROR_FILE_NOT_FOUND);
  // ErrorText formats the HRESULT that was stored with the failure, 80070005 in hex together with
  // its system message, and not the thread's last error that was just set; each code chooses its
  // own label line.
  EXPECT_EQ(voice.ErrorText(ttscode::kSpeakFailed),
            u"Error Code =80070005 \n\n Speak(..) failure \n\n Access is denied.\r\n");
  EXPECT_EQ(voice.ErrorText(ttscode::kBindFileFailed),
            u"Error Code =80070005 \n\n BindToFile(..) Failure \n\n Access is denied.\r\n");
  EXPECT_EQ(voice.ErrorText(ttscode::kOutputFailed),
            u"Error Code =80070005 \n\n Output stream failure \n\n Access is denied.\r\n");
}

// A purge from the client thread cuts a segment that a worker speaks: its
// wait ends at once.
TEST_F(SapiVoiceTest, PurgeEndsASegmentPromptly) {
  // A worker thread speaks the long text while this thread pumps messages until the voice reports
  // a word in progress (ulInputWordLen > 0), and only then calls Purge.
  CSapiVoice voice(1, SPSF_16kHz16BitMono);
  voice.SetAttributes(kTestVoice);
  const std::u16string text = words(300);  // half a minute
  std::atomic<bool> done{false};
  LONG code = -99;
  std::thread worker([&] {
    // code is read only after worker.join(), which orders this write before the read.
    code = voice.SpeakToAudio(text);
    done = true;
  });
  ASSERT_TRUE(pumpUntil([&] {
    ComPtr<ISpVoice> v = voice.Voice();
    SPVOICESTATUS status;
    return v && SUCCEEDED(v->GetStatus(&status, nullptr)) && status.ulInputWordLen > 0;
  }));
  const auto start = std::chrono::steady_clock::now();
  voice.Purge();
  // Up to five seconds are allowed for the worker to return, but the timing check below requires
  // under three.
  ASSERT_TRUE(pumpUntil([&] { return done.load(); }, 5000));
  worker.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // A purged segment still returns kOk.
  EXPECT_EQ(code, ttscode::kOk);
}

// A purge also stops a segment that waits for the voice while another
// thread speaks with it: the break of the sound card reaches a worker
// whatever holds the voice at that moment.
TEST_F(SapiVoiceTest, PurgeStopsASegmentWaitingForTheVoice) {
  // The first thread holds the voice while it speaks; the second, started once speech is under
  // way, blocks waiting for the voice, and a single Purge has to release both within three
  // seconds.
  CSapiVoice voice(1, SPSF_16kHz16BitMono);
  voice.SetAttributes(kTestVoice);
  std::atomic<int> done{0};
  std::thread first([&] {
    voice.SpeakToAudio(words(300));
    ++done;
  });
  ASSERT_TRUE(pumpUntil([&] {
    ComPtr<ISpVoice> v = voice.Voice();
    SPVOICESTATUS status;
    return v && SUCCEEDED(v->GetStatus(&status, nullptr)) && status.ulInputWordLen > 0;
  }));
  std::thread second([&] {
    voice.SpeakToAudio(words(300));
    ++done;
  });
  // The 100 ms give the second thread time to reach its wait before the purge.
  Sleep(100);  // the second waits for the voice lock
  const auto start = std::chrono::steady_clock::now();
  voice.Purge();
  ASSERT_TRUE(pumpUntil([&] { return done.load() == 2; }, 10000));
  first.join();
  second.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

TEST_F(SapiVoiceTest, NotificationGoesToTheFirstWindowItIsGiven) {
  struct Counter {
    // Each kNotifyMessage raises the int whose address is kept in the window's GWLP_USERDATA.
    static LRESULT proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
      if (msg == CSapiVoice::kNotifyMessage) ++*reinterpret_cast<int*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
      return DefWindowProcW(hwnd, msg, w, l);
    }
  };
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Counter::proc;
  wc.lpszClassName = u"KvVoiceNotifyTest";
  ASSERT_NE(RegisterClassW(&wc), 0);
  // HWND_MESSAGE makes a message-only window: it receives messages but is never shown.
  HWND window = CreateWindowExW(0, u"KvVoiceNotifyTest", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  int notified = 0;
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&notified));

  CSapiVoice voice(1, SPSF_16kHz16BitMono);
  voice.SetAttributes(kTestVoice);
  voice.EnableNotify(window);
  // A null handle leaves notification bound to the first window.
  voice.EnableNotify(nullptr);  // not a window: changes nothing
  ASSERT_EQ(voice.SpeakToAudio(u"one two"), ttscode::kOk);
  // Notifications come as window messages, so the count rises only while this thread pumps.
  ASSERT_TRUE(pumpUntil([&] { return notified > 0; }));
  // Every text-to-speech event waits for the client.
  SPEVENT e;
  ULONG fetched = 0;
  std::vector<WORD> ids;
  // The events are read one at a time until GetEvents stops returning exactly one; clearSpEvent
  // frees each event's data before the next read.
  while (voice.Voice()->GetEvents(1, &e, &fetched) == S_OK && fetched == 1) {
    ids.push_back(e.eEventId);
    kv::sapi::clearSpEvent(e);
  }
  ASSERT_FALSE(ids.empty());
  EXPECT_EQ(ids.front(), SPEI_START_INPUT_STREAM);
  // "one two" gives exactly two word boundaries.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), SPEI_WORD_BOUNDARY), 2);
  DestroyWindow(window);
}

}  // namespace
}  // namespace coretest
