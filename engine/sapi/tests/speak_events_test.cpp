// What Speak sends its site when it synthesises with the voice: sentence,
// bookmark, phoneme, viseme and word events in order, at offsets inside the
// audio they belong to and with the text positions of the input; silences
// and pauses of their length; the site's rate and volume; the attribute
// blocks the units inherit from their fragments.
#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "engine/sapi/fragment_state.h"
#include "engine/testing/engine_support.h"
#include "engine/sapi/tts_engine.h"

namespace {

using enginetest::kBytesPerMs;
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

std::vector<Ev> EventsOf(const ScriptedSite& site, WORD id) {
  std::vector<Ev> out;
  for (const auto& e : site.eventsOf(id)) out.push_back({e.id, e.audioOffset, e.wParam, e.lParam});
  return out;
}

WORD High(WPARAM w) { return static_cast<WORD>(w >> 16); }
WORD Low(WPARAM w) { return static_cast<WORD>(w & 0xFFFF); }

// (text position, length) of the word events.
std::vector<std::pair<LPARAM, WPARAM>> Words(const ScriptedSite& site) {
  std::vector<std::pair<LPARAM, WPARAM>> out;
  for (const auto& e : site.eventsOf(SPEI_WORD_BOUNDARY)) out.emplace_back(e.lParam, e.wParam);
  return out;
}

// The offsets at which the writes start, and the end of the last.
std::vector<ULONGLONG> WriteStarts(const ScriptedSite& site) {
  std::vector<ULONGLONG> starts{0};
  for (const auto& w : site.writes()) starts.push_back(starts.back() + w.size());
  return starts;
}

using SpeakEventsTest = enginetest::SpeakingEngineTest;

TEST_F(SpeakEventsTest, OneSentenceBoundaryPerSentence) {
  struct Case {
    const char16_t* markup;
    std::vector<std::pair<WPARAM, LPARAM>> sentences;  // (length, position)
  };
  const Case cases[] = {
      {u"銀行。人好", {{3, 0}, {2, 3}}},
      {u"銀行，中國華民一二三。", {{3, 0}, {8, 3}}},
      {u"ab。bank。", {{3, 0}, {5, 3}}},
      {u"<bookmark mark=\"1\"/> <bookmark mark=\"2\"/>bank", {{29, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(c.markup));
    ScriptedSite site;
    ASSERT_EQ(Speak(c.markup, site), S_OK);
    const auto boundaries = EventsOf(site, SPEI_SENTENCE_BOUNDARY);
    std::vector<std::pair<WPARAM, LPARAM>> sentences;
    for (const Ev& e : boundaries) sentences.emplace_back(e.wParam, e.lParam);
    EXPECT_EQ(sentences, c.sentences);
    // Each sentence starts where the audio of the ones before it ends.
    ASSERT_EQ(loaded.log->sentences.size(), boundaries.size());
    for (std::size_t k = 0; k < boundaries.size(); ++k) {
      ULONGLONG before = 0;
      for (const auto& chunk : loaded.log->chunks)
        if (chunk.sentence < k) before += static_cast<ULONGLONG>(chunk.bytes);
      EXPECT_EQ(boundaries[k].offset, before) << k;
    }
    EXPECT_GT(site.bytesWritten(), 0u);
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
    SCOPED_TRACE(kv::win32::toUtf8(c.name));
    ScriptedSite site;
    const std::u16string markup = u"<bookmark mark=\"" + std::u16string(c.name) + u"\"/>ab";
    ASSERT_EQ(Speak(markup, site), S_OK);
    const auto marks = site.eventsOf(SPEI_TTS_BOOKMARK);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].text, c.name);
    EXPECT_EQ(marks[0].lParamType, SPET_LPARAM_IS_STRING);
    EXPECT_EQ(marks[0].wParam, c.number);
    EXPECT_EQ(marks[0].audioOffset, 0u);
  }
}

TEST_F(SpeakEventsTest, BookmarkFallsBetweenTheWordsAroundIt) {
  ScriptedSite site;
  ASSERT_EQ(Speak(u"銀行 <bookmark mark=\"m\"/>bank", site), S_OK);
  std::vector<WORD> order;
  for (const auto& e : site.events())
    if (e.id == SPEI_WORD_BOUNDARY || e.id == SPEI_TTS_BOOKMARK) order.push_back(e.id);
  EXPECT_EQ(order, (std::vector<WORD>{SPEI_WORD_BOUNDARY, SPEI_WORD_BOUNDARY, SPEI_TTS_BOOKMARK, SPEI_WORD_BOUNDARY}));
  // After the audio of 銀行 and the 10 ms pause, where "bank" starts.
  const auto writes = site.writes();
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[1].size(), 10 * kBytesPerMs);
  const ULONGLONG mark = site.eventsOf(SPEI_TTS_BOOKMARK)[0].audioOffset;
  EXPECT_EQ(mark, writes[0].size() + writes[1].size());
  EXPECT_EQ(site.eventsOf(SPEI_WORD_BOUNDARY).back().audioOffset, mark);
}

