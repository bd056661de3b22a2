// The client voice: queueing, events on the client's thread, purge, pause,
// rate and volume, voice changes by markup, notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

#include "platform/sapi/tests/voice_test_support.h"
#include "platform/sapi/wav_file.h"
#include "platform/win32/file_read.h"

namespace sapitest {
namespace {

using VoiceTest = VoiceFixture;

// The events of one request in the order the client took them:
// StartStream first, EndStream last, words at their source positions, and
// every event on the thread that owns the notification window.
TEST_F(VoiceTest, EventsArriveInOrderOnTheClientThread) {
  struct Case {
    const char* output;
    bool toStream;
  };
  for (const Case& c : {Case{"stream", true}, Case{"device", false}}) {
    SCOPED_TRACE(c.output);
    ComPtr<ISpVoice> voice = newVoice();
    ComPtr<ISpStream> stream;
    if (c.toStream) {
      stream = wavStream(file(std::string("order-") + c.output + ".wav"), SPSF_16kHz16BitMono);
      ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
    }
    EventRecorder recorder(voice.get());
    ULONG number = 0;
    ASSERT_EQ(voice->Speak(u"alpha beta gamma", SPF_ASYNC | SPF_IS_NOT_XML, &number), S_OK);
    EXPECT_EQ(number, 1u);
    ASSERT_TRUE(recorder.waitForEnds(1));

    const auto& seen = recorder.events;
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front().id, SPEI_START_INPUT_STREAM);
    EXPECT_EQ(seen.back().id, SPEI_END_INPUT_STREAM);
    EXPECT_EQ(seen.back().offset, engineBytes(3));
    std::vector<std::pair<LPARAM, WPARAM>> words;
    ULONGLONG last = 0;
    for (const Seen& e : seen) {
      EXPECT_EQ(e.thread, GetCurrentThreadId());
      EXPECT_EQ(e.stream, number);
      EXPECT_GE(e.offset, last);
      last = e.offset;
      if (e.id == SPEI_WORD_BOUNDARY) words.emplace_back(e.lParam, e.wParam);
    }
    EXPECT_EQ(words, (std::vector<std::pair<LPARAM, WPARAM>>{{0, 5}, {6, 4}, {11, 5}}));
    EXPECT_EQ(recorder.count(SPEI_PHONEME), 3u);
    EXPECT_EQ(recorder.count(SPEI_SENTENCE_BOUNDARY), 1u);
    EXPECT_EQ(recorder.count(SPEI_START_INPUT_STREAM), 1u);

    SPVOICESTATUS status;
    ASSERT_EQ(voice->GetStatus(&status, nullptr), S_OK);
    EXPECT_EQ(status.dwRunningState, SPRS_DONE);
    EXPECT_EQ(status.ulInputWordPos, 11u);
    EXPECT_EQ(status.ulInputWordLen, 5u);
    EXPECT_EQ(status.ulLastStreamQueued, 1u);
  }
}

TEST_F(VoiceTest, AsyncRequestsAreSpokenInQueueOrder) {
  ComPtr<ISpVoice> voice = newVoice();
  const auto path = file("queue.wav");
  ComPtr<ISpStream> stream = wavStream(path, SPSF_16kHz16BitMono);
  ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
  EventRecorder recorder(voice.get());
  const char16_t* texts[] = {u"one", u"two two", u"three three three"};
  for (ULONG i = 0; i < 3; ++i) {
    ULONG number = 0;
    ASSERT_EQ(voice->Speak(texts[i], SPF_ASYNC, &number), S_OK);
    EXPECT_EQ(number, i + 1);
  }
  ASSERT_EQ(voice->WaitUntilDone(30000), S_OK);
  ASSERT_TRUE(recorder.waitForEnds(3));

  std::vector<std::pair<WORD, ULONG>> bounds;
  for (const Seen& e : recorder.events)
    if (e.id == SPEI_START_INPUT_STREAM || e.id == SPEI_END_INPUT_STREAM) bounds.emplace_back(e.id, e.stream);
  EXPECT_EQ(bounds, (std::vector<std::pair<WORD, ULONG>>{{SPEI_START_INPUT_STREAM, 1},
                                                         {SPEI_END_INPUT_STREAM, 1},
                                                         {SPEI_START_INPUT_STREAM, 2},
                                                         {SPEI_END_INPUT_STREAM, 2},
                                                         {SPEI_START_INPUT_STREAM, 3},
                                                         {SPEI_END_INPUT_STREAM, 3}}));
  ASSERT_EQ(stream->Close(), S_OK);
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(path, wav));
  EXPECT_EQ(wav.samples.size(), engineBytes(1) + engineBytes(2) + engineBytes(3));
}

