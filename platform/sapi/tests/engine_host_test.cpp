// The engine host driving the test engine, created through its voice token
// and the registry as a client creates any engine.
#include "platform/sapi/engine_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <numbers>
#include <thread>

#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/com/guid.h"
#include "platform/sapi/markup.h"
#include "platform/sapi/testengine/test_engine.h"
#include "platform/sapi/token.h"
#include "platform/testing/child_process.h"

namespace kv::sapi {
namespace {

using kv::com::ComPtr;
namespace te = kv::sapi::testengine;

struct Recorded {
  WORD id;
  ULONGLONG offset;
  WPARAM wParam;
  LPARAM lParam;
  std::u16string text;
  bool operator==(const Recorded&) const = default;
};

// Lets gtest print a Recorded in failure messages; each char16_t of the text is narrowed to a
// char, so only ASCII text reads as written.
std::ostream& operator<<(std::ostream& os, const Recorded& r) {
  return os << "{id " << r.id << " @" << r.offset << " w" << r.wParam << " l" << r.lParam << " '"
            << std::string(r.text.begin(), r.text.end()) << "'}";
}

// Keeps what the site forwards; `onWrite` may act on the n-th write (from 0).
class Recording : public SiteCallbacks {
 public:
  // Stores a copy of the buffer first and then passes its zero-based index to onWrite, so the
  // first write sees 0 and a test can act on it or fail a chosen write.
  HRESULT write(const BYTE* data, size_t bytes) override {
    writes.emplace_back(data, data + bytes);
    return onWrite ? onWrite(writes.size() - 1) : S_OK;
  }
  HRESULT addEvents(std::vector<EngineEvent>&& events) override {
    // Only the id, offset, wParam, lParam and text of each event are kept, since these are what
    // the expected lists compare.
    for (auto& e : events) recorded.push_back({e.id, e.audioOffset, e.wParam, e.lParam, e.text});
    return S_OK;
  }
  void skipCompleted(LONG skipped) override { skips.push_back(skipped); }

  size_t bytes() const {
    size_t n = 0;
    for (const auto& w : writes) n += w.size();
    return n;
  }
  // Returns the recorded events with this id, in the order they arrived.
  std::vector<Recorded> of(WORD id) const {
    std::vector<Recorded> out;
    for (const auto& r : recorded)
      if (r.id == id) out.push_back(r);
    return out;
  }

  std::function<HRESULT(size_t)> onWrite;
  std::vector<std::vector<BYTE>> writes;
  std::vector<Recorded> recorded;
  std::vector<LONG> skips;
};

// The test engine's tone of a word, as it must write it.
std::vector<BYTE> expectedTone(std::u16string_view word, DWORD samples, double amplitude) {
  std::vector<BYTE> pcm;
  // Phase advance per sample in radians: 2π times the word's tone frequency, divided by the sample
  // rate.
  const double step = 2.0 * std::numbers::pi * te::toneFrequency(word) / te::kSampleRate;
  for (DWORD n = 0; n < samples; ++n) {
    // Each sample is rounded, taken as int16 and then read as uint16 so its two bytes split
    // little-endian; for example, -1 becomes 0xFFFF and is written FF FF.
    auto v = static_cast<uint16_t>(static_cast<int16_t>(std::lround(amplitude * std::sin(step * n))));
    pcm.push_back(static_cast<BYTE>(v & 0xFF));
    pcm.push_back(static_cast<BYTE>(v >> 8));
  }
  return pcm;
}

int peakOf(const std::vector<BYTE>& pcm) {
  int peak = 0;
  for (size_t i = 0; i + 1 < pcm.size(); i += 2)
    peak = std::max(peak, std::abs(static_cast<int16_t>(pcm[i] | pcm[i + 1] << 8)));
  return peak;
}

// A tone of 1600 samples of 16-bit mono is 3200 bytes, which matches the writes checked below.
constexpr ULONGLONG kTone = te::kToneMs * te::kBytesPerMs;  // 3200
constexpr ULONGLONG kGap = te::kGapMs * te::kBytesPerMs;    // 640
// Phoneme events carry the tone length in milliseconds in the high word of wParam, so this is
// their wParam at the default rate.
constexpr WPARAM kToneDuration = WPARAM{te::kToneMs} << 16;

class EngineHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own apartment, and TearDown undoes it only after every COM object is
    // released.
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    // Registers the test engine's server from the folder of the test binaries, so that the token's
    // class can be created.
    ASSERT_EQ(te::registerServer(kvtest::binDir()), S_OK);
    ASSERT_EQ(findBestVoiceToken(u"Name=KV Test Voice", u"", token), S_OK);
    ASSERT_EQ(EngineHost::create(token.get(), host), S_OK);
  }
  void TearDown() override {
    // The host is released first, then the token, and only then is COM uninitialized, so that no
    // object outlives the apartment.
    host.reset();
    token = nullptr;
    CoUninitialize();
  }

