// The engine tests' shared fixture: files written and read whole, the
// diagnostics a test expects, the small voice folder (CHN and ENGW written
// with the model writers, an S2P.dat giving every syllable phones), the
// engine's five data files made with the project's own writers, a voice
// installed in the test's machine root with its token, an engine loaded
// from it with seams that record what its front end and chunk driver made,
// and measures of the audio it wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sapi/chunk_seam.h"
#include "engine/sapi/fragment_state.h"
#include "engine/sapi/front_end_seam.h"
#include "engine/sapi/tts_engine.h"
#include "engine/synth/chinese_labels.h"
#include "engine/testing/small_model.h"
#include "engine/text/chinese_codes.h"
#include "engine/text/dictionary_writer.h"
#include "engine/text/lexicon_writer.h"
#include "engine/text/syllable_table.h"
#include "engine/text/utterance.h"
#include "platform/base/diagnostics.h"
#include "platform/com/guid.h"
#include "platform/sapi/scripted_site.h"
#include "platform/sapi/token.h"
#include "platform/win32/codepage.h"
#include "platform/win32/file_read.h"
#include "platform/win32/files.h"
#include "platform/win32/paths.h"

namespace enginetest {

// ---- Files ----------------------------------------------------------------

// Replaces the host file `path` with `bytes`.
inline bool WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  return kv::win32::writeFileAtomically(path, bytes);
}

// The whole host file, empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::string bytes;
  if (kv::win32::readWholeFile(path, bytes, std::size_t{1} << 30)) bytes.clear();
  return bytes;
}

// ---- Diagnostics ----------------------------------------------------------

// Takes the diagnostics channel for its lifetime and keeps every message.
class DiagnosticLog {
 public:
  DiagnosticLog()
      : previous_(kv::setDiagnosticSink([this](std::string_view component, std::string_view message) {
          std::lock_guard g(lock_);
          lines_.push_back(std::string(component) + ": " + std::string(message));
        })) {}
  ~DiagnosticLog() { kv::setDiagnosticSink(std::move(previous_)); }
  DiagnosticLog(const DiagnosticLog&) = delete;
  DiagnosticLog& operator=(const DiagnosticLog&) = delete;

  std::vector<std::string> Lines() const {
    std::lock_guard g(lock_);
    return lines_;
  }
  // True when a message holds `text`.
  bool Has(std::string_view text) const {
    std::lock_guard g(lock_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }
  void Clear() {
    std::lock_guard g(lock_);
    lines_.clear();
  }

 private:
  mutable std::mutex lock_;
  std::vector<std::string> lines_;
  kv::DiagnosticSink previous_;
};

}  // namespace enginetest

// ---- The small voice folder -------------------------------------------------

namespace synthtest {

// Every syllable: "m a" when its index is even, "i" when odd, so that both
// one- and two-phone syllables occur.
inline SyllablePhoneTable AllSyllablePhones() {
  SyllablePhoneTable table{};
  for (int k = 0; k < kSyllableCount; ++k) {
    SyllablePhones& s = table[k];
    if ((k + 1) % 2 == 0) {
      s.count = 2;
      std::strcpy(s.names[0].data(), "m");
      std::strcpy(s.names[1].data(), "a");
    } else {
      s.count = 1;
      std::strcpy(s.names[0].data(), "i");
    }
  }
  return table;
}

inline bool WriteSyllablePhoneFile(const std::filesystem::path& path, const SyllablePhoneTable& table) {
  return kv::win32::writeFileAtomically(path, SyllablePhoneBytes(table));
}

// <voice>/CHN and <voice>/ENGW; `chineseRate` sets the Mandarin model's rate.
inline bool WriteSmallVoiceFolder(const std::filesystem::path& voice, int chineseRate = 16000) {
  SmallModel chinese = MakeSmallModel(24, 2);
  chinese.parameters.rate = chineseRate;
  const SmallModel english = MakeSmallModel(24, 3);
  return WriteSmallVoice(voice, "CHN", chinese) && WriteSyllablePhoneFile(voice / "CHN" / "S2P.dat", AllSyllablePhones()) &&
         WriteSmallVoice(voice, "ENGW", english);
}

}  // namespace synthtest