// A purge from another thread stops a long request at once: the wait of
// the client thread ends (it would take a minute otherwise), the request
// still ends with EndStream, and what was queued behind it never starts.
TEST_F(VoiceTest, PurgeEndsWaitUntilDonePromptly) {
  ComPtr<ISpVoice> voice = newVoice();
  EventRecorder recorder(voice.get());
  std::u16string longText;
  for (int i = 0; i < 500; ++i) longText += u"word ";
  ULONG first = 0, second = 0;
  ASSERT_EQ(voice->Speak(longText.c_str(), SPF_ASYNC, &first), S_OK);
  ASSERT_EQ(voice->Speak(u"queued behind", SPF_ASYNC, &second), S_OK);
  ASSERT_TRUE(pumpUntil([&] { return recorder.count(SPEI_WORD_BOUNDARY) >= 1; }));

  std::thread purger([&] {
    Sleep(200);
    voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr);
  });
  EXPECT_EQ(voice->WaitUntilDone(20000), S_OK);
  purger.join();
  ASSERT_TRUE(recorder.waitForEnds(1));
  pumpUntil([] { return false; }, 200);

  EXPECT_EQ(recorder.count(SPEI_END_INPUT_STREAM), 1u);
  EXPECT_EQ(recorder.events.back().id, SPEI_END_INPUT_STREAM);
  EXPECT_EQ(recorder.events.back().stream, first);
  EXPECT_LT(recorder.count(SPEI_WORD_BOUNDARY), 500u);
  for (const Seen& e : recorder.events) EXPECT_NE(e.stream, second);
}

TEST_F(VoiceTest, WaitUntilDoneTimesOutWithSFalse) {
  ComPtr<ISpVoice> voice = newVoice();
  ASSERT_EQ(voice->Speak(u"a b c d e f g h i j k l", SPF_ASYNC, nullptr), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(50), S_FALSE);
  EXPECT_EQ(voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(20000), S_OK);
}

// Pauses count: speech goes on only after as many resumes as pauses.
TEST_F(VoiceTest, PausesCountAndHoldSpeech) {
  ComPtr<ISpVoice> voice = newVoice();
  ASSERT_EQ(voice->Pause(), S_OK);
  ASSERT_EQ(voice->Pause(), S_OK);
  ASSERT_EQ(voice->Speak(u"held words", SPF_ASYNC, nullptr), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(300), S_FALSE);
  ASSERT_EQ(voice->Resume(), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(300), S_FALSE);
  ASSERT_EQ(voice->Resume(), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(20000), S_OK);
  // A resume too many changes nothing.
  EXPECT_EQ(voice->Resume(), S_OK);
  ASSERT_EQ(voice->Speak(u"free", SPF_ASYNC, nullptr), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(20000), S_OK);
}