TEST_F(SpeakEventsTest, SilencesAndPausesWriteTheirLength) {
  struct Case {
    const char16_t* markup;
    std::size_t write;                 // which write is the silence
    std::vector<std::size_t> silence;  // its pieces' bytes
  };
  const Case cases[] = {
      // Two seconds at most per piece; both pieces belong to the one unit.
      {u"<silence msec=\"3000\"/>", 0, {64000, 32000}},
      {u"ab<silence msec=\"500\"/>ba", 1, {16000}},
      {u"銀行<silence msec=\"40\"/>bank", 1, {40 * kBytesPerMs}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(c.markup));
    ScriptedSite site;
    ASSERT_EQ(Speak(c.markup, site), S_OK);
    const auto& writes = site.writes();
    ASSERT_GE(writes.size(), c.write + c.silence.size());
    const std::vector<ULONGLONG> starts = WriteStarts(site);
    std::vector<Ev> expected;
    for (std::size_t k = 0; k < c.silence.size(); ++k) {
      const std::size_t w = c.write + k;
      EXPECT_EQ(writes[w].size(), c.silence[k]);
      EXPECT_EQ(enginetest::Rms(writes[w]), 0.0);
      expected.push_back(
          {SPEI_VISEME, starts[w], static_cast<WPARAM>((c.silence[k] & 0xFFFF) << 16 | 50), 50});
    }
    // A silence is silence visemes only; speech around it is not.
    std::vector<Ev> silences;
    for (const Ev& e : EventsOf(site, SPEI_VISEME))
      if (e.lParam == 50 && Low(e.wParam) == 50 && e.offset >= starts[c.write] &&
          e.offset < starts[c.write + c.silence.size()])
        silences.push_back(e);
    EXPECT_EQ(silences, expected);
    for (std::size_t w = 0; w < writes.size(); ++w) {
      if (w < c.write || w >= c.write + c.silence.size()) {
        EXPECT_GT(enginetest::Rms(writes[w]), 1.0) << w;
      }
    }
  }
  // A pause is 10 ms of quiet but no silence chunk: its phoneme names it (7)
  // between the words around it.
  ScriptedSite site;
  ASSERT_EQ(Speak(u"ab ba", site), S_OK);
  ASSERT_EQ(site.writes().size(), 3u);
  EXPECT_EQ(site.writes()[1].size(), 10 * kBytesPerMs);
  const auto phonemes = EventsOf(site, SPEI_PHONEME);
  ASSERT_EQ(phonemes.size(), 3u);
  EXPECT_EQ(phonemes[1], (Ev{SPEI_PHONEME, site.writes()[0].size(), (10u << 16) | 10002, 7}));
}

// Chinese syllables: one phoneme, word and syllable's visemes each, laid
// end to end over the chunk's audio.
TEST_F(SpeakEventsTest, ChineseChunkEventsCoverItsAudio) {
  ScriptedSite site;
  ASSERT_EQ(Speak(u"銀行人好", site), S_OK);
  ASSERT_EQ(site.writes().size(), 1u);
  const ULONGLONG audio = site.bytesWritten();
  EXPECT_GT(enginetest::Rms(site.audio()), 10.0);
  // Four syllables of the small voice: plausibly between 0.1 and 1 s each.
  EXPECT_GT(audio, 4 * 100 * kBytesPerMs);
  EXPECT_LT(audio, 4 * 1000 * kBytesPerMs);

  const auto phonemes = EventsOf(site, SPEI_PHONEME);
  const std::vector<LPARAM> codes = {2377, 2128, 2283, 3129};  // tone × 1000 + SyllableCode
  ASSERT_EQ(phonemes.size(), codes.size());
  EXPECT_EQ(phonemes[0].offset, 0u);
  for (std::size_t i = 0; i < phonemes.size(); ++i) {
    EXPECT_EQ(phonemes[i].lParam, codes[i]) << i;
    EXPECT_EQ(Low(phonemes[i].wParam), i + 1 < codes.size() ? codes[i + 1] : 0) << i;
    // The duration is four times the unit's milliseconds: up to the next
    // phoneme, the last one up to the end (or its tail pause).
    const ULONGLONG end = i + 1 < phonemes.size() ? phonemes[i + 1].offset : audio;
    EXPECT_GT(High(phonemes[i].wParam), 0) << i;
    if (i + 1 < phonemes.size()) {
      EXPECT_EQ(High(phonemes[i].wParam), (end - phonemes[i].offset) * 4 / kBytesPerMs) << i;
    }
    EXPECT_LE(phonemes[i].offset + High(phonemes[i].wParam) * kBytesPerMs / 4, audio) << i;
  }

  // Words at the syllables' starts with their text positions.
  const auto words = EventsOf(site, SPEI_WORD_BOUNDARY);
  ASSERT_EQ(words.size(), 4u);
  for (std::size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].lParam, static_cast<LPARAM>(i));
    EXPECT_EQ(words[i].wParam, 1u);
    EXPECT_EQ(words[i].offset, phonemes[i].offset);
  }

  // Visemes follow each other without gap and cover the audio; each names
  // the next, silence after the last; phone ids of the Mandarin voice stay
  // below silence's 50.
  const auto visemes = EventsOf(site, SPEI_VISEME);
  ASSERT_GE(visemes.size(), 4u);
  ULONGLONG at = 0;
  for (std::size_t i = 0; i < visemes.size(); ++i) {
    EXPECT_EQ(visemes[i].offset, at) << i;
    at += High(visemes[i].wParam);
    EXPECT_LE(visemes[i].lParam, 50) << i;
    EXPECT_EQ(Low(visemes[i].wParam), i + 1 < visemes.size() ? visemes[i + 1].lParam : 50) << i;
  }
  EXPECT_EQ(at, audio);
}

