// The site that EngineHost gives an engine, seen from the engine's side
// through a probe engine whose Speak runs the test's own steps.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/com/com_object.h"
#include "platform/com/task_mem.h"
#include "platform/sapi/engine_host.h"

namespace kv::sapi {
namespace {

using kv::com::ComPtr;

// An engine whose Speak only runs the test's steps against the site, so each site call can be made
// and checked from the engine's side.
class ProbeEngine final : public kv::com::ComObject<ProbeEngine, ISpTTSEngine> {
 public:
  HRESULT STDMETHODCALLTYPE Speak(DWORD, REFGUID, const WAVEFORMATEX*, const SPVTEXTFRAG*,
                                  ISpTTSEngineSite* site) override {
    // Holding a reference lets a test call the site after Speak has returned.
    kept = ComPtr<ISpTTSEngineSite>(site);
    return steps ? steps(site) : S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOutputFormat(const GUID*, const WAVEFORMATEX*, GUID* id,
                                            WAVEFORMATEX** format) override {
    // A failing formatResult is returned as it is; otherwise the id and a CoTaskMemAlloc'd copy of
    // answer are handed out for the caller to free.
    if (formatResult != S_OK) return formatResult;
    *id = formatId;
    *format = static_cast<WAVEFORMATEX*>(CoTaskMemAlloc(sizeof(WAVEFORMATEX)));
    **format = answer;
    return S_OK;
  }

  std::function<HRESULT(ISpTTSEngineSite*)> steps;
  ComPtr<ISpTTSEngineSite> kept;
  GUID formatId = SPDFID_WaveFormatEx;
  WAVEFORMATEX answer;
  HRESULT formatResult = S_OK;
};

// Joins all audio into one buffer and moves every event in, so tests see exactly what reached the
// client.
class Collect : public SiteCallbacks {
 public:
  HRESULT write(const BYTE* data, size_t bytes) override {
    audio.insert(audio.end(), data, data + bytes);
    return S_OK;
  }
  HRESULT addEvents(std::vector<EngineEvent>&& e) override {
    for (auto& x : e) events.push_back(std::move(x));
    return S_OK;
  }
  void skipCompleted(LONG skipped) override { skips.push_back(skipped); }
  std::vector<BYTE> audio;
  std::vector<EngineEvent> events;
  std::vector<LONG> skips;
};

class EngineSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProbeEngine* made = nullptr;
    ASSERT_EQ(ProbeEngine::createObject(&made), S_OK);
    probe = ComPtr<ProbeEngine>::attach(made);
    // The probe has no token, so the host attaches with nullptr and takes the engine as it is.
    ASSERT_EQ(EngineHost::attach(probe.get(), nullptr, host), S_OK);
  }

  // Speaks one dummy fragment with the probe's steps.
  HRESULT run(std::function<HRESULT(ISpTTSEngineSite*)> steps) {
    // steps stays on the probe after the call; each run replaces it.
    probe->steps = std::move(steps);
    // The probe never reads the fragment, so a single dummy is enough.
    return host->speak(&fragment, 0, collect);
  }

