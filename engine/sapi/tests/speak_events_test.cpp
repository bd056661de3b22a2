// What Speak sends its site: sentence, bookmark, phoneme, viseme and word
// events at their audio offsets, silences, the site's rate and volume, and
// the attribute blocks the units inherit from their fragments.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/sapi/fragment_state.h"
#include "engine/sapi/tests/engine_support.h"
#include "engine/sapi/tts_engine.h"

namespace {

using enginetest::kUnitBytes;
using kv::sapi::ScriptedSite;
using kv::sapi::SiteScript;

struct Ev {
  WORD id;
  ULONGLONG offset;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Ev&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Ev& e) {
  return os << "{" << e.id << " @" << e.offset << " w" << (e.wParam >> 16) << ":" << (e.wParam & 0xFFFF) << " l"
            << e.lParam << "}";
}

std::vector<Ev> EventsOf(const ScriptedSite& site) {
  std::vector<Ev> out;
  for (const auto& e : site.events()) out.push_back({e.id, e.audioOffset, e.wParam, e.lParam});
  return out;
}

std::vector<Ev> EventsOf(const ScriptedSite& site, WORD id) {
  std::vector<Ev> out;
  for (const auto& e : site.eventsOf(id)) out.push_back({e.id, e.audioOffset, e.wParam, e.lParam});
  return out;
}

constexpr WPARAM HighLow(DWORD high, DWORD low) { return (static_cast<WPARAM>(high) << 16) | low; }
constexpr DWORD kScaled = 4 * kStandInUnitMs;

class SpeakEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(enginetest::LoadEngine(loaded));
    SetPitchInfoName("", CTTSEngObj::UserFolder());
    loaded.engine->SetFrontEnd(std::make_unique<enginetest::PassThroughFrontEnd>(loaded.log));
    loaded.engine->SetChunkSource(std::make_unique<enginetest::RecordingChunks>(loaded.log));
  }
  HRESULT Speak(std::u16string_view markup, ScriptedSite& site) {
    return kv::sapi::speakWithSite(loaded.engine.get(), markup, SPF_IS_XML, site);
  }

  enginetest::LoadedEngine loaded;
};

TEST_F(SpeakEventsTest, OneSentenceBoundaryPerSentence) {
  struct Case {
    const char16_t* markup;
    std::vector<Ev> sentences;
  };
  const Case cases[] = {
      {u"你好。再見", {{7, 0, 3, 0}, {7, 3 * kUnitBytes, 2, 3}}},
      {u"甲乙，丙丁戊己庚辛壬。", {{7, 0, 3, 0}, {7, 3 * kUnitBytes, 8, 3}}},
      {u"ab。cd。", {{7, 0, 3, 0}, {7, 3 * kUnitBytes, 3, 3}}},
      {u"<bookmark mark=\"1\"/> <bookmark mark=\"2\"/>rest", {{7, 0, 29, 16}}},
  };
  for (const Case& c : cases) {
    ScriptedSite site;
    ASSERT_EQ(Speak(c.markup, site), S_OK) << kv::win32::toUtf8(c.markup);
    EXPECT_EQ(EventsOf(site, SPEI_SENTENCE_BOUNDARY), c.sentences) << kv::win32::toUtf8(c.markup);
  }
}

TEST_F(SpeakEventsTest, BookmarksCarryTheirNameAndNumber) {
  struct Case {
    const char16_t* name;
    WPARAM number;
  };
  const Case cases[] = {
      {u"12", 12},
      {u"x", 0},
      {u" 7a", 7},
      {u"+3", 3},
      {u"-5", static_cast<WPARAM>(static_cast<ULONG>(-5))},
      {u"99999999999", 0x7FFFFFFF},
  };
  for (const Case& c : cases) {
    ScriptedSite site;
    const std::u16string markup = u"<bookmark mark=\"" + std::u16string(c.name) + u"\"/>ab";
    ASSERT_EQ(Speak(markup, site), S_OK);
    const auto marks = site.eventsOf(SPEI_TTS_BOOKMARK);
    ASSERT_EQ(marks.size(), 1u) << kv::win32::toUtf8(c.name);
    EXPECT_EQ(marks[0].text, c.name);
    EXPECT_EQ(marks[0].lParamType, SPET_LPARAM_IS_STRING);
    EXPECT_EQ(marks[0].wParam, c.number) << kv::win32::toUtf8(c.name);
    EXPECT_EQ(marks[0].audioOffset, 0u);
  }
}

