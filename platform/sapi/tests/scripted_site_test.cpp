// The scripted site recording the test engine, as the engine's own tests
// will record the real one.
#include "platform/sapi/scripted_site.h"

#include <gtest/gtest.h>

#include "platform/com/apartment.h"
#include "platform/com/creation.h"
#include "platform/sapi/testengine/test_engine.h"
#include "platform/sapi/token.h"
#include "platform/testing/child_process.h"

namespace kv::sapi {
namespace {

using kv::com::ComPtr;
namespace te = kv::sapi::testengine;

// Bytes in one word's tone and in the gap between words, at the default rate.
constexpr size_t kTone = te::kToneMs * te::kBytesPerMs;
constexpr size_t kGap = te::kGapMs * te::kBytesPerMs;

class ScriptedSiteTest : public ::testing::Test {
 protected:
  // Each test registers the in-process test engine and looks up its voice token by name before any
  // speak.
  void SetUp() override {
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    ASSERT_EQ(te::registerServer(kvtest::binDir()), S_OK);
    ASSERT_EQ(findBestVoiceToken(u"Name=KV Test Voice", u"", token), S_OK);
  }
  void TearDown() override {
    // The token is released before CoUninitialize, since a COM pointer must not outlive its
    // apartment.
    token = nullptr;
    CoUninitialize();
  }

  // Plain text by default, so markup in a test's text is spoken unless the test passes SPF_IS_XML.
  HRESULT speak(std::u16string_view text, ScriptedSite& site, DWORD flags = SPF_IS_NOT_XML) {
    return speakWithSite(CLSID_KVTestEngine, token.get(), text, flags, site);
  }

  static std::vector<size_t> sizes(const ScriptedSite& site) {
    std::vector<size_t> out;
    for (const auto& w : site.writes()) out.push_back(w.size());
    return out;
  }

