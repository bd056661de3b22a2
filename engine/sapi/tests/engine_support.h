// Test helpers for the engine object: a voice installed in the test's
// machine root (data folder and voice token), an engine loaded from it, and
// seams that record what the Speak loop hands the front end and the chunk
// producer.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sapi/chunk_seam.h"
#include "engine/sapi/front_end_seam.h"
#include "engine/sapi/tts_engine.h"
#include "engine/text/tests/engine_data_fixture.h"
#include "engine/text/utterance.h"
#include "platform/com/guid.h"
#include "platform/sapi/scripted_site.h"
#include "platform/sapi/token.h"
#include "platform/win32/codepage.h"

namespace enginetest {

inline constexpr char16_t kVoiceName[] = u"KV Alice";

// Writes the engine's data files and a voice token naming `voiceData`.
inline HRESULT InstallVoice(std::u16string voiceData = kv::win32::toWide(kVoicePath, CP_UTF8)) {
  std::string error;
  if (!WriteDataFolder(SampleDictionary().Contents(), &error)) {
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

// What the front end was given, sentence by sentence (after its work).
struct SentenceLog {
  std::vector<std::vector<TextUnit>> sentences;
  // The store's rate and volume when each chunk was asked for.
  std::vector<std::pair<int, int>> chunkProsody;
};

// Expands the kept-aside bookmarks and silences and nothing else, so that
// the Speak loop's tests see exactly what the walker made. Fails at the
// sentence `failAt` (0-based) or empties the sentence `emptyAt`.
class PassThroughFrontEnd final : public IFrontEnd {
 public:
  explicit PassThroughFrontEnd(std::shared_ptr<SentenceLog> log, int failAt = -1, int emptyAt = -1)
      : log_(std::move(log)), failAt_(failAt), emptyAt_(emptyAt) {}
  bool RunFrontEnd(CUtterance& utterance, const std::string&) override {
    const int n = count_++;
    if (n == failAt_) return false;
    if (n == emptyAt_) utterance.Clear();
    if (!utterance.Store()->ExpandMarkup()) return false;
    log_->sentences.push_back(utterance.Store()->Units());
    return true;
  }

 private:
  std::shared_ptr<SentenceLog> log_;
  int failAt_;
  int emptyAt_;
  int count_ = 0;
};

// The engine's own front end, recording its result.
class RecordingFrontEnd final : public IFrontEnd {
 public:
  explicit RecordingFrontEnd(std::shared_ptr<SentenceLog> log) : log_(std::move(log)), inner_(MakeDefaultFrontEnd()) {}
  bool RunFrontEnd(CUtterance& utterance, const std::string& userFolder) override {
    if (!inner_->RunFrontEnd(utterance, userFolder)) return false;
    log_->sentences.push_back(utterance.Store()->Units());
    return true;
  }

 private:
  std::shared_ptr<SentenceLog> log_;
  std::unique_ptr<IFrontEnd> inner_;
};

// The stand-in producer, recording the utterance's prosody at each chunk.
class RecordingChunks final : public IChunkSource {
 public:
  explicit RecordingChunks(std::shared_ptr<SentenceLog> log) : log_(std::move(log)), inner_(MakeDefaultChunkSource()) {}
  bool SynthesizeNextChunk(CUtterance& utterance, int chunkIndex, CTextUnitCursor& cursor, CSynthChunk& chunk,
                           int* unitsUsed) override {
    log_->chunkProsody.emplace_back(utterance.Store()->rate(), utterance.Store()->volume());
    return inner_->SynthesizeNextChunk(utterance, chunkIndex, cursor, chunk, unitsUsed);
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
};

inline void LoadEngine(LoadedEngine& out) {
  ASSERT_EQ(InstallVoice(), S_OK);
  ASSERT_EQ(VoiceToken(out.token), S_OK);
  CTTSEngObj* made = nullptr;
  ASSERT_EQ(CTTSEngObj::createObject(&made), S_OK);
  out.engine = kv::com::ComPtr<CTTSEngObj>::attach(made);
  ASSERT_EQ(out.engine->SetObjectToken(out.token.get()), S_OK);
}

// The bytes of one stand-in unit's tone.
constexpr ULONGLONG kUnitBytes = kStandInRate * kStandInUnitMs / 1000 * 2;

}  // namespace enginetest