namespace enginetest {

// ---- The engine's data files ------------------------------------------------

// The engine's code of one character (Big5, lead byte high), as the text
// input gives it.
inline WORD Code(char16_t ch) { return Big5CodeOf(ch); }

inline std::vector<WORD> Codes(std::u16string_view text) {
  std::vector<WORD> codes;
  for (char16_t ch : text) codes.push_back(Code(ch));
  return codes;
}

// Tags written as the model's numbers, as the files hold them.
inline PosTag Tag(int number) { return TagOfNumber(static_cast<std::uint8_t>(number)); }
inline std::vector<PosTag> Tags(std::initializer_list<int> numbers) {
  std::vector<PosTag> tags;
  for (int n : numbers) tags.push_back(Tag(n));
  return tags;
}

// A reading written as Zhuyin and tone: R(u"ㄋㄧ", 3) is ㄋㄧˇ.
inline WORD R(std::u16string_view zhuyin, int tone) {
  const int index = SyllableIndexOfSpelling(zhuyin);
  EXPECT_NE(index, 0) << "not a syllable of the engine";
  return MakeReading(tone, index);
}

// Builds DictionaryContents over every Big5 character index.
class DictionaryBuilder {
 public:
  DictionaryBuilder() { contents_.characters.resize(kBig5CharIndexCount); }

  DictionaryBuilder& Char(char16_t ch, std::vector<WORD> readings, BYTE frequency = 10,
                          std::vector<DicTagOption> tags = {}) {
    auto& c = contents_.characters[CharIndex(Code(ch))];
    c.readings = std::move(readings);
    c.frequency = frequency;
    c.tags = std::move(tags);
    return *this;
  }
  DictionaryBuilder& Word(std::u16string_view text, std::vector<WORD> readings,
                          BYTE frequency = 100, std::vector<PosTag> tags = {PosTag::Noun}) {
    contents_.words.push_back(
        DicWord{Codes(text), std::move(readings), frequency, std::move(tags)});
    return *this;
  }
  const DictionaryContents& Contents() const { return contents_; }
  DictionaryContents& Contents() { return contents_; }