// A purge while paused drops the speech; the voice stays paused.
TEST_F(VoiceTest, PurgeWhilePausedEndsTheRequest) {
  ComPtr<ISpVoice> voice = newVoice();
  EventRecorder recorder(voice.get());
  ASSERT_EQ(voice->Pause(), S_OK);
  ASSERT_EQ(voice->Speak(u"never heard", SPF_ASYNC, nullptr), S_OK);
  // Started (its StartStream is heard at once), then held by the pause.
  ASSERT_TRUE(pumpUntil([&] { return recorder.count(SPEI_START_INPUT_STREAM) == 1; }));
  ASSERT_EQ(voice->Speak(nullptr, SPF_PURGEBEFORESPEAK, nullptr), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(20000), S_OK);
  ASSERT_TRUE(recorder.waitForEnds(1));
  EXPECT_EQ(recorder.count(SPEI_WORD_BOUNDARY), 0u);
  ASSERT_EQ(voice->Speak(u"later", SPF_ASYNC, nullptr), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(300), S_FALSE);
  ASSERT_EQ(voice->Resume(), S_OK);
  EXPECT_EQ(voice->WaitUntilDone(20000), S_OK);
}

// The engine hears the voice's rate (the tone's length) and volume (its
// amplitude); the voice reports what was set.
TEST_F(VoiceTest, RateAndVolumeReachTheEngine) {
  struct Case {
    LONG rate;
    USHORT volume;
  };
  const Case cases[] = {{0, 100}, {10, 100}, {-10, 100}, {0, 50}, {5, 20}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " volume " << c.volume);
    ComPtr<ISpVoice> voice = newVoice();
    ASSERT_EQ(voice->SetRate(c.rate), S_OK);
    ASSERT_EQ(voice->SetVolume(c.volume), S_OK);
    LONG rate = 99;
    USHORT volume = 999;
    ASSERT_EQ(voice->GetRate(&rate), S_OK);
    ASSERT_EQ(voice->GetVolume(&volume), S_OK);
    EXPECT_EQ(rate, c.rate);
    EXPECT_EQ(volume, c.volume);

    const auto path = file("rate" + std::to_string(n++) + ".wav");
    ComPtr<ISpStream> stream = wavStream(path, SPSF_16kHz16BitMono);
    ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
    ASSERT_EQ(voice->Speak(u"tone", 0, nullptr), S_OK);
    ASSERT_EQ(stream->Close(), S_OK);
    kv::sapi::WavData wav;
    ASSERT_TRUE(kv::sapi::readWavFile(path, wav));
    EXPECT_EQ(wav.samples.size(), engineBytes(1, c.rate));
    int peak = 0;
    for (size_t i = 0; i + 1 < wav.samples.size(); i += 2)
      peak =
          std::max(peak, std::abs(static_cast<int>(static_cast<int16_t>(wav.samples[i] | (wav.samples[i + 1] << 8)))));
    EXPECT_NEAR(peak, testengine::kFullAmplitude * c.volume / 100.0, 20.0);
  }
}

// "A volume of 115 is refused", and so is a rate beyond ±10; a refused
// value leaves the voice as it was.
TEST_F(VoiceTest, RefusesRateAndVolumeOutOfRange) {
  ComPtr<ISpVoice> voice = newVoice();
  ASSERT_EQ(voice->SetRate(3), S_OK);
  ASSERT_EQ(voice->SetVolume(40), S_OK);
  struct Case {
    bool isRate;
    LONG value;
    HRESULT expected;
  };
  const Case cases[] = {{false, 115, E_INVALIDARG}, {false, 101, E_INVALIDARG}, {false, 100, S_OK}, {false, 0, S_OK},
                        {true, 11, E_INVALIDARG},   {true, -11, E_INVALIDARG},  {true, 10, S_OK},   {true, -10, S_OK}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.isRate ? "rate " : "volume ") << c.value);
    LONG rateBefore = 0;
    USHORT volumeBefore = 0;
    voice->GetRate(&rateBefore);
    voice->GetVolume(&volumeBefore);
    HRESULT hr = c.isRate ? voice->SetRate(c.value) : voice->SetVolume(static_cast<USHORT>(c.value));
    EXPECT_EQ(hr, c.expected);
    LONG rate = 0;
    USHORT volume = 0;
    voice->GetRate(&rate);
    voice->GetVolume(&volume);
    if (FAILED(c.expected)) {
      EXPECT_EQ(rate, rateBefore);
      EXPECT_EQ(volume, volumeBefore);
    } else {
      EXPECT_EQ(c.isRate ? rate : static_cast<LONG>(volume), c.value);
    }
  }
}

