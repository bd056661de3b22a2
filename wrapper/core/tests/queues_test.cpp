// The sound-card and WAV queues with the test engine: the notices of a
// request in their order, workers and TaskMax, failures, break, many
// requests at once, synchronous renders and the engine's end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/sapi/wav_file.h"
#include "platform/win32/message_box.h"
#include "platform/win32/paths.h"
#include "wrapper/core/result_codes.h"
#include "wrapper/core/tests/core_test_support.h"
#include "wrapper/core/tts_enums.h"

namespace coretest {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr UINT kProgress = ttsnotice::kProgress;
constexpr UINT kSound = ttsnotice::kSoundStatus;
constexpr UINT kWav = ttsnotice::kWavStatus;
const ClientMessage kProgressMsg{kProgress, 0, 0};
const ClientMessage kSoundThreadEnd{0, ttsnotice::kSoundThreadEnd, 0};
const ClientMessage kWavThreadEnd{0, ttsnotice::kWavThreadEnd, 0};

std::filesystem::path host(const std::u16string& path) { return kv::win32::hostPath(path); }

// A text of `n` words: a tenth of a second each with the test voice.
std::u16string words(int n) {
  std::u16string text;
  for (int i = 0; i < n; ++i) text += u"word ";
  return text;
}

class QueuesTest : public CoreFixture {
 protected:
  // Handles messages a little longer, so that a notice that should not come
  // has had its chance.
  void settle() {
    pumpUntil([] { return false; }, 300);
  }
  bool waitFor(UINT offset, WPARAM wParam = 0, size_t n = 1) {
    return pumpUntil([&] { return client().count(offset, wParam) >= n; });
  }
  // The Chinese voice is in the middle of a segment.
  bool waitUntilSpeaking() {
    return pumpUntil([&] {
      ComPtr<ISpVoice> v = engine().ChineseVoice().Voice();
      SPVOICESTATUS status;
      return v && SUCCEEDED(v->GetStatus(&status, nullptr)) && status.ulInputWordLen > 0;
    });
  }
  // The English voice is the test voice too, so that UseSAPI splits texts
  // into segments for both voices.
  void useBothVoices() {
    engine().SetVoiceType('e');
    engine().SetUseSAPI(1);
  }
};

TEST_F(QueuesTest, OneSoundRequestInOrder) {
  EXPECT_EQ(engine().IsStop(), 1);
  engine().SpeakText(u"alpha beta");
  ASSERT_TRUE(waitFor(kSound));
  settle();
  EXPECT_EQ(client().messages(), (std::vector<ClientMessage>{kProgressMsg, kSoundThreadEnd, {kSound, 0, 0}}));
  EXPECT_EQ(owner().kinds(), (std::vector<LONG>{ttsnotice::kProgress, ttsnotice::kSoundStatus}));
  EXPECT_EQ(engine().IsStop(), 1);
}

TEST_F(QueuesTest, OneWavRequestInOrder) {
  const std::u16string path = file("one.wav");
  EXPECT_EQ(engine().SpeakToWav(u"alpha beta", path, 0), ttscode::kOk);
  ASSERT_TRUE(waitFor(kWav));
  settle();
  EXPECT_EQ(client().messages(), (std::vector<ClientMessage>{kProgressMsg, kWavThreadEnd, {kWav, 0, 0}}));
  EXPECT_EQ(owner().kinds(), (std::vector<LONG>{ttsnotice::kProgress, ttsnotice::kWavStatus}));
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(host(path), wav));
  EXPECT_EQ(wav.format.nSamplesPerSec, 16000u);
  EXPECT_EQ(wav.samples.size(), 2 * testengine::toneSamples(0) * 2 + testengine::kGapMs * testengine::kBytesPerMs);
}