 private:
  DictionaryContents contents_;
};

// The fixture dictionary most tests use: 行 is polyphonic, 的 has two tags
// with their own readings, 中國 has five tags (through the tag list).
inline DictionaryBuilder SampleDictionary() {
  DictionaryBuilder b;
  b.Char(u'銀', {R(u"ㄧㄣ", 2)})
      .Char(u'行', {R(u"ㄏㄤ", 2), R(u"ㄒㄧㄥ", 2), R(u"ㄏㄤ", 4), R(u"ㄒㄧㄥ", 4)}, 40)
      .Char(u'人', {R(u"ㄖㄣ", 2)})
      .Char(u'好', {R(u"ㄏㄠ", 3), R(u"ㄏㄠ", 4)})
      .Char(u'的', {R(u"ㄉㄜ", 5), R(u"ㄉㄧ", 2), R(u"ㄉㄧ", 4)}, 255,
            {{Tag(46), R(u"ㄉㄜ", 5), 0.5f}, {Tag(14), R(u"ㄉㄧ", 2), -1.5f}})
      .Char(u'中', {R(u"ㄓㄨㄥ", 1), R(u"ㄓㄨㄥ", 4)}, 200, {{Tag(16)}})
      .Char(u'國', {R(u"ㄍㄨㄛ", 2)})
      .Char(u'華', {R(u"ㄏㄨㄚ", 2), R(u"ㄏㄨㄚ", 4)})
      .Char(u'民', {R(u"ㄇㄧㄣ", 2)})
      .Char(u'一', {R(u"ㄧ", 1)}, 90, {{PosTag::Numeral}})
      .Char(u'二', {R(u"ㄦ", 4)}, 90, {{PosTag::Numeral}})
      .Char(u'三', {R(u"ㄙㄢ", 1)}, 90, {{PosTag::Numeral}})
      .Char(u'四', {R(u"ㄙ", 4)}, 90, {{PosTag::Numeral}})
      .Char(u'五', {R(u"ㄨ", 3)}, 90, {{PosTag::Numeral}});
  b.Word(u"銀行", {R(u"ㄧㄣ", 2), R(u"ㄏㄤ", 2)}, 250)
      .Word(u"行人", {R(u"ㄒㄧㄥ", 2), R(u"ㄖㄣ", 2)}, 120)
      .Word(u"行行好", {R(u"ㄒㄧㄥ", 2), R(u"ㄒㄧㄥ", 2), R(u"ㄏㄠ", 3)}, 5)
      .Word(u"中國", {R(u"ㄓㄨㄥ", 1), R(u"ㄍㄨㄛ", 2)}, 0, Tags({14, 15, 16, 17, 18}))
      .Word(u"中華", {R(u"ㄓㄨㄥ", 1), R(u"ㄏㄨㄚ", 2)}, 80, Tags({15, 14, 16, 20}))
      .Word(u"中華民國", {R(u"ㄓㄨㄥ", 1), R(u"ㄏㄨㄚ", 2), R(u"ㄇㄧㄣ", 2), R(u"ㄍㄨㄛ", 2)}, 60,
            Tags({15}))
      .Word(u"一二三", {R(u"ㄧ", 1), R(u"ㄦ", 4), R(u"ㄙㄢ", 1)}, 10, {PosTag::Numeral})
      .Word(u"一二三四五", {R(u"ㄧ", 1), R(u"ㄦ", 4), R(u"ㄙㄢ", 1), R(u"ㄙ", 4), R(u"ㄨ", 3)}, 3,
            {PosTag::Numeral});
  return b;
}

// A part-of-speech model whose start score of tag t is t and whose
// transition score from p to c is p × 100 + c.
inline void SamplePosScores(std::vector<double>& start, std::vector<double>& transitions) {
  start.assign(kPosTagCount, 0);
  transitions.assign(kPosTagCount * kPosTagCount, 0);
  for (int t = 0; t < kPosTagCount; ++t) start[t] = t;
  for (int p = 0; p < kPosTagCount; ++p) {
    for (int c = 0; c < kPosTagCount; ++c) transitions[p * kPosTagCount + c] = p * 100 + c;
  }
}

// The data folder the engine reads, as the voice token's path gives it.
inline const std::string kDataFolder = "C:\\Program Files\\Korvale\\TTS";
inline const std::string kVoicePath = kDataFolder + "\\Alice";

inline std::filesystem::path HostFile(const std::string& name) {
  return kv::win32::hostPathA(kDataFolder + "\\" + name);
}

inline void MakeDataFolder() {
  std::error_code ec;
  std::filesystem::create_directories(kv::win32::hostPathA(kDataFolder), ec);
}

// Writes the five shared data files (a two-word English lexicon and a
// two-letter alphabet) and the voice's model folders; returns false (with a
// message) when a writer refuses.
inline bool WriteDataFolder(const DictionaryContents& contents, std::string* error) {
  MakeDataFolder();
  if (!synthtest::WriteSmallVoiceFolder(kv::win32::hostPathA(kVoicePath))) {
    if (error) *error = "cannot write the voice's model folders";
    return false;
  }
  std::vector<double> start;
  std::vector<double> transitions;
  SamplePosScores(start, transitions);
  std::vector<EnglishEntry> lexicon(2);
  lexicon[0] = EnglishEntry{"a", {6}};
  lexicon[1] = EnglishEntry{"bank", {18, 4, 45, 41}};
  std::vector<EnglishEntry> alphabet(2);
  alphabet[0] = EnglishEntry{"a", {27}};
  alphabet[1] = EnglishEntry{"b", {18, 37}};
  return WriteEngineSyllableFile(HostFile("mSyllableInfo.dat"), error) &&
         WriteDictionaryFile(HostFile("mDic.dat"), contents, nullptr, error) &&
         WritePosModelFile(HostFile("mPOS_PROB.dat"), start, transitions, error) &&
         WriteEnglishDictionaryFile(HostFile("mEnglishLexicon.dat"), lexicon, error) &&
         WriteEnglishDictionaryFile(HostFile("mEnglishAlphabet.dat"), alphabet, error);
}

// ---- A voice, its token and a loaded engine -------------------------------

inline constexpr char16_t kVoiceName[] = u"KV Alice";

// Output bytes of one millisecond of the engine's 16 kHz 16-bit audio.
inline constexpr ULONGLONG kBytesPerMs = kEngineOutputRate * 2 / 1000;

// English words and letter names beyond the data fixture's two, so that
// words, spelled letters and number readings all have pronunciations.
inline bool WriteEnglishData(std::string* error) {
  const std::pair<const char*, const char*> words[] = {
      {"a", "AH0"},          {"bank", "b AE1 NG k"},   {"five", "f AY1 v"},  {"hello", "h AH0 l OW1"},
      {"hundred", "h AH1 n d r IH0 d"}, {"one", "w AH1 n"}, {"three", "TH r IY1"}, {"twenty", "t w EH1 n t IY0"},
      {"two", "t UW1"},      {"world", "w ER1 l d"},
  };
  const std::pair<const char*, const char*> letters[] = {
      {"a", "EY1"}, {"b", "b IY1"}, {"c", "s IY1"}, {"d", "d IY1"}, {"k", "k EY1"}, {"q", "k y UW1"},
  };
  auto entries = [error](const auto& table, std::vector<EnglishEntry>& out) {
    for (const auto& [word, phones] : table) {
      EnglishEntry e{word, {}};
      if (!ParseEnglishPhones(phones, e.phones)) {
        if (error) *error = std::string("no phones: ") + phones;
        return false;
      }
      out.push_back(std::move(e));
    }
    return true;
  };
  std::vector<EnglishEntry> lexicon;
  std::vector<EnglishEntry> alphabet;
  return entries(words, lexicon) && entries(letters, alphabet) &&
         WriteEnglishDictionaryFile(HostFile("mEnglishLexicon.dat"), lexicon, error) &&
         WriteEnglishDictionaryFile(HostFile("mEnglishAlphabet.dat"), alphabet, error);
}

// Writes the engine's data files and a voice token naming `voiceData`.
inline HRESULT InstallVoice(std::u16string voiceData = kv::win32::toWide(kVoicePath, CP_UTF8)) {
  std::string error;
  if (!WriteDataFolder(SampleDictionary().Contents(), &error) || !WriteEnglishData(&error)) {
    ADD_FAILURE() << error;
    return E_FAIL;
  }
  kv::sapi::VoiceTokenInfo voice;
  voice.name = kVoiceName;
  voice.description = kVoiceName;
  voice.clsid = kv::com::guidToString(CLSID_OrvkvrVspkEngine);
  voice.voiceData = std::move(voiceData);
  voice.attributes = {{u"Name", kVoiceName}, {u"Language", u"404"}, {u"Gender", u"Female"}, {u"Vendor", u"Korvale"}};
  voice.dwordAttributes = {{u"Internal", 1}};
  return kv::sapi::registerVoiceToken(voice);
}

inline HRESULT VoiceToken(kv::com::ComPtr<ISpObjectToken>& token) {
  return kv::sapi::tokenFromId(std::u16string(kv::sapi::kVoiceTokensId) + kVoiceName, token);
}

// One chunk as the driver answered it.
struct ChunkRecord {
  std::size_t sentence = 0;  // which of the log's sentences
  int index = 0;             // the unit it starts at
  int used = 0;
  std::int32_t bytes = 0;
  bool silence = false;
  // The store's rate and volume when it was asked for.
  int rate = 0;
  int volume = 0;
};

// What the front end made, sentence by sentence, and the chunks spoken.
struct SentenceLog {
  std::vector<std::vector<TextUnit>> sentences;
  std::vector<ChunkRecord> chunks;
};

// The engine's own front end, recording its result. Fails at the sentence
// `failAt` (0-based) or empties the sentence `emptyAt` instead.
class RecordingFrontEnd final : public IFrontEnd {
 public:
  explicit RecordingFrontEnd(std::shared_ptr<SentenceLog> log, int failAt = -1, int emptyAt = -1)
      : log_(std::move(log)), inner_(MakeDefaultFrontEnd()), failAt_(failAt), emptyAt_(emptyAt) {}
  bool RunFrontEnd(CUtterance& utterance, const std::string& userFolder) override {
    const int n = count_++;
    if (n == failAt_) return false;
    if (n == emptyAt_) {
      utterance.Clear();
      return true;
    }
    if (!inner_->RunFrontEnd(utterance, userFolder)) return false;
    log_->sentences.push_back(utterance.Store()->Units());
    return true;
  }

