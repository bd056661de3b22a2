// Test helpers for the engine object: a voice installed in the test's
// machine root (the engine's data files, the small test voice and a voice
// token), an engine loaded from it, seams that record what the engine's own
// front end and chunk driver made, and measures of the audio it wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/sapi/chunk_seam.h"
#include "engine/sapi/front_end_seam.h"
#include "engine/sapi/tts_engine.h"
#include "engine/text/lexicon_writer.h"
#include "engine/text/tests/engine_data_fixture.h"
#include "engine/text/utterance.h"
#include "platform/com/guid.h"
#include "platform/sapi/scripted_site.h"
#include "platform/sapi/token.h"
#include "platform/win32/codepage.h"

namespace enginetest {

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

}  // namespace enginetest