// <voice required="Name=..."> switches to that voice's engine with a
// VoiceChange event carrying its token, and back at its end; a <voice> that
// no voice meets keeps the current one.
TEST_F(VoiceTest, VoiceMarkupSwitchesEngines) {
  installSecondVoice();
  ComPtr<ISpVoice> voice = newVoice();
  ComPtr<ISpObjectToken> first;
  ASSERT_EQ(kv::sapi::findBestVoiceToken(u"Name=KV Test Voice", u"", first), S_OK);
  ASSERT_EQ(voice->SetVoice(first.get()), S_OK);
  LPWSTR firstId = nullptr;
  ASSERT_EQ(first->GetId(&firstId), S_OK);
  const std::u16string testVoiceId = firstId;
  CoTaskMemFree(firstId);
  EXPECT_EQ(testVoiceId, std::u16string(kv::sapi::kVoiceTokensId) + testengine::kVoiceName);

  EventRecorder recorder(voice.get());
  const char16_t* text =
      u"<speak>a <voice required=\"Name=KV Second Voice\">bb cc</voice> dd "
      u"<voice required=\"Name=Nobody\">ee</voice></speak>";
  ASSERT_EQ(voice->Speak(text, SPF_ASYNC | SPF_IS_XML, nullptr), S_OK);
  ASSERT_TRUE(recorder.waitForEnds(1));

  std::vector<std::u16string> order;  // voice changes and words, as heard
  for (const Seen& e : recorder.events) {
    if (e.id == SPEI_VOICE_CHANGE) order.push_back(u"voice:" + e.token);
    if (e.id == SPEI_WORD_BOUNDARY) order.push_back(std::u16string(text + e.lParam, e.wParam));
  }
  const std::u16string second = std::u16string(kv::sapi::kVoiceTokensId) + kSecondVoice;
  EXPECT_EQ(order, (std::vector<std::u16string>{u"a", u"voice:" + second, u"bb", u"cc", u"voice:" + testVoiceId, u"dd",
                                                u"ee"}));
  // One engine run per voice segment: a, bb cc, dd, ee.
  EXPECT_EQ(recorder.events.back().offset, 3 * engineBytes(1) + engineBytes(2));
}

// The suite's clients look voices up by attribute strings; a blank before
// "=" names another attribute, which no voice has.
TEST_F(VoiceTest, AttributeWithBlankFindsNoVoice) {
  struct Case {
    const char16_t* required;
    HRESULT expected;
  };
  for (const Case& c : {Case{u"Name =KV Arden", SPERR_NOT_FOUND}, Case{u"Name=KV Arden", SPERR_NOT_FOUND},
                        Case{u"Name =KV Test Voice", SPERR_NOT_FOUND}, Case{u"Name=KV Test Voice", S_OK}}) {
    ComPtr<ISpObjectToken> token;
    EXPECT_EQ(kv::sapi::findBestVoiceToken(c.required, u"", token), c.expected);
    if (SUCCEEDED(c.expected)) {
      ComPtr<ISpVoice> voice = newVoice();
      EXPECT_EQ(voice->SetVoice(token.get()), S_OK);
      EXPECT_EQ(voice->Speak(u"found", 0, nullptr), S_OK);
    }
  }
}