 private:
  std::shared_ptr<SentenceLog> log_;
  std::unique_ptr<IFrontEnd> inner_;
  int failAt_;
  int emptyAt_;
  int count_ = 0;
};

// The engine's own chunk producer, recording every chunk it answers.
class RecordingChunks final : public IChunkSource {
 public:
  explicit RecordingChunks(std::shared_ptr<SentenceLog> log) : log_(std::move(log)), inner_(MakeDefaultChunkSource()) {}
  bool SynthesizeNextChunk(CUtterance& utterance, int chunkIndex, CTextUnitCursor& cursor, CSynthChunk& chunk,
                           int* unitsUsed) override {
    const int rate = utterance.Store()->rate();
    const int volume = utterance.Store()->volume();
    const bool ok = inner_->SynthesizeNextChunk(utterance, chunkIndex, cursor, chunk, unitsUsed);
    if (ok) {
      const std::size_t sentence = log_->sentences.empty() ? 0 : log_->sentences.size() - 1;
      log_->chunks.push_back({sentence, chunkIndex, *unitsUsed, chunk.byteCount, chunk.IsSilence(), rate, volume});
    }
    return ok;
  }

 private:
  std::shared_ptr<SentenceLog> log_;
  std::unique_ptr<IChunkSource> inner_;
};

// An engine object made in this process and given the installed voice.
struct KV_COM_HIDDEN LoadedEngine {
  kv::com::ComPtr<CTTSEngObj> engine;
  kv::com::ComPtr<ISpObjectToken> token;
  std::shared_ptr<SentenceLog> log = std::make_shared<SentenceLog>();