  ComPtr<ProbeEngine> probe;
  std::unique_ptr<EngineHost> host;
  SPVTEXTFRAG fragment;
  Collect collect;
};

TEST_F(EngineSiteTest, EachSpeakStartsByAskingForRateAndVolumeAndReadingClearsThem) {
  // Out-of-range requests are clamped: 42 comes back as rate 10 and 500 as volume 100.
  host->requestRate(42);
  host->requestVolume(500);
  ASSERT_EQ(run([](ISpTTSEngineSite* site) {
              // Both actions are pending when Speak starts; reading a value clears its flag, and
              // once none is left GetActions reports SPVES_CONTINUE.
              EXPECT_EQ(site->GetActions(), DWORD{SPVES_RATE | SPVES_VOLUME});
              LONG rate = 0;
              EXPECT_EQ(site->GetRate(&rate), S_OK);
              EXPECT_EQ(rate, 10);
              EXPECT_EQ(site->GetActions(), DWORD{SPVES_VOLUME});
              USHORT volume = 0;
              EXPECT_EQ(site->GetVolume(&volume), S_OK);
              EXPECT_EQ(volume, 100);
              EXPECT_EQ(site->GetActions(), DWORD{SPVES_CONTINUE});
              return S_OK;
            }),
            S_OK);
  // A second Speak asks again, with the values kept.
  ASSERT_EQ(run([](ISpTTSEngineSite* site) {
              // A new Speak raises the flags again even though the values did not change.
              EXPECT_EQ(site->GetActions(), DWORD{SPVES_RATE | SPVES_VOLUME});
              LONG rate = 0;
              site->GetRate(&rate);
              EXPECT_EQ(rate, 10);
              return S_OK;
            }),
            S_OK);
  host->requestRate(-42);
  // Negative requests are clamped too, from -42 to -10.
  EXPECT_EQ(host->rate(), -10);
}

TEST_F(EngineSiteTest, SkipRequestIsReadAndCompleted) {
  // A skip of zero items is no request, so only the skip of 2 below is pending.
  host->requestSkip(0);  // nothing to skip: no request
  host->requestSkip(2);
  ASSERT_EQ(run([](ISpTTSEngineSite* site) {
              EXPECT_TRUE(site->GetActions() & SPVES_SKIP);
              SPVSKIPTYPE type{};
              LONG items = 0;
              EXPECT_EQ(site->GetSkipInfo(&type, &items), S_OK);
              EXPECT_EQ(type, SPVST_SENTENCE);
              EXPECT_EQ(items, 2);
              // Completing a skip clears SPVES_SKIP, sets the pending count to 0 and passes the
              // completed count, here 1, on to skipCompleted.
              EXPECT_EQ(site->CompleteSkip(1), S_OK);
              EXPECT_FALSE(site->GetActions() & SPVES_SKIP);
              EXPECT_EQ(site->GetSkipInfo(&type, &items), S_OK);
              EXPECT_EQ(items, 0);
              return S_OK;
            }),
            S_OK);
  EXPECT_EQ(collect.skips, std::vector<LONG>{1});
}

TEST_F(EngineSiteTest, EventsAreCopiedSoTheEngineMayFreeItsOwn) {
  ASSERT_EQ(run([](ISpTTSEngineSite* site) {
              char16_t name[] = u"mark";
              BYTE block[] = {9, 8, 7};
              // Three kinds of lParam: a string, a pointer whose size is in wParam, and a plain
              // value.
              SPEVENT events[3];
              events[0].eEventId = SPEI_TTS_BOOKMARK;
              events[0].elParamType = SPET_LPARAM_IS_STRING;
              events[0].ullAudioStreamOffset = 64;
              events[0].lParam = reinterpret_cast<LPARAM>(name);
              events[1].eEventId = SPEI_VISEME;
              events[1].elParamType = SPET_LPARAM_IS_POINTER;
              events[1].wParam = sizeof(block);
              events[1].lParam = reinterpret_cast<LPARAM>(block);
              events[2].eEventId = SPEI_WORD_BOUNDARY;
              events[2].wParam = 3;
              events[2].lParam = 17;
              EXPECT_EQ(site->AddEvents(events, 3), S_OK);
              // Wiping the engine's buffers after AddEvents shows that the collected events hold
              // their own copies of the string and the block.
              std::memset(name, 0, sizeof(name));
              std::memset(block, 0, sizeof(block));
              return S_OK;
            }),
            S_OK);
  ASSERT_EQ(collect.events.size(), 3u);
  EXPECT_EQ(collect.events[0].text, u"mark");
  EXPECT_EQ(collect.events[0].audioOffset, 64u);
  EXPECT_EQ(collect.events[1].block, (std::vector<BYTE>{9, 8, 7}));
  EXPECT_EQ(collect.events[2].lParam, 17);
  EXPECT_EQ(collect.events[2].wParam, 3u);
}

TEST_F(EngineSiteTest, RefusesMalformedCalls) {
  ASSERT_EQ(run([](ISpTTSEngineSite* site) {
              struct Case {
                WORD id;
                WORD type;
                WPARAM wParam;
                LPARAM lParam;
              };
              // Refused events: one with no event id, an id past SPEI_MAX_TTS, a pointer event of
              // 4 bytes with a null pointer, and an unknown lParam type.
              const Case bad[] = {
                  {SPEI_UNDEFINED, SPET_LPARAM_IS_UNDEFINED, 0, 0},
                  {SPEI_MAX_TTS + 1, SPET_LPARAM_IS_UNDEFINED, 0, 0},
                  {SPEI_VISEME, SPET_LPARAM_IS_POINTER, 4, 0},
                  {SPEI_VISEME, 99, 0, 0},
              };
              for (const Case& c : bad) {
                SPEVENT e;
                e.eEventId = c.id;
                e.elParamType = c.type;
                e.wParam = c.wParam;
                e.lParam = c.lParam;
                EXPECT_EQ(site->AddEvents(&e, 1), E_INVALIDARG) << c.id << "/" << c.type;
              }
              EXPECT_EQ(site->AddEvents(nullptr, 1), E_INVALIDARG);
              // An empty batch is accepted even without an array.
              EXPECT_EQ(site->AddEvents(nullptr, 0), S_OK);
              ULONG written = 99;
              EXPECT_EQ(site->Write(nullptr, 4, &written), E_INVALIDARG);
              // Even on failure the written count is set, to 0.
              EXPECT_EQ(written, 0u);
              const BYTE data[4] = {1, 2, 3, 4};
              EXPECT_EQ(site->Write(data, 4, &written), S_OK);
              EXPECT_EQ(written, 4u);
              // Null out-parameters fail with E_POINTER rather than E_INVALIDARG.
              EXPECT_EQ(site->GetRate(nullptr), E_POINTER);
              EXPECT_EQ(site->GetVolume(nullptr), E_POINTER);
              EXPECT_EQ(site->GetEventInterest(nullptr), E_POINTER);
              return S_OK;
            }),
            S_OK);
  // None of the refused events reached the client, but the one valid 4-byte write did.
  EXPECT_TRUE(collect.events.empty());
  EXPECT_EQ(collect.audio.size(), 4u);
}

TEST_F(EngineSiteTest, ReportsTheEventInterestAndDropsOtherEvents) {
  host->setEventInterest(SPFEI(SPEI_PHONEME));
  ASSERT_EQ(run([](ISpTTSEngineSite* site) {
              ULONGLONG interest = 0;
              EXPECT_EQ(site->GetEventInterest(&interest), S_OK);
              // The engine learns the interest through the site, yet the site still drops events
              // outside it, and AddEvents succeeds anyway.
              EXPECT_EQ(interest, SPFEI(SPEI_PHONEME));
              SPEVENT e[2];
              e[0].eEventId = SPEI_WORD_BOUNDARY;
              e[1].eEventId = SPEI_PHONEME;
              return site->AddEvents(e, 2);
            }),
            S_OK);
  ASSERT_EQ(collect.events.size(), 1u);
  EXPECT_EQ(collect.events[0].id, SPEI_PHONEME);
}

TEST_F(EngineSiteTest, SiteKeptPastSpeakIsCutLoose) {
  // Without steps, Speak returns at once and leaves the probe holding the site.
  ASSERT_EQ(run(nullptr), S_OK);
  ASSERT_TRUE(probe->kept);
  const BYTE data[2] = {};
  // Once Speak has returned, the site refuses audio and events with E_UNEXPECTED and answers
  // SPVES_ABORT, so an engine still holding it stops; QueryInterface still works.
  EXPECT_EQ(probe->kept->Write(data, 2, nullptr), E_UNEXPECTED);
  EXPECT_EQ(probe->kept->GetActions(), DWORD{SPVES_ABORT});
  SPEVENT e;
  e.eEventId = SPEI_PHONEME;
  EXPECT_EQ(probe->kept->AddEvents(&e, 1), E_UNEXPECTED);
  EXPECT_TRUE(collect.audio.empty());
  ComPtr<ISpEventSink> sink;
  EXPECT_EQ(probe->kept.as(sink), S_OK);
}

TEST_F(EngineSiteTest, TakesOnlyPcmOutputFormats) {
  struct Case {
    const char* what;
    GUID id;
    WORD tag, channels, bits;
    DWORD rate;
    HRESULT expected;
  };
  const Case cases[] = {
      {"16-bit mono", SPDFID_WaveFormatEx, WAVE_FORMAT_PCM, 1, 16, 16000, S_OK},
      {"8-bit stereo", SPDFID_WaveFormatEx, WAVE_FORMAT_PCM, 2, 8, 22050, S_OK},
      {"text", SPDFID_Text, WAVE_FORMAT_PCM, 1, 16, 16000, SPERR_UNSUPPORTED_FORMAT},
      {"24-bit", SPDFID_WaveFormatEx, WAVE_FORMAT_PCM, 1, 24, 16000, SPERR_UNSUPPORTED_FORMAT},
      {"not PCM", SPDFID_WaveFormatEx, 3, 1, 16, 16000, SPERR_UNSUPPORTED_FORMAT},
      {"no channel", SPDFID_WaveFormatEx, WAVE_FORMAT_PCM, 0, 16, 16000, SPERR_UNSUPPORTED_FORMAT},
      {"zero rate", SPDFID_WaveFormatEx, WAVE_FORMAT_PCM, 1, 16, 0, SPERR_UNSUPPORTED_FORMAT},
  };
  for (const Case& c : cases) {
    probe->formatId = c.id;
    probe->answer.wFormatTag = c.tag;
    probe->answer.nChannels = c.channels;
    probe->answer.wBitsPerSample = c.bits;
    probe->answer.nSamplesPerSec = c.rate;
    // Block align and byte rate are derived so that each answer is consistent: 8-bit stereo gives
    // 2 * 8 / 8 = 2 bytes a frame and 22050 * 2 = 44100 bytes a second.
    probe->answer.nBlockAlign = static_cast<WORD>(c.channels * c.bits / 8);
    probe->answer.nAvgBytesPerSec = c.rate * probe->answer.nBlockAlign;
    std::unique_ptr<EngineHost> made;
    // Every case attaches the same probe without a token, so only the format it reports decides
    // the result.
    EXPECT_EQ(EngineHost::attach(probe.get(), nullptr, made), c.expected) << c.what;
    if (c.expected == S_OK) {
      EXPECT_EQ(made->format().nSamplesPerSec, c.rate) << c.what;
    }
  }
  // When GetOutputFormat fails, attach fails with the engine's own HRESULT.
  probe->formatResult = E_OUTOFMEMORY;
  std::unique_ptr<EngineHost> made;
  EXPECT_EQ(EngineHost::attach(probe.get(), nullptr, made), E_OUTOFMEMORY);
}

TEST(EngineEvent, HandsClientsOwnedCopies) {
  ComPtr<ProbeEngine> object;
  ProbeEngine* made = nullptr;
  ASSERT_EQ(ProbeEngine::createObject(&made), S_OK);
  object = ComPtr<ProbeEngine>::attach(made);

  SPEVENT source;
  source.eEventId = SPEI_VOICE_CHANGE;
  source.elParamType = SPET_LPARAM_IS_OBJECT;
  source.lParam = reinterpret_cast<LPARAM>(static_cast<IUnknown*>(static_cast<ISpTTSEngine*>(made)));
  EngineEvent kept;
  // copyFrom takes its own reference to the object in lParam.
  ASSERT_EQ(EngineEvent::copyFrom(source, kept), S_OK);
  // AddRef returns the new count, so subtracting one gives the count before the call; the Release
  // that follows undoes it.
  const ULONG before = made->AddRef() - 1;
  made->Release();
  SPEVENT handed;
  ASSERT_EQ(kept.toSpEvent(handed), S_OK);
  // toSpEvent gives the client one more reference, which clearSpEvent releases while it sets
  // lParam to zero.
  EXPECT_EQ(made->AddRef() - 1, before + 1);
  made->Release();
  clearSpEvent(handed);
  EXPECT_EQ(handed.lParam, 0);
  EXPECT_EQ(made->AddRef() - 1, before);
  made->Release();

  source = SPEVENT{};
  source.eEventId = SPEI_TTS_BOOKMARK;
  source.elParamType = SPET_LPARAM_IS_STRING;
  source.lParam = reinterpret_cast<LPARAM>(u"書籤");
  ASSERT_EQ(EngineEvent::copyFrom(source, kept), S_OK);
  ASSERT_EQ(kept.toSpEvent(handed), S_OK);
  // A string is handed out in a new buffer, not as the source pointer, but with the same text.
  EXPECT_NE(handed.lParam, source.lParam);
  EXPECT_EQ(std::u16string(reinterpret_cast<LPCWSTR>(handed.lParam)), u"書籤");
  clearSpEvent(handed);
}

}  // namespace
}  // namespace kv::sapi