  ComPtr<ISpObjectToken> token;
};

TEST_F(ScriptedSiteTest, RecordsWritesAndEventsInOrder) {
  ScriptedSite site;
  ASSERT_EQ(speak(u"ab cd", site), S_OK);
  // Two words give tone, gap, tone: no gap follows the last word.
  EXPECT_EQ(sizes(site), (std::vector<size_t>{kTone, kGap, kTone}));
  EXPECT_EQ(site.bytesWritten(), 2 * kTone + kGap);
  EXPECT_EQ(site.audio().size(), site.bytesWritten());
  std::vector<std::pair<WORD, ULONGLONG>> events;
  for (const auto& e : site.events()) events.emplace_back(e.id, e.audioOffset);
  const std::vector<std::pair<WORD, ULONGLONG>> expected = {{SPEI_SENTENCE_BOUNDARY, 0},
                                                            {SPEI_WORD_BOUNDARY, 0},
                                                            {SPEI_PHONEME, 0},
                                                            {SPEI_WORD_BOUNDARY, kTone + kGap},
                                                            {SPEI_PHONEME, kTone + kGap}};
  EXPECT_EQ(events, expected);
  // The second word boundary's lParam is 3, the position of 'cd' in the text.
  EXPECT_EQ(site.eventsOf(SPEI_WORD_BOUNDARY)[1].lParam, 3);
  EXPECT_GT(site.actionPolls(), 0u);
}

TEST_F(ScriptedSiteTest, AbortsAfterTheScriptedNumberOfWrites) {
  struct Case {
    size_t abortAfter;
    std::vector<size_t> writes;
    size_t words;
  };
  // The abort count is in writes. After 2 writes only one word boundary was sent, and 99 lets all
  // 4 words finish with their 7 writes. Speak still returns S_OK when aborted.
  const Case cases[] = {
      {0, {}, 0},
      {1, {kTone}, 1},
      {2, {kTone, kGap}, 1},
      {3, {kTone, kGap, kTone}, 2},
      {99, {kTone, kGap, kTone, kGap, kTone, kGap, kTone}, 4},
  };
  for (const Case& c : cases) {
    SiteScript script;
    script.abortAfterWrites = c.abortAfter;
    ScriptedSite site(script);
    ASSERT_EQ(speak(u"a b c d", site), S_OK) << c.abortAfter;
    EXPECT_EQ(sizes(site), c.writes) << c.abortAfter;
    EXPECT_EQ(site.eventsOf(SPEI_WORD_BOUNDARY).size(), c.words) << c.abortAfter;
  }
}

TEST_F(ScriptedSiteTest, AppliesScriptedChangesAtTheirWrite) {
  SiteScript script;
  script.rate = -10;
  // Each change names the write it follows, then an optional rate, volume and skip. Here rate 10
  // follows write 1 and volume 0 follows write 3.
  script.changes = {{1, 10, std::nullopt, std::nullopt}, {3, std::nullopt, USHORT{0}, std::nullopt}};
  ScriptedSite site(script);
  ASSERT_EQ(speak(u"a b c", site), S_OK);
  // Tones are 2 bytes per sample: the first word uses the scripted starting rate -10, the next two
  // rate 10.
  EXPECT_EQ(sizes(site), (std::vector<size_t>{2 * te::toneSamples(-10), kGap, 2 * te::toneSamples(10), kGap,
                                              2 * te::toneSamples(10)}));
  // Each change reaches the engine at its poll before the next word; volume
  // 0 from the third word on leaves silence where its tone would be.
  EXPECT_EQ(site.writes()[4], std::vector<BYTE>(site.writes()[4].size(), 0));
  EXPECT_NE(site.writes()[2], std::vector<BYTE>(site.writes()[2].size(), 0));
}

TEST_F(ScriptedSiteTest, RecordsCompletedSkips) {
  SiteScript script;
  script.changes = {{1, std::nullopt, std::nullopt, LONG{1}}};
  ScriptedSite site(script);
  // Expected: one completed skip of 1, only two word boundaries, and no bookmark event.
  ASSERT_EQ(speak(u"a b<bookmark mark=\"m\"/>c", site, SPF_IS_XML), S_OK);
  EXPECT_EQ(site.skipsCompleted(), std::vector<LONG>{1});
  EXPECT_EQ(site.eventsOf(SPEI_WORD_BOUNDARY).size(), 2u);
  EXPECT_TRUE(site.eventsOf(SPEI_TTS_BOOKMARK).empty());
}

TEST_F(ScriptedSiteTest, FailingWriteEndsSpeakWithItsResult) {
  SiteScript script;
  script.failWrite = 1;
  script.failWriteResult = E_OUTOFMEMORY;
  ScriptedSite site(script);
  EXPECT_EQ(speak(u"a b c", site), E_OUTOFMEMORY);
  // The site's failure code comes back from Speak unchanged, and the engine writes nothing after
  // it.
  EXPECT_EQ(site.writes().size(), 2u);
}

TEST_F(ScriptedSiteTest, FiltersEventsByTheScriptedInterest) {
  SiteScript script;
  script.eventInterest = SPFEI(SPEI_TTS_BOOKMARK);
  ScriptedSite site(script);
  ASSERT_EQ(speak(u"<bookmark mark=\"12 go\"/>x", site, SPF_IS_XML), S_OK);
  ASSERT_EQ(site.events().size(), 1u);
  // The event carries the mark name as text and its number, parsed as bookmarkNumber does, as
  // wParam.
  EXPECT_EQ(site.events()[0].text, u"12 go");
  EXPECT_EQ(site.events()[0].wParam, 12u);
}

TEST_F(ScriptedSiteTest, RunsAnEngineObjectOfTheProcess) {
  ComPtr<ISpTTSEngine> engine;
  // Creating the engine directly, without a token, exercises the speakWithSite overload that takes
  // an engine pointer.
  ASSERT_EQ(CoCreateInstance(CLSID_KVTestEngine, nullptr, CLSCTX_INPROC_SERVER, ISpTTSEngine::iid, engine.putVoid()),
            S_OK);
  ScriptedSite site;
  ASSERT_EQ(speakWithSite(engine.get(), u"<silence msec=\"10\"/>", SPF_IS_XML, site), S_OK);
  // 10 ms of silence is written as 10 ms of bytes and raises no events.
  EXPECT_EQ(site.bytesWritten(), 10 * te::kBytesPerMs);
  EXPECT_TRUE(site.events().empty());
  // No fragments at all: the engine refuses the request.
  EXPECT_EQ(speakWithSite(engine.get(), u"", 0, site), E_INVALIDARG);
}

TEST_F(ScriptedSiteTest, BookmarkNumbersFollowTheLeadingDigits) {
  struct Case {
    std::u16string name;
    LONG number;
  };
  // Leading blanks and a sign are accepted, and digits stop at the first non-digit. No digits give
  // 0, and a value past LONG's range is capped at 0x7FFFFFFF.
  const Case cases[] = {{u"12", 12}, {u"x", 0}, {u"  -7abc", -7}, {u"+3", 3}, {u"", 0}, {u"99999999999", 0x7FFFFFFF}};
  for (const Case& c : cases) EXPECT_EQ(te::bookmarkNumber(c.name), c.number);
}

}  // namespace
}  // namespace kv::sapi