TEST_F(QueuesTest, TaskMaxStartsASecondWavWorker) {
  importRegistry("[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n\"TaskMax\"=\"2\"\n");
  ASSERT_EQ(engine().WavQueue().TaskMax(), 2);
  const std::u16string paths[] = {file("a.wav"), file("b.wav"), file("c.wav")};
  for (const auto& path : paths) engine().SpeakToWav(u"one two", path, 0);
  ASSERT_TRUE(waitFor(kWav));
  settle();
  EXPECT_EQ(client().count(0, ttsnotice::kWavThreadEnd), 2u);
  EXPECT_EQ(client().count(kProgress), 3u);
  EXPECT_EQ(client().count(kWav), 1u);
  EXPECT_EQ(client().messages().back(), (ClientMessage{kWav, 0, 0}));
  for (const auto& path : paths) EXPECT_TRUE(std::filesystem::exists(host(path)));
}

// Two requests in a row go to one worker; a request after it ended starts
// another.
TEST_F(QueuesTest, SoundRequestsShareTheirWorker) {
  engine().SpeakText(u"one");
  engine().SpeakText(u"two");
  ASSERT_TRUE(waitFor(kSound));
  EXPECT_EQ(client().count(kProgress), 2u);
  EXPECT_EQ(client().count(0, ttsnotice::kSoundThreadEnd), 1u);
  engine().SpeakText(u"three");
  ASSERT_TRUE(waitFor(kSound, 0, 2));
  EXPECT_EQ(client().count(0, ttsnotice::kSoundThreadEnd), 2u);
}

// A role whose voice is not installed fails once with its code: one notice
// to the owner, the code to the client, no completion after it.
TEST_F(QueuesTest, AFailureIsReportedOnceWithItsCode) {
  struct Case {
    const char* name;
    bool wav;
  };
  for (const Case& c : {Case{"sound", false}, Case{"wav", true}}) {
    SCOPED_TRACE(c.name);
    engine_.reset();
    kv::win32::MessageBoxRecorder boxes;
    engine().EnableErrMsg(1);
    engine().SetRole(Brisa);
    const UINT status = c.wav ? kWav : kSound;
    if (c.wav)
      engine().SpeakToWav(u"one", file("fail.wav"), 0);
    else
      engine().SpeakText(u"one");
    ASSERT_TRUE(waitFor(0, c.wav ? ttsnotice::kWavThreadEnd : ttsnotice::kSoundThreadEnd));
    settle();
    EXPECT_EQ(client().messages(), (std::vector<ClientMessage>{{status, 0, ttscode::kVoiceNotFound},
                                                               c.wav ? kWavThreadEnd : kSoundThreadEnd}));
    EXPECT_EQ(owner().kinds(), std::vector<LONG>{static_cast<LONG>(status)});
    EXPECT_EQ(engine().IsStop(), 1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, u"TTS Engine ( Name=KV Brisa ) not found\n");
  }
}

// The missing English partner of the sound card only leaves its runs
// unspoken; in a WAV file it is a failure.
TEST_F(QueuesTest, AMissingEnglishPartner) {
  engine().SetUseSAPI(1);
  engine().SpeakText(u"中 abc");
  ASSERT_TRUE(waitFor(kSound));
  EXPECT_EQ(client().count(kProgress), 2u);
  EXPECT_EQ(client().messages().back(), (ClientMessage{kSound, 0, 0}));
  EXPECT_GT(owner().advanced(), 0);
  EXPECT_EQ(owner().wordBase(), 0);  // back to 0 when the queue finished
  engine().SpeakToWav(u"中 abc", file("partner.wav"), 0);
  ASSERT_TRUE(waitFor(0, ttsnotice::kWavThreadEnd));
  EXPECT_EQ(client().messages().back(), kWavThreadEnd);
  EXPECT_EQ(client().count(kWav), 1u);
  EXPECT_EQ(client().messages()[client().messages().size() - 2], (ClientMessage{kWav, 0, ttscode::kVoiceNotFound}));
}