// An English word: one phoneme for the chunk, English visemes, one word
// event with the word's whole text.
TEST_F(SpeakEventsTest, EnglishWordEventsCoverItsAudio) {
  ScriptedSite site;
  ASSERT_EQ(Speak(u"hello", site), S_OK);
  ASSERT_EQ(site.writes().size(), 1u);
  const ULONGLONG audio = site.bytesWritten();
  EXPECT_GT(enginetest::Rms(site.audio()), 1.0);
  EXPECT_GT(audio, 100 * kBytesPerMs);
  EXPECT_LT(audio, 2000 * kBytesPerMs);
  const auto phonemes = EventsOf(site, SPEI_PHONEME);
  ASSERT_EQ(phonemes.size(), 1u);
  EXPECT_EQ(phonemes[0], (Ev{SPEI_PHONEME, 0, static_cast<WPARAM>((audio / kBytesPerMs) << 16 | 10005), 10008}));
  EXPECT_EQ(Words(site), (std::vector<std::pair<LPARAM, WPARAM>>{{0, 5}}));
  const auto visemes = EventsOf(site, SPEI_VISEME);
  ASSERT_EQ(visemes.size(), 4u);  // h ah l ow
  ULONGLONG at = 0;
  for (const Ev& v : visemes) {
    EXPECT_EQ(v.offset, at);
    at += High(v.wParam);
    EXPECT_GE(v.lParam, 51);
    EXPECT_LE(v.lParam, 90);
  }
  EXPECT_EQ(at, audio);
}

TEST_F(SpeakEventsTest, ChineseThenEnglishGiveTwoChunks) {
  ScriptedSite site;
  ASSERT_EQ(Speak(u"銀行bank", site), S_OK);
  const auto& chunks = loaded.log->chunks;
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[0].used, 2);
  EXPECT_EQ(chunks[1].index, 2);
  EXPECT_EQ(chunks[1].used, 4);
  ASSERT_EQ(site.writes().size(), 2u);
  for (const auto& w : site.writes()) EXPECT_GT(enginetest::Rms(w), 1.0);
  EXPECT_EQ(Words(site), (std::vector<std::pair<LPARAM, WPARAM>>{{0, 1}, {1, 1}, {2, 4}}));
  const auto words = EventsOf(site, SPEI_WORD_BOUNDARY);
  EXPECT_EQ(words[2].offset, site.writes()[0].size());
  // Events come in the order of their offsets, each inside the audio.
  ULONGLONG last = 0;
  for (const auto& e : site.events()) {
    if (e.id == SPEI_SENTENCE_BOUNDARY) continue;
    EXPECT_LT(e.audioOffset, site.bytesWritten());
    if (e.id == SPEI_WORD_BOUNDARY) {
      EXPECT_GE(e.audioOffset, last);
      last = e.audioOffset;
    }
  }
}