  // Puts the recording seams in, the front end failing or emptying a
  // sentence when asked.
  void Record(int failAt = -1, int emptyAt = -1) {
    engine->SetFrontEnd(std::make_unique<RecordingFrontEnd>(log, failAt, emptyAt));
    engine->SetChunkSource(std::make_unique<RecordingChunks>(log));
  }
};

inline void LoadEngine(LoadedEngine& out) {
  ASSERT_EQ(InstallVoice(), S_OK);
  ASSERT_EQ(VoiceToken(out.token), S_OK);
  CTTSEngObj* made = nullptr;
  ASSERT_EQ(CTTSEngObj::createObject(&made), S_OK);
  out.engine = kv::com::ComPtr<CTTSEngObj>::attach(made);
  ASSERT_EQ(out.engine->SetObjectToken(out.token.get()), S_OK);
  out.Record();
}

// 16-bit little-endian samples of written audio.
inline std::vector<int> Samples(const std::vector<BYTE>& bytes) {
  std::vector<int> out(bytes.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8));
  return out;
}

// Root mean square of samples [first, first + count) of `bytes`.
inline double Rms(const std::vector<BYTE>& bytes, std::size_t first = 0, std::size_t count = SIZE_MAX) {
  const std::vector<int> s = Samples(bytes);
  first = std::min(first, s.size());
  count = std::min(count, s.size() - first);
  if (count == 0) return 0.0;
  double sum = 0.0;
  for (std::size_t i = first; i < first + count; ++i) sum += static_cast<double>(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(count));
}

// A test that speaks with an engine loaded from the installed test voice,
// the recording seams in and no PitchInfo file in force.
class KV_COM_HIDDEN SpeakingEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(LoadEngine(loaded));
    SetPitchInfoName("", CTTSEngObj::UserFolder());
  }
  // Speaks SAPI XML; the log then holds this request's sentences and chunks.
  HRESULT Speak(std::u16string_view markup, kv::sapi::ScriptedSite& site) {
    loaded.log->sentences.clear();
    loaded.log->chunks.clear();
    return kv::sapi::speakWithSite(loaded.engine.get(), markup, SPF_IS_XML, site);
  }

  LoadedEngine loaded;
};

}  // namespace enginetest