// A bookmark's name comes as the caller's own copy (freed by clearSpEvent),
// and the status tells the last bookmark heard.
TEST_F(VoiceTest, BookmarksComeAsCopiesTheCallerFrees) {
  ComPtr<ISpVoice> voice = newVoice();
  ASSERT_EQ(voice->Speak(u"<bookmark mark=\"42 answer\"/>word", SPF_IS_XML, nullptr), S_OK);
  SPEVENT events[8];
  ULONG fetched = 0;
  ASSERT_EQ(voice->GetEvents(8, events, &fetched), S_FALSE);
  bool found = false;
  for (ULONG i = 0; i < fetched; ++i) {
    if (events[i].eEventId == SPEI_TTS_BOOKMARK) {
      found = true;
      EXPECT_EQ(events[i].elParamType, SPET_LPARAM_IS_STRING);
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(events[i].lParam)), u"42 answer");
      EXPECT_EQ(events[i].wParam, 42u);
    }
    kv::sapi::clearSpEvent(events[i]);
  }
  EXPECT_TRUE(found);
  SPVOICESTATUS status;
  LPWSTR bookmark = nullptr;
  ASSERT_EQ(voice->GetStatus(&status, &bookmark), S_OK);
  EXPECT_EQ(std::u16string(bookmark), u"42 answer");
  EXPECT_EQ(status.lBookmarkId, 42);
  CoTaskMemFree(bookmark);
}