  HRESULT speak(std::u16string_view text, DWORD flags, Recording& out) {
    // Parses with the same flags that are passed to speak; the list stays alive for the whole call
    // because only its head is handed to the host.
    auto fragments = FragmentList::parse(text, flags);
    return host->speak(fragments->head(), flags, out);
  }

  ComPtr<ISpObjectToken> token;
  std::unique_ptr<EngineHost> host;
};

TEST_F(EngineHostTest, CreatesTheEngineThatTheTokenNames) {
  const WAVEFORMATEX& f = host->format();
  EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(f.nChannels, 1);
  EXPECT_EQ(f.nSamplesPerSec, 16000u);
  EXPECT_EQ(f.wBitsPerSample, 16);
  // The host reports the token it was created from, and the engine was given that same token.
  EXPECT_EQ(host->token(), token.get());
  ComPtr<ISpObjectWithToken> withToken;
  ASSERT_EQ(host->engine()->QueryInterface(ISpObjectWithToken::iid, withToken.putVoid()), S_OK);
  ComPtr<ISpObjectToken> given;
  ASSERT_EQ(withToken->GetObjectToken(given.put()), S_OK);
  EXPECT_EQ(given.get(), token.get());
}

TEST_F(EngineHostTest, SpeaksWordsWithEventsAtTheirAudioOffsets) {
  Recording out;
  // The two spaces before "world" show that lParam is the character offset of each word (0, 6, 11)
  // and wParam its length (5, 3, 5); the sentence covers all 16 characters.
  ASSERT_EQ(speak(u"hello big  world", SPF_IS_NOT_XML, out), S_OK);
  // Each word starts one tone plus one gap after the one before it, at 3200 + 640 = 3840 and then
  // 7680 bytes, and its phoneme event carries the word's first character.
  const std::vector<Recorded> expected = {
      {SPEI_SENTENCE_BOUNDARY, 0, 16, 0, u""},
      {SPEI_WORD_BOUNDARY, 0, 5, 0, u""},
      {SPEI_PHONEME, 0, kToneDuration, u'h', u""},
      {SPEI_WORD_BOUNDARY, kTone + kGap, 3, 6, u""},
      {SPEI_PHONEME, kTone + kGap, kToneDuration, u'b', u""},
      {SPEI_WORD_BOUNDARY, 2 * (kTone + kGap), 5, 11, u""},
      {SPEI_PHONEME, 2 * (kTone + kGap), kToneDuration, u'w', u""},
  };
  EXPECT_EQ(out.recorded, expected);
  // The writes run tone, gap, tone, gap, tone, with gaps only between words, so 3 * 3200 + 2 * 640
  // = 10880 bytes in all.
  ASSERT_EQ(out.writes.size(), 5u);
  EXPECT_EQ(out.writes[0], expectedTone(u"hello", 1600, te::kFullAmplitude));
  EXPECT_EQ(out.writes[1], std::vector<BYTE>(kGap, 0));
  EXPECT_EQ(out.writes[2], expectedTone(u"big", 1600, te::kFullAmplitude));
  EXPECT_EQ(out.bytes(), 3 * kTone + 2 * kGap);
}