TEST_F(SpeakEventsTest, BookmarkFallsBetweenTheWordsAroundIt) {
  ScriptedSite site;
  ASSERT_EQ(Speak(u"ab <bookmark mark=\"m\"/>cd", site), S_OK);
  std::vector<WORD> order;
  for (const auto& e : site.events())
    if (e.id == SPEI_WORD_BOUNDARY || e.id == SPEI_TTS_BOOKMARK) order.push_back(e.id);
  EXPECT_EQ(order, (std::vector<WORD>{SPEI_WORD_BOUNDARY, SPEI_TTS_BOOKMARK, SPEI_WORD_BOUNDARY}));
  // After "ab" and the 10 ms pause.
  EXPECT_EQ(site.eventsOf(SPEI_TTS_BOOKMARK)[0].audioOffset, 2 * kUnitBytes + 320);
}

TEST_F(SpeakEventsTest, SilencesAndPausesWriteTheirLength) {
  struct Case {
    const char16_t* markup;
    std::vector<size_t> writes;
    std::vector<Ev> silenceVisemes;
  };
  const Case cases[] = {
      // Two seconds at most per piece; both pieces belong to the one unit.
      {u"<silence msec=\"3000\"/>", {64000, 32000},
       {{8, 0, HighLow(64000, 50), 50}, {8, 64000, HighLow(32000, 50), 50}}},
      {u"a<silence msec=\"0\"/>b", {kUnitBytes, 32, kUnitBytes}, {{8, kUnitBytes, HighLow(32, 50), 50}}},
      {u"a b", {kUnitBytes, 320, kUnitBytes}, {}},
  };
  for (const Case& c : cases) {
    ScriptedSite site;
    ASSERT_EQ(Speak(c.markup, site), S_OK) << kv::win32::toUtf8(c.markup);
    std::vector<size_t> writes;
    for (const auto& w : site.writes()) writes.push_back(w.size());
    EXPECT_EQ(writes, c.writes) << kv::win32::toUtf8(c.markup);
    std::vector<Ev> silences;
    for (const Ev& e : EventsOf(site, SPEI_VISEME))
      if (e.lParam == 50 && (e.wParam & 0xFFFF) == 50) silences.push_back(e);
    EXPECT_EQ(silences, c.silenceVisemes) << kv::win32::toUtf8(c.markup);
  }
  // A pause is no silence chunk: its phoneme names it (7) and the next unit.
  ScriptedSite site;
  ASSERT_EQ(Speak(u"a b", site), S_OK);
  const auto phonemes = EventsOf(site, SPEI_PHONEME);
  ASSERT_EQ(phonemes.size(), 3u);
  EXPECT_EQ(phonemes[1], (Ev{6, kUnitBytes, HighLow(10, 10002), 7}));
}

TEST_F(SpeakEventsTest, UnitEventsOfAChunk) {
  struct Case {
    const char16_t* markup;
    std::vector<Ev> events;
  };
  const Case cases[] = {
      // Pronounced syllables: phoneme codes tone × 1000 + SyllableCode, the
      // next unit's code beside each (0 after the last), one word event each.
      {u"<pron sym=\"a1 a2\">xy</pron>",
       {{7, 0, 1, 18},
        {6, 0, HighLow(kScaled, 2015), 1015},
        {6, kUnitBytes, HighLow(kScaled, 0), 2015},
        {8, 0, HighLow(kUnitBytes, 1), 1},
        {8, kUnitBytes, HighLow(kUnitBytes, 50), 1},
        {5, 0, 2, 18},
        {5, kUnitBytes, 2, 18}}},
      // English letters: codes from 10001, one word event for the chunk.
      {u"ab",
       {{7, 0, 2, 0},
        {6, 0, HighLow(kScaled, 10002), 10001},
        {6, kUnitBytes, HighLow(kScaled, 0), 10002},
        {8, 0, HighLow(kUnitBytes, 2), 2},
        {8, kUnitBytes, HighLow(kUnitBytes, 50), 2},
        {5, 0, 2, 0}}},
      // The comma of phone id 4 alone: punctuation, code 4, no word.
      {u"<pron sym=\",\"/>", {{7, 0, 1, 0}, {6, 0, HighLow(kScaled, 0), 4}, {8, 0, HighLow(kUnitBytes, 50), 50}}},
  };
  for (const Case& c : cases) {
    ScriptedSite site;
    ASSERT_EQ(Speak(c.markup, site), S_OK) << kv::win32::toUtf8(c.markup);
    EXPECT_EQ(EventsOf(site), c.events) << kv::win32::toUtf8(c.markup);
  }
}