// Only the events of the queued interest wait for GetEvents.
TEST_F(VoiceTest, InterestSelectsTheEventsKept) {
  ComPtr<ISpVoice> voice = newVoice();
  EXPECT_EQ(voice->SetInterest(SPFEI(SPEI_WORD_BOUNDARY), SPFEI(SPEI_WORD_BOUNDARY) | SPFEI(SPEI_PHONEME)),
            E_INVALIDARG);
  ASSERT_EQ(voice->SetInterest(SPFEI_ALL_TTS_EVENTS, SPFEI(SPEI_END_INPUT_STREAM)), S_OK);
  ASSERT_EQ(voice->Speak(u"two words", 0, nullptr), S_OK);
  SPEVENT events[4];
  ULONG fetched = 0;
  ASSERT_EQ(voice->GetEvents(4, events, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_EQ(events[0].eEventId, SPEI_END_INPUT_STREAM);
}

// Callbacks and sinks run on the thread that registered them, which takes
// its messages, never on the audio thread.
class CountingSink final : public kv::com::ComObject<CountingSink, ISpNotifySink> {
 public:
  HRESULT STDMETHODCALLTYPE Notify() override {
    threads.push_back(GetCurrentThreadId());
    return S_OK;
  }
  std::vector<DWORD> threads;
};

std::vector<DWORD> callbackThreads;
void notifyCallback(WPARAM wParam, LPARAM lParam) {
  EXPECT_EQ(wParam, 7u);
  EXPECT_EQ(lParam, 9);
  callbackThreads.push_back(GetCurrentThreadId());
}

TEST_F(VoiceTest, NotificationsRunOnTheRegisteringThread) {
  for (bool useSink : {false, true}) {
    SCOPED_TRACE(useSink ? "sink" : "callback");
    ComPtr<ISpVoice> voice = newVoice();
    callbackThreads.clear();
    CountingSink* sink = nullptr;
    ASSERT_EQ(CountingSink::createObject(&sink), S_OK);
    ComPtr<CountingSink> held = ComPtr<CountingSink>::attach(sink);
    if (useSink) {
      ASSERT_EQ(voice->SetNotifySink(sink), S_OK);
    } else {
      ASSERT_EQ(voice->SetNotifyCallbackFunction(&notifyCallback, 7, 9), S_OK);
    }
    const std::vector<DWORD>& threads = useSink ? sink->threads : callbackThreads;
    ASSERT_EQ(voice->Speak(u"notify me", SPF_ASYNC, nullptr), S_OK);
    ASSERT_TRUE(pumpUntil([&] {
      SPEVENT e;
      ULONG fetched = 0;
      while (voice->GetEvents(1, &e, &fetched) == S_OK && fetched == 1) kv::sapi::clearSpEvent(e);
      return !threads.empty() && voice->WaitUntilDone(0) == S_OK;
    }));
    for (DWORD t : threads) EXPECT_EQ(t, GetCurrentThreadId());
    if (useSink) {
      ASSERT_EQ(voice->SetNotifySink(nullptr), S_OK);
    }
  }
}

// With SPF_IS_FILENAME the text names a file whose contents are spoken
// (UTF-16 or UTF-8 with their marks, else ANSI text).
TEST_F(VoiceTest, SpeaksTheContentsOfAFile) {
  struct Case {
    const char* name;
    std::string bytes;
    size_t words;
  };
  const Case cases[] = {{"utf8.txt", "\xEF\xBB\xBFthree little words", 3},
                        {"utf16.txt", std::string("\xFF\xFEh\0i\0 \0y\0o\0", 12), 2},
                        {"ansi.txt", "plain ansi text here", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      std::ofstream out(file(c.name), std::ios::binary);
      out << c.bytes;
    }
    ComPtr<ISpVoice> voice = newVoice();
    const auto path = file(std::string(c.name) + ".wav");
    ComPtr<ISpStream> stream = wavStream(path, SPSF_16kHz16BitMono);
    ASSERT_EQ(voice->SetOutput(stream.get(), TRUE), S_OK);
    const std::u16string name = kv::win32::fromUtf8(file(c.name).string());
    ASSERT_EQ(voice->Speak(name.c_str(), SPF_IS_FILENAME, nullptr), S_OK);
    ASSERT_EQ(stream->Close(), S_OK);
    kv::sapi::WavData wav;
    ASSERT_TRUE(kv::sapi::readWavFile(path, wav));
    EXPECT_EQ(wav.samples.size(), engineBytes(c.words));
  }
  ComPtr<ISpVoice> voice = newVoice();
  const std::u16string missing = kv::win32::fromUtf8(file("missing.txt").string());
  EXPECT_EQ(voice->Speak(missing.c_str(), SPF_IS_FILENAME, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  // Only a regular file is read, and no more than the longest text.
  std::filesystem::create_directories(file("folder.txt"));
  std::filesystem::create_symlink("/dev/zero", file("zero.txt"));
  std::ofstream(file("long.txt"), std::ios::binary) << std::string(kv::win32::kMaxTextChars + 1, 'a');
  const struct {
    const char* name;
    DWORD error;
  } refused[] = {
      {"folder.txt", ERROR_ACCESS_DENIED}, {"zero.txt", ERROR_ACCESS_DENIED}, {"long.txt", ERROR_FILE_TOO_LARGE}};
  for (const auto& c : refused) {
    const std::u16string name = kv::win32::fromUtf8(file(c.name).string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(voice->Speak(name.c_str(), SPF_IS_FILENAME, nullptr), HRESULT_FROM_WIN32(c.error)) << c.name;
    EXPECT_NE(testing::internal::GetCapturedStderr().find(c.name), std::string::npos) << c.name;
  }
}

TEST_F(VoiceTest, SetOutputRefusesUnboundStreamsAndOtherObjects) {
  ComPtr<ISpVoice> voice = newVoice();
  ComPtr<ISpStream> unbound;
  ASSERT_EQ(kv::sapi::createStream(unbound), S_OK);
  EXPECT_EQ(voice->SetOutput(unbound.get(), TRUE), SPERR_UNINITIALIZED);
  ComPtr<ISpVoice> other = newVoice();
  EXPECT_EQ(voice->SetOutput(other.get(), TRUE), E_INVALIDARG);
  // The default output is an object of its own that can be set again.
  ComPtr<ISpStreamFormat> current;
  ASSERT_EQ(voice->GetOutputStream(current.put()), S_OK);
  EXPECT_EQ(voice->SetOutput(current.get(), FALSE), S_OK);
  EXPECT_EQ(voice->Speak(u"text", SPF_IS_XML | SPF_IS_NOT_XML, nullptr), E_INVALIDARG);
  EXPECT_EQ(voice->Speak(nullptr, SPF_ASYNC, nullptr), E_POINTER);
}

}  // namespace
}  // namespace sapitest