TEST_F(EngineHostTest, SpeaksMarkupBookmarksAndSilences) {
  const std::u16string text = u"<bookmark mark=\"7x\"/>one <silence msec=\"50\"/>two";
  Recording out;
  ASSERT_EQ(speak(text, SPF_IS_XML, out), S_OK);
  const ULONG one = static_cast<ULONG>(text.find(u"one"));
  const ULONG two = static_cast<ULONG>(text.find(u"two"));
  // The 50 ms of silence after "one" takes the place of the usual gap, so "two" opens a new
  // sentence at kTone plus 50 ms of bytes, and its word follows one gap later.
  const ULONGLONG afterSilence = kTone + 50 * te::kBytesPerMs;
  // The mark "7x" gives the bookmark a wParam of 7 and keeps its full text; the sentence and word
  // events point at the offsets of "one" and "two" within the markup.
  const std::vector<Recorded> expected = {
      {SPEI_TTS_BOOKMARK, 0, 7, 0, u"7x"},
      {SPEI_SENTENCE_BOUNDARY, 0, 4, one, u""},
      {SPEI_WORD_BOUNDARY, 0, 3, one, u""},
      {SPEI_PHONEME, 0, kToneDuration, u'o', u""},
      {SPEI_SENTENCE_BOUNDARY, afterSilence, 3, two, u""},
      {SPEI_WORD_BOUNDARY, afterSilence + kGap, 3, two, u""},
      {SPEI_PHONEME, afterSilence + kGap, kToneDuration, u't', u""},
  };
  EXPECT_EQ(out.recorded, expected);
  EXPECT_EQ(out.bytes(), afterSilence + kGap + kTone);
}

TEST_F(EngineHostTest, RateAndVolumeSetBeforeSpeakingApplyFromTheFirstWord) {
  // Both values are requested before speak, so the engine must read them at the start and apply
  // them to the first word.
  host->requestRate(10);
  host->requestVolume(50);
  Recording out;
  ASSERT_EQ(speak(u"a b", SPF_IS_NOT_XML, out), S_OK);
  ASSERT_EQ(out.writes.size(), 3u);
  // At rate 10 a tone has toneSamples(10) = 533 samples (1066 bytes) instead of 1600, and volume
  // 50 halves the amplitude.
  EXPECT_EQ(out.writes[0], expectedTone(u"a", te::toneSamples(10), te::kFullAmplitude / 2));
  EXPECT_EQ(out.writes[0].size(), 2u * 533);
  // The third write is the second word's tone; only its peak is bounded, between 3900 and 4000.
  EXPECT_LE(peakOf(out.writes[2]), 4000);
  EXPECT_GE(peakOf(out.writes[2]), 3900);
  // 533 samples at 16 kHz last about 33 ms, which is what the phoneme's high word reports.
  EXPECT_EQ(out.of(SPEI_PHONEME)[0].wParam, WPARAM{33} << 16);
  EXPECT_EQ(host->rate(), 10);
  EXPECT_EQ(host->volume(), 50);
}

TEST_F(EngineHostTest, RateRequestedWhileSpeakingReachesTheNextWord) {
  Recording out;
  out.onWrite = [&](size_t n) {
    // A rate requested during the first word's write cannot change that word, which stays at 1600
    // samples; only the second word, after the gap, slows to 4800.
    if (n == 0) host->requestRate(-10);
    return S_OK;
  };
  ASSERT_EQ(speak(u"a b", SPF_IS_NOT_XML, out), S_OK);
  ASSERT_EQ(out.writes.size(), 3u);
  EXPECT_EQ(out.writes[0].size(), 2u * 1600);
  EXPECT_EQ(out.writes[2].size(), 2u * te::toneSamples(-10));
  EXPECT_EQ(te::toneSamples(-10), 4800u);
}

TEST_F(EngineHostTest, PassesOnlyTheEventsOfInterest) {
  // With interest in word boundaries and bookmarks only, the sentence and phoneme events must be
  // dropped before they reach the callbacks.
  host->setEventInterest(SPFEI(SPEI_WORD_BOUNDARY) | SPFEI(SPEI_TTS_BOOKMARK));
  Recording out;
  ASSERT_EQ(speak(u"<bookmark mark=\"b\"/>x y", SPF_IS_XML, out), S_OK);
  std::vector<WORD> ids;
  for (const auto& r : out.recorded) ids.push_back(r.id);
  EXPECT_EQ(ids, (std::vector<WORD>{SPEI_TTS_BOOKMARK, SPEI_WORD_BOUNDARY, SPEI_WORD_BOUNDARY}));
}