TEST_F(QueuesTest, BreakEndsSpeechPromptly) {
  engine().SpeakText(words(300));  // half a minute
  ASSERT_TRUE(waitUntilSpeaking());
  const auto start = Clock::now();
  engine().Break();
  // The old worker is still listed: what comes now is dropped.
  engine().SpeakText(u"dropped");
  ASSERT_TRUE(waitFor(0, ttsnotice::kSoundThreadEnd));
  EXPECT_LT(Clock::now() - start, 3s);
  settle();
  EXPECT_EQ(client().messages(), std::vector<ClientMessage>{kSoundThreadEnd});
  EXPECT_TRUE(owner().kinds().empty());
  EXPECT_EQ(engine().IsStop(), 1);
  // Speech after the break is spoken as usual.
  client().clear();
  engine().SpeakText(u"again");
  ASSERT_TRUE(waitFor(kSound));
  EXPECT_EQ(client().messages(), (std::vector<ClientMessage>{kProgressMsg, kSoundThreadEnd, {kSound, 0, 0}}));
}

// Paused voices hold the speech until resumed; a break ends it all the same.
TEST_F(QueuesTest, PausedSpeechWaitsForResumeOrBreak) {
  engine().Pause();
  engine().SpeakText(u"one two");
  settle();
  EXPECT_EQ(client().count(kProgress), 0u);
  engine().Resume();
  ASSERT_TRUE(waitFor(kSound));

  engine().Pause();
  engine().SpeakText(words(10));
  settle();
  engine().Break();
  ASSERT_TRUE(waitFor(0, ttsnotice::kSoundThreadEnd, 2));
  EXPECT_EQ(client().count(kProgress), 1u);
  engine().Resume();
}

TEST_F(QueuesTest, BreakStopsAWavRenderBetweenSegments) {
  useBothVoices();
  std::u16string text;
  for (int i = 0; i < 200; ++i) text += u"中 a ";
  const std::u16string path = file("broken.wav");
  engine().SpeakToWav(text, path, 0);
  ASSERT_TRUE(waitFor(kProgress));
  const auto start = Clock::now();
  engine().Break();
  EXPECT_LT(Clock::now() - start, 3s);
  const size_t progress = client().count(kProgress);
  settle();
  EXPECT_EQ(client().count(kProgress), progress);
  EXPECT_LT(progress, 400u);
  EXPECT_EQ(client().messages().back(), kWavThreadEnd);
  EXPECT_EQ(client().count(kWav), 0u);
  // What was rendered is joined; no part is left.
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(host(path), wav));
  EXPECT_GT(wav.samples.size(), 0u);
  for (const auto& entry : std::filesystem::directory_iterator(host(path).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find("broken.wav-"), std::string::npos) << entry.path();
}

// Requests that come while workers leave are never lost with them: a
// thousand sound-card requests, half back to back, half in bursts between
// which the worker runs out of work.
TEST_F(QueuesTest, AThousandSoundRequestsLoseNothing) {
  constexpr int kRequests = 1000;
  // Empty texts: one empty segment each, spoken and reported.
  for (int i = 0; i < kRequests / 2; ++i) engine().SpeakText(u"");
  std::srand(7);
  for (int i = kRequests / 2; i < kRequests;) {
    for (int burst = 1 + std::rand() % 8; burst > 0 && i < kRequests; --burst, ++i) engine().SpeakText(u"");
    const DWORD pause = static_cast<DWORD>(std::rand() % 60);
    pumpUntil([] { return false; }, pause);
  }
  engine().WaitUntilDone();
  settle();
  EXPECT_EQ(client().count(kProgress), static_cast<size_t>(kRequests));
  EXPECT_EQ(owner().count(ttsnotice::kProgress), static_cast<size_t>(kRequests));
  EXPECT_EQ(client().messages().back(), (ClientMessage{kSound, 0, 0}));
}