TEST_F(SpeakEventsTest, SiteRateAndVolumeReachTheUtterance) {
  struct Case {
    LONG rate;
    USHORT volume;
    int internalRate;
    int internalVolume;
  };
  const Case cases[] = {{0, 100, 64, 127}, {3, 50, 94, 63}, {-10, 0, 0, 0}, {10, 100, 127, 127}, {-1, 99, 53, 125}};
  for (const Case& c : cases) {
    loaded.log->chunkProsody.clear();
    SiteScript script;
    script.rate = c.rate;
    script.volume = c.volume;
    ScriptedSite site(script);
    ASSERT_EQ(Speak(u"ab", site), S_OK);
    ASSERT_EQ(loaded.log->chunkProsody.size(), 1u);
    EXPECT_EQ(loaded.log->chunkProsody[0], std::make_pair(c.internalRate, c.internalVolume)) << c.rate;
    EXPECT_EQ(loaded.engine->Rate(), c.rate);
    EXPECT_EQ(loaded.engine->Volume(), c.volume);
  }
}

TEST_F(SpeakEventsTest, RateChangeTakesEffectAtTheNextChunk) {
  SiteScript script;
  script.changes.push_back({1, LONG{6}, {}, {}});
  ScriptedSite site(script);
  ASSERT_EQ(Speak(u"ab cd", site), S_OK);
  ASSERT_EQ(loaded.log->chunkProsody.size(), 3u);
  EXPECT_EQ(loaded.log->chunkProsody[0].first, 64);
  EXPECT_EQ(loaded.log->chunkProsody[1].first, 124);
  EXPECT_EQ(loaded.log->chunkProsody[2].first, 124);
}

TEST_F(SpeakEventsTest, UnitsInheritTheirFragmentsAttributes) {
  struct Case {
    const char* what;
    SPVSTATE state;
    int emphasis;
    std::uint8_t flags;
    float rate;
    float volume;
    float pitch;
  };
  auto state = [](LONG emph, LONG rate, ULONG volume, LONG pitch, SPVACTIONS action = SPVA_Speak) {
    SPVSTATE s;
    s.eAction = action;
    s.EmphAdj = emph;
    s.RateAdj = rate;
    s.Volume = volume;
    s.PitchAdj.MiddleAdj = pitch;
    return s;
  };
  const Case cases[] = {
      {"plain", state(0, 0, 100, 0), 0, kAttrVolumeGiven, 0, 100, 0},
      {"rate 3", state(0, 3, 100, 0), 0, kAttrVolumeGiven | kAttrRateGiven, 94, 100, 0},
      {"volume 120", state(0, 0, 120, 0), 0, kAttrVolumeGiven, 0, 100, 0},
      {"pitch -12", state(0, 0, 100, -12), 0, kAttrVolumeGiven | kAttrPitchGiven, 0, 100, 32},
      {"emphasis", state(2, 0, 30, 0), 4, kAttrVolumeGiven, 0, 30, 0},
      {"spell", state(0, -6, 100, 24, SPVA_SpellOut), 0,
       kAttrVolumeGiven | kAttrRateGiven | kAttrPitchGiven | kAttrSpellOut, 3, 100, 127},
  };
  for (const Case& c : cases) {
    loaded.log->sentences.clear();
    SPVTEXTFRAG fragment;
    fragment.State = c.state;
    fragment.pTextStart = u"ab";
    fragment.ulTextLen = 2;
    ScriptedSite site;
    const WAVEFORMATEX format;
    ASSERT_EQ(loaded.engine->Speak(0, SPDFID_WaveFormatEx, &format, &fragment, site.site()), S_OK) << c.what;
    ASSERT_EQ(loaded.log->sentences.size(), 1u) << c.what;
    ASSERT_EQ(loaded.log->sentences[0].size(), 2u) << c.what;
    for (const TextUnit& u : loaded.log->sentences[0]) {
      EXPECT_EQ(u.attributes.emphasis, c.emphasis) << c.what;
      EXPECT_EQ(u.attributes.flags, c.flags) << c.what;
      EXPECT_EQ(u.attributes.rate, c.rate) << c.what;
      EXPECT_EQ(u.attributes.volumeKind, 4) << c.what;
      EXPECT_EQ(u.attributes.volume, c.volume) << c.what;
      EXPECT_EQ(u.attributes.pitch, c.pitch) << c.what;
    }
  }
}

TEST_F(SpeakEventsTest, PitchInfoNameReachesTheUnitsAfterIt) {
  ScriptedSite site;
  ASSERT_EQ(Speak(u"a<PitchInfo filename=\"contour.txt\"/>b<PitchInfo filename=\"..\\..\\x\"/>c", site), S_OK);
  ASSERT_EQ(loaded.log->sentences.size(), 1u);
  const auto& units = loaded.log->sentences[0];
  ASSERT_EQ(units.size(), 3u);
  EXPECT_STREQ(units[0].attributes.pitchInfoFile, "");
  EXPECT_EQ(std::string(units[1].attributes.pitchInfoFile), CTTSEngObj::UserFolder() + "\\contour.txt");
  EXPECT_STREQ(units[2].attributes.pitchInfoFile, "");
}

}  // namespace
