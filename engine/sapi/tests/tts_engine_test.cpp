// The engine object: its token and voice, its format, and how Speak ends:
// failures come back as HRESULTs, aborts and skips as the site asks.
#include "engine/sapi/tts_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "engine/sapi/fragment_state.h"
#include "engine/sapi/phone_code.h"
#include "engine/testing/engine_support.h"
#include "engine/text/user_dictionary.h"
#include "platform/com/task_mem.h"

namespace {

using kv::com::ComPtr;
using kv::sapi::ScriptedSite;
using kv::sapi::SiteScript;

// Hands a fragment list straight to the engine's Speak, with flags 0 and a default-constructed
// format. This bypasses markup parsing, so tests can build fragment states by hand.
HRESULT SpeakFragments(CTTSEngObj* engine, const SPVTEXTFRAG* head, ScriptedSite& site) {
  const WAVEFORMATEX format;
  return engine->Speak(0, SPDFID_WaveFormatEx, &format, head, site.site());
}

using TtsEngineTest = enginetest::SpeakingEngineTest;

TEST_F(TtsEngineTest, SecondTokenIsRefusedAndTheFirstKept) {
  ComPtr<ISpObjectToken> other;
  ASSERT_EQ(enginetest::VoiceToken(other), S_OK);
  EXPECT_EQ(loaded.engine->SetObjectToken(other.get()), SPERR_ALREADY_INITIALIZED);
  // Pins the numeric HRESULT that the host receives for the refused token.
  EXPECT_EQ(static_cast<uint32_t>(SPERR_ALREADY_INITIALIZED), 0x80045002u);
  ComPtr<ISpObjectToken> kept;
  ASSERT_EQ(loaded.engine->GetObjectToken(kept.put()), S_OK);
  EXPECT_EQ(kept.get(), loaded.token.get());
  // A null out-pointer is rejected before the token is looked up.
  EXPECT_EQ(loaded.engine->GetObjectToken(nullptr), E_POINTER);
  // The first voice still speaks.
  ScriptedSite site;
  EXPECT_EQ(Speak(u"ab", site), S_OK);
  EXPECT_GT(site.bytesWritten(), 0u);
}

TEST_F(TtsEngineTest, TokensThatNameNoVoiceAreRefused) {
  struct Case {
    const char* what;
    std::u16string voiceData;
    HRESULT result;
  };
  // Covers an empty VoiceData, a bare name with no folder, a folder that does not exist, and a
  // path of more than 300 characters.
  const Case cases[] = {
      {"no VoiceData", u"", E_FAIL},
      {"no folder", u"Alice", E_FAIL},
      {"missing folder", u"C:\\Program Files\\Korvale\\Nowhere\\Alice", E_FAIL},
      {"too long", u"C:\\" + std::u16string(300, u'x') + u"\\Alice", E_FAIL},
  };
  for (const Case& c : cases) {
    // Each case re-installs the voice with its own VoiceData, so the token read next names that
    // value.
    ASSERT_EQ(enginetest::InstallVoice(c.voiceData), S_OK);
    ComPtr<ISpObjectToken> token;
    ASSERT_EQ(enginetest::VoiceToken(token), S_OK);
    CTTSEngObj* made = nullptr;
    ASSERT_EQ(CTTSEngObj::createObject(&made), S_OK);
    auto engine = ComPtr<CTTSEngObj>::attach(made);
    EXPECT_EQ(engine->SetObjectToken(token.get()), c.result) << c.what;
    ScriptedSite site;
    // An engine whose token was refused fails every Speak before it sends a single event.
    EXPECT_EQ(kv::sapi::speakWithSite(engine.get(), u"ab", SPF_IS_XML, site), E_FAIL) << c.what;
    EXPECT_TRUE(site.events().empty()) << c.what;
  }
  CTTSEngObj* made = nullptr;
  ASSERT_EQ(CTTSEngObj::createObject(&made), S_OK);
  auto fresh = ComPtr<CTTSEngObj>::attach(made);
  // A null token is an argument error rather than a voice failure. A fresh engine then still
  // reports no token, with S_FALSE and a null result.
  EXPECT_EQ(fresh->SetObjectToken(nullptr), E_INVALIDARG);
  ComPtr<ISpObjectToken> none;
  EXPECT_EQ(fresh->GetObjectToken(none.put()), S_FALSE);
  EXPECT_FALSE(none);
}

// Broken model files are the installation's fault, not the host's: the
// voice is refused with E_FAIL and a diagnostic that names the file, the host
// process goes on and nothing is spoken with it.
TEST_F(TtsEngineTest, BrokenVoiceFilesAreRefusedAndTheHostGoesOn) {
  namespace fs = std::filesystem;
  const fs::path voice = kv::win32::hostPathA(enginetest::kVoicePath);
  auto write = [](const fs::path& file, const std::string& bytes) { ASSERT_TRUE(enginetest::WriteBytes(file, bytes)); };
  auto replaceByFolder = [](const fs::path& file) {
    fs::remove(file);
    fs::create_directory(file);
  };
  // Taken before any case changes the file, so the all-zero case writes a file of the original
  // length.
  const std::size_t s2pSize = fs::file_size(voice / "CHN" / "S2P.dat");
  struct Case {
    const char* what;
    std::function<void()> breakIt;
    const char* named;  // what the diagnostic names
  };
  const Case cases[] = {
      {"no Mandarin mp.bin", [&] { fs::remove(voice / "CHN" / "mp.bin"); }, "CHN/mp.bin"},
      {"no English mp.bin", [&] { fs::remove(voice / "ENGW" / "mp.bin"); }, "ENGW/mp.bin"},
      {"mp.bin of three doubles", [&] { write(voice / "CHN" / "mp.bin", std::string(24, '\x01')); }, "mp.bin"},
      {"no S2P.dat", [&] { fs::remove(voice / "CHN" / "S2P.dat"); }, "S2P.dat"},
      {"S2P.dat cut short", [&] { fs::resize_file(voice / "CHN" / "S2P.dat", 100); }, "S2P.dat"},
      {"S2P.dat of zeros", [&] { write(voice / "CHN" / "S2P.dat", std::string(s2pSize, '\0')); }, "S2P.dat"},
      {"S2P.dat of 420 empty records", [&] { write(voice / "CHN" / "S2P.dat", std::string(840, '\0')); },
       "S2P.dat"},
      {"S2P.dat a folder", [&] { replaceByFolder(voice / "CHN" / "S2P.dat"); }, "S2P.dat is a folder"},
      {"tree file of garbage", [&] { write(voice / "CHN" / "tsi.bin", "QS \"x\" {\n{ 0 x -1 -2\n"); }, "LoadTreesFile"},
      {"tree file a folder", [&] { replaceByFolder(voice / "CHN" / "tdi.bin"); }, "CHN/tdi.bin is a folder"},
      {"pdf file a folder", [&] { replaceByFolder(voice / "ENGW" / "sp.bin"); }, "ENGW/sp.bin is a folder"},
      {"mp.bin a folder", [&] { replaceByFolder(voice / "ENGW" / "mp.bin"); }, "ENGW/mp.bin is a folder"},
      {"empty pdf file", [&] { write(voice / "ENGW" / "pp.bin", ""); }, "pp.bin"},
      {"pdf file cut short", [&] { fs::resize_file(voice / "CHN" / "sp.bin", 37); }, "sp.bin"},
      {"no duration tree", [&] { fs::remove(voice / "ENGW" / "tdi.bin"); }, "ENGW/tdi.bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ignored;
    // Every case starts from a freshly installed voice, so only one file is broken at a time.
    fs::remove_all(voice, ignored);
    ASSERT_EQ(enginetest::InstallVoice(), S_OK);
    c.breakIt();
    ComPtr<ISpObjectToken> token;
    ASSERT_EQ(enginetest::VoiceToken(token), S_OK);
    CTTSEngObj* made = nullptr;
    ASSERT_EQ(CTTSEngObj::createObject(&made), S_OK);
    auto engine = ComPtr<CTTSEngObj>::attach(made);
    // The reason goes to the diagnostics channel; the host's standard
    // output is its own.
    enginetest::DiagnosticLog log;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(engine->SetObjectToken(token.get()), E_FAIL);
    // Nothing may reach standard output, which belongs to the host process.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(log.Has(c.named)) << ::testing::PrintToString(log.Lines());
    ScriptedSite site;
    // A refused voice speaks nothing in either language and returns E_FAIL.
    EXPECT_EQ(kv::sapi::speakWithSite(engine.get(), u"銀行bank", SPF_IS_XML, site), E_FAIL);
    EXPECT_EQ(site.bytesWritten(), 0u);
  }
}

// A user dictionary that cannot be read costs the reading it would have
// given, never the speech.
TEST_F(TtsEngineTest, AnUnreadableUserDictionaryIsSkippedAndSpeechGoesOn) {
  const std::filesystem::path dictionary =
      kv::win32::hostPathA(CTTSEngObj::UserFolder() + "\\" + kUserDictionaryName);
  // Creating a folder where the dictionary file should be makes the dictionary unreadable.
  std::filesystem::create_directories(dictionary);
  enginetest::DiagnosticLog log;
  ScriptedSite site;
  EXPECT_EQ(Speak(u"銀行。人好。", site), S_OK);
  EXPECT_GT(site.bytesWritten(), 0u);
  EXPECT_TRUE(log.Has("UserDefWordDic.txt is a folder")) << ::testing::PrintToString(log.Lines());
  // The engine leaves the folder as it found it.
  EXPECT_TRUE(std::filesystem::is_directory(dictionary));
}

TEST_F(TtsEngineTest, OutputIsAlways16kHz16BitMono) {
  WAVEFORMATEX eightBit;
  eightBit.nSamplesPerSec = 8000;
  eightBit.wBitsPerSample = 8;
  WAVEFORMATEX stereo;
  stereo.nChannels = 2;
  stereo.nSamplesPerSec = 44100;
  // Covers no target at all, an 8 kHz 8-bit target and a 44.1 kHz stereo target.
  const WAVEFORMATEX* targets[] = {nullptr, &eightBit, &stereo};
  for (const WAVEFORMATEX* target : targets) {
    GUID id = GUID_NULL;
    kv::com::TaskMemPtr<WAVEFORMATEX> format;
    // With no target, the format id pointer passed is null as well.
    ASSERT_EQ(loaded.engine->GetOutputFormat(target ? &SPDFID_WaveFormatEx : nullptr, target, &id, format.out()), S_OK);
    ASSERT_TRUE(format);
    EXPECT_EQ(id, SPDFID_WaveFormatEx);
    EXPECT_EQ(format->wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format->nChannels, 1);
    EXPECT_EQ(format->nSamplesPerSec, 16000u);
    // 16000 samples × 2 bytes × 1 channel gives 32000 bytes per second and a block of 2 bytes.
    EXPECT_EQ(format->nAvgBytesPerSec, 32000u);
    EXPECT_EQ(format->nBlockAlign, 2);
    EXPECT_EQ(format->wBitsPerSample, 16);
    EXPECT_EQ(format->cbSize, 0);
  }
  GUID id;
  // A null out-pointer for the format is rejected with E_POINTER.
  EXPECT_EQ(loaded.engine->GetOutputFormat(nullptr, nullptr, &id, nullptr), E_POINTER);
}

TEST_F(TtsEngineTest, BadArgumentsAndEmptyRequests) {
  ScriptedSite site;
  SPVTEXTFRAG fragment;
  fragment.pTextStart = u"ab";
  fragment.ulTextLen = 2;
  const WAVEFORMATEX format;
  // A missing site or a missing fragment list is an argument error.
  EXPECT_EQ(loaded.engine->Speak(0, SPDFID_WaveFormatEx, &format, &fragment, nullptr), E_INVALIDARG);
  EXPECT_EQ(loaded.engine->Speak(0, SPDFID_WaveFormatEx, &format, nullptr, site.site()), E_INVALIDARG);
  // A request that holds nothing to say succeeds, with no event and no
  // audio, whether its text is empty, control characters, blanks and line
  // breaks, or markup alone.
  for (const char16_t* text : {u"", u"\x01\x02", u"   ", u" \r\n\t\n "}) {
    SPVTEXTFRAG only;
    only.pTextStart = text;
    only.ulTextLen = static_cast<ULONG>(std::u16string_view(text).size());
    ScriptedSite empty;
    EXPECT_EQ(SpeakFragments(loaded.engine.get(), &only, empty), S_OK);
    EXPECT_TRUE(empty.events().empty());
    EXPECT_EQ(empty.bytesWritten(), 0u);
  }
  // Only the audio is checked here, so the bookmark-only markup may still send its bookmark event.
  for (const char16_t* markup : {u"<speak></speak>", u"<speak>\n  \n</speak>", u"  \n\n  ", u"<bookmark mark=\"b\"/>"}) {
    ScriptedSite empty;
    EXPECT_EQ(Speak(markup, empty), S_OK) << kv::win32::toUtf8(markup);
    EXPECT_EQ(empty.bytesWritten(), 0u) << kv::win32::toUtf8(markup);
  }
  // Without a format, or with an 8-bit one, the output is 16-bit all the
  // same (the voice's model runs at 16 kHz).
  EXPECT_EQ(loaded.engine->Speak(0, SPDFID_WaveFormatEx, nullptr, &fragment, site.site()), S_OK);
  EXPECT_GT(site.bytesWritten(), 0u);
  ScriptedSite eightBit;
  WAVEFORMATEX format8;
  format8.wBitsPerSample = 8;
  EXPECT_EQ(loaded.engine->Speak(0, SPDFID_WaveFormatEx, &format8, &fragment, eightBit.site()), S_OK);
  // (The noise of the unvoiced parts goes on from request to request, so
  // the samples differ; their number does not.)
  EXPECT_EQ(eightBit.bytesWritten(), site.bytesWritten());
}

TEST_F(TtsEngineTest, FailuresEndTheRequestWithTheirError) {
  struct Case {
    const char* what;
    const char16_t* markup;
    // -1 means the front end never fails.
    int failAt;   // front end fails at this sentence
    HRESULT result;
    std::vector<LPARAM> sentences;  // positions of the sentence events
  };
  const Case cases[] = {
      {"front end", u"一。二。三。", 1, E_FAIL, {0}},
      {"front end first", u"一。二。", 0, E_FAIL, {}},
      {"fine", u"一。二。三。", -1, S_OK, {0, 2, 4}},
  };
  for (const Case& c : cases) {
    loaded.log->sentences.clear();
    // Makes the recorded front end fail at the case's sentence.
    loaded.Record(c.failAt);
    ScriptedSite site;
    EXPECT_EQ(Speak(c.markup, site), c.result) << c.what;
    std::vector<LPARAM> positions;
    for (const auto& e : site.eventsOf(SPEI_SENTENCE_BOUNDARY)) positions.push_back(e.lParam);
    EXPECT_EQ(positions, c.sentences) << c.what;
  }
}

TEST_F(TtsEngineTest, RefusedPronunciationFailsTheRequest) {
  // 銀行。 then a pronunciation whose second syllable has no tone.
  std::vector<SPPHONEID> ids = {15, 10, 15, 0};
  ids.shrink_to_fit();
  const std::u16string text = u"銀行。x人好";
  SPVTEXTFRAG first;
  first.pTextStart = text.c_str();
  first.ulTextLen = 3;
  SPVTEXTFRAG pron;
  pron.State.eAction = SPVA_Pronounce;
  pron.State.pPhoneIds = ids.data();
  pron.pTextStart = text.c_str() + 3;
  pron.ulTextLen = 1;
  // The source offsets keep each fragment's text position within the full text 銀行。x人好.
  pron.ulTextSrcOffset = 3;
  SPVTEXTFRAG rest;
  rest.pTextStart = text.c_str() + 4;
  rest.ulTextLen = 2;
  rest.ulTextSrcOffset = 4;
  first.pNext = &pron;
  pron.pNext = &rest;
  ScriptedSite site;
  // The refused pronunciation ends the request with E_FAIL. Only the first sentence's boundary was
  // sent.
  EXPECT_EQ(SpeakFragments(loaded.engine.get(), &first, site), E_FAIL);
  const auto sentences = site.eventsOf(SPEI_SENTENCE_BOUNDARY);
  ASSERT_EQ(sentences.size(), 1u);
  EXPECT_EQ(sentences[0].lParam, 0);
  // The first sentence was spoken whole, nothing after it.
  first.pNext = nullptr;
  ScriptedSite alone;
  EXPECT_EQ(SpeakFragments(loaded.engine.get(), &first, alone), S_OK);
  EXPECT_GT(alone.bytesWritten(), 0u);
  // Speaking the first fragment alone writes the same number of bytes. That shows the first
  // sentence came out whole, and nothing after it did.
  EXPECT_EQ(site.bytesWritten(), alone.bytesWritten());
}

TEST_F(TtsEngineTest, SentenceReadAsNothingIsPassedOver) {
  // Records without failing, with the first sentence read as no units.
  loaded.Record(-1, 0);
  ScriptedSite site;
  EXPECT_EQ(Speak(u"一。二。", site), S_OK);
  const auto sentences = site.eventsOf(SPEI_SENTENCE_BOUNDARY);
  ASSERT_EQ(sentences.size(), 1u);
  // Only 二, at position 2, gets a boundary. It starts at offset 0 because nothing was written for
  // 一.
  EXPECT_EQ(sentences[0].lParam, 2);
  EXPECT_EQ(sentences[0].audioOffset, 0u);
}

TEST_F(TtsEngineTest, SiteFailuresComeBack) {
  SiteScript script;
  // The site fails the write numbered 1, and Speak returns that write's error unchanged.
  script.failWrite = 1;
  script.failWriteResult = E_ACCESSDENIED;
  ScriptedSite site(script);
  EXPECT_EQ(Speak(u"ab cd。ba。", site), E_ACCESSDENIED);
  EXPECT_EQ(site.writes().size(), 2u);
  // The request stopped inside the first sentence: two writes were recorded and only one sentence
  // event was sent.
  EXPECT_EQ(site.eventsOf(SPEI_SENTENCE_BOUNDARY).size(), 1u);
}

TEST_F(TtsEngineTest, AbortsAndSkips) {
  struct Case {
    const char* what;
    std::optional<size_t> abortAfter;
    std::optional<LONG> skip;
    HRESULT result;
    size_t writes;
    size_t sentences;
  };
  // "ab cd。ba。": chunks ab, pause, cd, 。 | ba, 。
  const Case cases[] = {
      {"nothing asked", {}, {}, S_OK, 6, 2},
      {"abort before", 0, {}, S_OK, 0, 0},
      {"abort in a sentence", 1, {}, E_FAIL, 1, 1},
      {"skip", {}, 2, S_OK, 6, 2},
  };
  for (const Case& c : cases) {
    SiteScript script;
    script.abortAfterWrites = c.abortAfter;
    // The skip goes in the change's fourth slot, and the rate goes in the second.
    if (c.skip) script.changes.push_back({1, {}, {}, c.skip});
    ScriptedSite site(script);
    EXPECT_EQ(Speak(u"ab cd。ba。", site), c.result) << c.what;
    EXPECT_EQ(site.writes().size(), c.writes) << c.what;
    EXPECT_EQ(site.eventsOf(SPEI_SENTENCE_BOUNDARY).size(), c.sentences) << c.what;
    if (c.skip) {
      // The skip is completed once with a count of 0, and all six writes still happen.
      EXPECT_EQ(site.skipsCompleted(), std::vector<LONG>{0}) << c.what;
    }
  }
}

TEST_F(TtsEngineTest, PhoneCodesOfUnits) {
  CUtterance utterance(nullptr, false);
  UnitAttributes block{};
  bool ended = false;
  std::int32_t syllables[] = {SyllableIndexOfCode(15)};
  std::int32_t tones[] = {3};
  // Adds one pronounced syllable, code 15 with tone 3, as unit 0.
  ASSERT_TRUE(utterance.AddPronouncedUnits(syllables, tones, 0, 1, block, PosTag::Conjunction, &ended));
  std::int32_t position = 0;
  bool advance = false;
  // Adds the letter a as unit 1 and the comma as unit 2.
  ASSERT_TRUE(utterance.AddText(u"a，", &position, 2, 1, block, &ended, &advance));
  // A syllable's code is tone × 1000 plus its code: 3 × 1000 + 15 gives 3015.
  EXPECT_EQ(CTTSEngObj::PhoneCodeOfUnit(&utterance, 0), 3015);
  EXPECT_EQ(CTTSEngObj::PhoneCodeOfUnit(&utterance, 1), 10001);
  EXPECT_EQ(CTTSEngObj::PhoneCodeOfUnit(&utterance, 2), 4);
  // An index past the last unit, a negative index and a null utterance all give 0.
  EXPECT_EQ(CTTSEngObj::PhoneCodeOfUnit(&utterance, 3), 0);
  EXPECT_EQ(CTTSEngObj::PhoneCodeOfUnit(&utterance, -1), 0);
  EXPECT_EQ(CTTSEngObj::PhoneCodeOfUnit(nullptr, 0), 0);
}

}  // namespace