TEST_F(EngineHostTest, AbortFromAnotherThreadStopsSpeakBetweenWords) {
  std::u16string text;
  // With 2000 words, a request that ran on past the abort would show far more than one write.
  for (int i = 0; i < 2000; ++i) text += u"word ";
  std::promise<void> firstWrite;
  std::promise<void> aborted;
  std::future<void> abortedFuture = aborted.get_future();
  Recording out;
  out.onWrite = [&](size_t n) {
    // The engine's thread signals the client and then blocks inside its first write; the 60-second
    // wait only bounds a hang.
    if (n == 0) {
      firstWrite.set_value();
      // Hold the engine inside its first write until the abort is posted.
      EXPECT_EQ(abortedFuture.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    }
    return S_OK;
  };
  // The client posts the abort only after the first write has begun, so the abort always lands
  // while the first word is being written.
  std::thread client([&] {
    firstWrite.get_future().wait();
    host->requestAbort();
    aborted.set_value();
  });
  HRESULT hr = speak(text, SPF_IS_NOT_XML, out);
  client.join();
  EXPECT_EQ(hr, S_OK);
  // Only the first word's tone is written, because the abort is seen before the gap that would
  // follow it.
  EXPECT_EQ(out.writes.size(), 1u);
  EXPECT_EQ(out.of(SPEI_WORD_BOUNDARY).size(), 1u);
  // The abort flag is cleared when the request it ended returns, so it does not carry over into
  // the next speak.
  EXPECT_FALSE(host->abortRequested());

  // The next request speaks again.
  Recording again;
  ASSERT_EQ(speak(u"one two", SPF_IS_NOT_XML, again), S_OK);
  EXPECT_EQ(again.of(SPEI_WORD_BOUNDARY).size(), 2u);
}

TEST_F(EngineHostTest, AbortPostedBetweenRequestsAppliesToTheNextUnlessCleared) {
  // An abort posted while no request is running stays pending and ends the next request before any
  // audio.
  host->requestAbort();
  Recording first;
  ASSERT_EQ(speak(u"one two", SPF_IS_NOT_XML, first), S_OK);
  EXPECT_TRUE(first.writes.empty());

  host->requestAbort();
  // clearAbort drops a pending abort, so the following request is spoken in full.
  host->clearAbort();
  Recording second;
  ASSERT_EQ(speak(u"one two", SPF_IS_NOT_XML, second), S_OK);
  EXPECT_EQ(second.of(SPEI_WORD_BOUNDARY).size(), 2u);
}

TEST_F(EngineHostTest, SkipsForwardBySentences) {
  Recording out;
  out.onWrite = [&](size_t n) {
    if (n == 0) host->requestSkip(1);
    return S_OK;
  };
  // Word boundaries here are "a" at 0, then "c", "d" (two characters after "c") and "e"; "b" and
  // bookmark "1" are passed over, while bookmark "2" still arrives.
  const std::u16string text = u"a b<bookmark mark=\"1\"/>c d<bookmark mark=\"2\"/>e";
  ASSERT_EQ(speak(text, SPF_IS_XML, out), S_OK);
  std::vector<LPARAM> words;
  for (const auto& r : out.of(SPEI_WORD_BOUNDARY)) words.push_back(r.lParam);
  const auto at = [&](std::u16string_view w) { return static_cast<LPARAM>(text.find(w)); };
  EXPECT_EQ(words, (std::vector<LPARAM>{0, at(u"c d"), at(u"c d") + 2, at(u"e")}));
  EXPECT_EQ(out.skips, std::vector<LONG>{1});
  ASSERT_EQ(out.of(SPEI_TTS_BOOKMARK).size(), 1u);
  EXPECT_EQ(out.of(SPEI_TTS_BOOKMARK)[0].text, u"2");
}

TEST_F(EngineHostTest, SkipPastTheLastSentenceEndsTheRequest) {
  Recording out;
  out.onWrite = [&](size_t n) {
    // Asks for five sentences during the first write; no word after "a" is spoken, and the
    // completed skip is reported as 1.
    if (n == 0) host->requestSkip(5);
    return S_OK;
  };
  ASSERT_EQ(speak(u"a b<bookmark mark=\"1\"/>c", SPF_IS_XML, out), S_OK);
  EXPECT_EQ(out.of(SPEI_WORD_BOUNDARY).size(), 1u);
  EXPECT_EQ(out.skips, std::vector<LONG>{1});
}

TEST_F(EngineHostTest, WriteFailureEndsSpeakWithItsResult) {
  Recording out;
  // Every write fails; the first failure ends speak with that same HRESULT, and no further write
  // is attempted.
  out.onWrite = [](size_t) { return E_ACCESSDENIED; };
  EXPECT_EQ(speak(u"one two three", SPF_IS_NOT_XML, out), E_ACCESSDENIED);
  EXPECT_EQ(out.writes.size(), 1u);
}

TEST_F(EngineHostTest, EmptyRequestSpeaksNothing) {
  Recording out;
  // A null fragment list and text made only of spaces both succeed without audio or events.
  EXPECT_EQ(host->speak(nullptr, 0, out), S_OK);
  EXPECT_EQ(speak(u"   ", SPF_IS_NOT_XML, out), S_OK);
  EXPECT_TRUE(out.writes.empty());
  EXPECT_TRUE(out.recorded.empty());
}

TEST_F(EngineHostTest, EngineRefusesASecondToken) {
  std::unique_ptr<EngineHost> second;
  // The engine already holds the fixture's token, so attaching with a token fails and leaves the
  // output empty.
  EXPECT_EQ(EngineHost::attach(host->engine(), token.get(), second), SPERR_ALREADY_INITIALIZED);
  EXPECT_FALSE(second);
  // Without a token the engine already set up is taken as it is.
  ASSERT_EQ(EngineHost::attach(host->engine(), nullptr, second), S_OK);
  // The second host reads the same 16 kHz format from the engine.
  EXPECT_EQ(second->format().nSamplesPerSec, 16000u);
}

TEST_F(EngineHostTest, CreationReportsTheStepThatFailed) {
  struct Case {
    const char* what;
    std::u16string clsid;  // empty: no CLSID value
    std::u16string voiceData;
    HRESULT expected;
  };
  const std::u16string engineClass = kv::com::guidToString(CLSID_KVTestEngine);
  // Every case registers under the same name "KV Case", and that token is then looked up by its
  // id.
  const Case cases[] = {
      {"no CLSID", u"", u"x", SPERR_NOT_FOUND},
      {"malformed CLSID", u"{not a guid}", u"x", CO_E_CLASSSTRING},
      {"unregistered class", u"{0BADC0DE-0000-0000-0000-000000000000}", u"x", REGDB_E_CLASSNOTREG},
      {"engine refuses the token", engineClass, u"", SPERR_NOT_FOUND},
      {"good", engineClass, u"x", S_OK},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(registerVoiceToken({u"KV Case", u"KV Case", c.clsid, c.voiceData, {}, {}}), S_OK);
    // For the first case the CLSID value is removed from the registered token, so creation fails
    // with SPERR_NOT_FOUND.
    if (c.clsid.empty()) {
      ComPtr<ISpObjectToken> t;
      ASSERT_EQ(tokenFromId(std::u16string(kVoiceTokensId) + u"KV Case", t), S_OK);
      ASSERT_EQ(t->DeleteValue(u"CLSID"), S_OK);
    }
    ComPtr<ISpObjectToken> t;
    ASSERT_EQ(tokenFromId(std::u16string(kVoiceTokensId) + u"KV Case", t), S_OK);
    std::unique_ptr<EngineHost> made;
    EXPECT_EQ(EngineHost::create(t.get(), made), c.expected) << c.what;
    // A host is handed out only when creation succeeds.
    EXPECT_EQ(static_cast<bool>(made), c.expected == S_OK) << c.what;
  }
  std::unique_ptr<EngineHost> none;
  EXPECT_EQ(EngineHost::create(nullptr, none), E_INVALIDARG);
}

TEST_F(EngineHostTest, TokenCreatesTheEngineWithItself) {
  ComPtr<ISpTTSEngine> engine;
  // Creating the engine through the token, as a client does, must also hand the engine that token.
  ASSERT_EQ(token->CreateInstance(nullptr, CLSCTX_INPROC_SERVER, ISpTTSEngine::iid, engine.putVoid()), S_OK);
  ComPtr<ISpObjectWithToken> withToken;
  ASSERT_EQ(engine.as(withToken), S_OK);
  ComPtr<ISpObjectToken> given;
  ASSERT_EQ(withToken->GetObjectToken(given.put()), S_OK);
  EXPECT_EQ(given.get(), token.get());
}

}  // namespace
}  // namespace kv::sapi