// Words that come whole in one unit (a pronunciation given in markup, the
// words of an English number reading) each speak and each get their word
// event; the units after them are not taken as their letters.
TEST_F(SpeakEventsTest, PronouncedAndNumberWordsSpeakOneUnitEach) {
  struct Case {
    const char16_t* markup;
    std::vector<int> used;  // units of each chunk
    std::vector<std::pair<LPARAM, WPARAM>> words;
  };
  const Case cases[] = {
      {u"<ePron sym=\"hEH1lOW0\">hello</ePron>bank", {1, 4}, {{22, 5}, {35, 4}}},
      {u"<ePron sym=\"wER1ld\">world</ePron><ePron sym=\"bAE1NGk\">bank</ePron>", {1, 1}, {{20, 5}, {54, 4}}},
      {u"<eNum Cardinal>125</eNum>", {1, 1, 1, 1}, {{15, 3}, {15, 3}, {15, 3}, {15, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(kv::win32::toUtf8(c.markup));
    ScriptedSite site;
    ASSERT_EQ(Speak(c.markup, site), S_OK);
    std::vector<int> used;
    for (const auto& chunk : loaded.log->chunks) used.push_back(chunk.used);
    EXPECT_EQ(used, c.used);
    ASSERT_EQ(site.writes().size(), c.used.size());
    for (const auto& w : site.writes()) EXPECT_GT(enginetest::Rms(w), 1.0);
    EXPECT_EQ(Words(site), c.words);
    EXPECT_EQ(site.eventsOf(SPEI_PHONEME).size(), c.used.size());
  }
}

// A pronunciation the lexicon's phones do not make up is the caller's
// mistake: the word is spoken as well as it can be, and the request goes on.
TEST_F(SpeakEventsTest, GarbledPronunciationsEndNothing) {
  for (const char16_t* sym : {u"!!!", u"AA9", u"zzzzzzzz", u"hEH1hEH1hEH1hEH1hEH1hEH1hEH1hEH1hEH1hEH1hEH1hEH1hEH1",
                              u"1234", u"\u4E00\u4E8C"}) {
    SCOPED_TRACE(kv::win32::toUtf8(sym));
    ScriptedSite site;
    const std::u16string markup = u"<ePron sym=\"" + std::u16string(sym) + u"\">word</ePron>bank";
    ASSERT_EQ(Speak(markup, site), S_OK);
    EXPECT_EQ(Words(site).back(), (std::pair<LPARAM, WPARAM>{static_cast<LPARAM>(markup.size() - 4), 4}));
    EXPECT_GT(enginetest::Rms(site.writes().back()), 1.0);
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
    SiteScript script;
    script.rate = c.rate;
    script.volume = c.volume;
    ScriptedSite site(script);
    ASSERT_EQ(Speak(u"ab", site), S_OK);
    ASSERT_EQ(loaded.log->chunks.size(), 1u);
    EXPECT_EQ(loaded.log->chunks[0].rate, c.internalRate) << c.rate;
    EXPECT_EQ(loaded.log->chunks[0].volume, c.internalVolume) << c.rate;
    EXPECT_EQ(loaded.engine->Rate(), c.rate);
    EXPECT_EQ(loaded.engine->Volume(), c.volume);
  }
}

// Faster speech is shorter, softer speech quieter, for either language.
TEST_F(SpeakEventsTest, RateAndVolumeChangeTheAudio) {
  auto speak = [&](const char16_t* text, LONG rate, USHORT volume, ULONGLONG* bytes, double* rms) {
    SiteScript script;
    script.rate = rate;
    script.volume = volume;
    ScriptedSite site(script);
    ASSERT_EQ(Speak(text, site), S_OK);
    *bytes = site.bytesWritten();
    *rms = enginetest::Rms(site.audio());
  };
  for (const char16_t* text : {u"銀行人好", u"hello bank"}) {
    SCOPED_TRACE(kv::win32::toUtf8(text));
    ULONGLONG normal = 0, fast = 0, slow = 0, soft = 0;
    double normalRms = 0, fastRms = 0, slowRms = 0, softRms = 0;
    ASSERT_NO_FATAL_FAILURE(speak(text, 0, 100, &normal, &normalRms));
    ASSERT_NO_FATAL_FAILURE(speak(text, 10, 100, &fast, &fastRms));
    ASSERT_NO_FATAL_FAILURE(speak(text, -10, 100, &slow, &slowRms));
    ASSERT_NO_FATAL_FAILURE(speak(text, 0, 30, &soft, &softRms));
    EXPECT_LT(fast, normal * 3 / 4);
    EXPECT_GT(slow, normal * 3 / 2);
    EXPECT_EQ(soft, normal);
    EXPECT_LT(softRms, normalRms / 2);
    EXPECT_GT(softRms, 0.0);
  }
}

TEST_F(SpeakEventsTest, RateChangeTakesEffectAtTheNextChunk) {
  SiteScript script;
  script.changes.push_back({1, LONG{6}, {}, {}});
  ScriptedSite site(script);
  ASSERT_EQ(Speak(u"ab ba", site), S_OK);
  const auto& chunks = loaded.log->chunks;
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].rate, 64);
  EXPECT_EQ(chunks[1].rate, 124);
  EXPECT_EQ(chunks[2].rate, 124);
  // The same letters, spoken faster after the change.
  ASSERT_EQ(site.writes().size(), 3u);
  EXPECT_LT(site.writes()[2].size(), site.writes()[0].size());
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
    EXPECT_GT(site.bytesWritten(), 0u) << c.what;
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