// WAV workers of three requests each, started and leaving all the time.
TEST_F(QueuesTest, ManyWavRequestsAtOnceLoseNothing) {
  importRegistry("[HKEY_CURRENT_USER\\Software\\Korvale\\Sonaline V3]\n\"TaskMax\"=\"3\"\n");
  constexpr int kRequests = 200;
  auto name = [](int i) { return "many-" + std::to_string(i) + ".wav"; };
  for (int i = 0; i < kRequests; ++i) engine().SpeakToWav(u"a", file(name(i).c_str()), 0);
  engine().WaitUntilDone();
  settle();
  EXPECT_EQ(client().count(kProgress), static_cast<size_t>(kRequests));
  EXPECT_GE(client().count(0, ttsnotice::kWavThreadEnd), static_cast<size_t>(kRequests / 3));
  EXPECT_EQ(client().messages().back(), (ClientMessage{kWav, 0, 0}));
  for (int i = 0; i < kRequests; ++i) EXPECT_TRUE(std::filesystem::exists(host(file(name(i).c_str())))) << i;
}

// Workers send to the client window while its thread waits for them.
TEST_F(QueuesTest, WaitUntilDoneServesTheClientWindow) {
  engine().SpeakText(u"one two");
  engine().SpeakToWav(u"three", file("wait.wav"), 0);
  engine().WaitUntilDone();
  EXPECT_EQ(client().count(kSound), 1u);
  EXPECT_EQ(client().count(kWav), 1u);
  EXPECT_EQ(engine().IsStop(), 1);
}

// A setter called while a request is spoken holds for the next request.
TEST_F(QueuesTest, SettersDuringARequestHold) {
  engine().SpeakText(words(5));
  ASSERT_TRUE(waitUntilSpeaking());
  engine().SetWavLenOfChi(10);
  engine().SetVolume(60);
  ASSERT_TRUE(waitFor(kSound));
  EXPECT_EQ(engine().CurrentParams()[SpeakParams::kChineseLength], 10);
  EXPECT_EQ(engine().CurrentParams()[SpeakParams::kChineseVolume], 60);
  engine().SpeakText(u"next");
  ASSERT_TRUE(waitFor(kSound, 0, 2));
  LONG rate = 0;
  USHORT volume = 0;
  engine().ChineseVoice().Voice()->GetRate(&rate);
  engine().ChineseVoice().Voice()->GetVolume(&volume);
  EXPECT_EQ(rate, 8);
  EXPECT_EQ(volume, 85);
}

TEST_F(QueuesTest, SynchronousRenderOnTheCallersThread) {
  useBothVoices();
  const std::u16string path = file("sync.wav");
  EXPECT_EQ(engine().SpeakToWav(u"中 abc", path, 1), ttscode::kOk);
  // Progress was sent straight to this thread's window; the completion
  // follows at once, and the owner's notices wait in the queue.
  EXPECT_EQ(client().messages(), (std::vector<ClientMessage>{kProgressMsg, kProgressMsg, {kWav, 0, 0}}));
  settle();
  EXPECT_EQ(owner().kinds(), (std::vector<LONG>{ttsnotice::kProgress, ttsnotice::kProgress, ttsnotice::kWavStatus}));
  kv::sapi::WavData wav;
  ASSERT_TRUE(kv::sapi::readWavFile(host(path), wav));
  EXPECT_EQ(wav.samples.size(), 2 * testengine::toneSamples(0) * 2);
  EXPECT_FALSE(std::filesystem::exists(host(WavPartPath(path, 1))));
  EXPECT_FALSE(std::filesystem::exists(host(WavPartPath(path, 2))));
}

// The engine waits for its workers before its voices go (the sanitizers
// watch this one).
TEST_F(QueuesTest, DestroyingTheEngineEndsItsWorkers) {
  engine().SpeakText(words(300));
  engine().SpeakToWav(words(50), file("end.wav"), 0);
  ASSERT_TRUE(waitUntilSpeaking());
  const auto start = Clock::now();
  engine_.reset();
  EXPECT_LT(Clock::now() - start, 10s);
}

}  // namespace
}  // namespace coretest
