#include "engine/sapi/chunk_driver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/sapi/voice_manager.h"
#include "engine/synth/chinese_synthesizer.h"
#include "engine/synth/english_synthesizer.h"
#include "engine/synth/mulaw.h"
#include "engine/text/utterance.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"

namespace {

constexpr int kMuLawRate = 8000;

// Up to a buffer's worth now; the rest is owed by the store.
int Silence(double wanted, CTextUnitStore& store, CSynthChunk& chunk) {
  const int samples = static_cast<int>(std::clamp(wanted, 0.0, 2147483647.0));
  int rest = 0;
  const int n = FillSilence(samples, chunk, &rest);
  store.setPendingSilence(rest);
  chunk.SetMore(rest > 0);
  return n;
}

// The Chinese run at `first`: double-byte text units, cut after a lone
// punctuation mark, before a second mark in a row, and at the chunk cap.
int MeasureRun(const CTextUnitStore& store, int first, bool* hasSyllable) {
  int n = 0;
  *hasSyllable = false;
  bool previousMark = false;
  while (n < kMaxChunkUnits && first + n < store.Count()) {
    const TextUnit& u = *store.At(first + n);
    if (u.type != UnitType::Text || !u.doubleByte) break;
    const bool mark = u.tone == kNonChineseTone;
    if (mark && previousMark) break;
    ++n;
    if (!mark) *hasSyllable = true;
    if (mark && n == 1) break;
    previousMark = mark;
  }
  return n;
}

char Lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

// The units of the English word whose first unit is `first`. A word the
// word pass found in the text keeps one unit per written character, its
// first unit carrying the word; a word that came whole (a pronounced word, a
// word of a number reading) is its one unit, though its written form is
// longer, and the units after it are words of their own.
int WordUnits(const CTextUnitStore& store, int first) {
  const TextUnit& head = *store.At(first);
  const int written = static_cast<int>(strnlen(head.writtenWord, sizeof head.writtenWord));
  if (written == 0 || head.code > 0x7F || Lower(head.code) != Lower(static_cast<unsigned char>(head.writtenWord[0])))
    return 1;
  int n = 1;
  while (n < written && n < kMaxChunkUnits && first + n < store.Count()) {
    const TextUnit& u = *store.At(first + n);
    if (u.type != UnitType::Text || u.doubleByte || u.wordGroup != 0 || u.writtenWord[0] != '\0' || u.code > 0x7F ||
        Lower(u.code) != Lower(static_cast<unsigned char>(head.writtenWord[n]))) {
      break;
    }
    ++n;
  }
  return n;
}

class CChunkDriver final : public IChunkSource {
 public:
  bool SynthesizeNextChunk(CUtterance& utterance, int chunkIndex, CTextUnitCursor& cursor, CSynthChunk& chunk,
                           int* unitsUsed) override {
    *unitsUsed = 0;
    CTextUnitStore* store = utterance.Store();
    CVoiceInstance* voice = utterance.Voice();
    if (!store || !utterance.GetUnit(chunkIndex, cursor)) return false;
    const TextUnit& unit = *store->At(chunkIndex);
    if (unit.type != UnitType::Text && unit.type != UnitType::Silence) {
      chunk.Reset();
      return true;
    }
    CChineseSynthesizer* chinese = voice ? voice->ChineseSynthesizer() : nullptr;
    CEnglishSynthesizer* english = voice ? voice->EnglishSynthesizer() : nullptr;
    if (!chinese || !english) {
      kv::diagnostic("engine", "the utterance has no voice to speak with");
      return false;
    }
    const int chineseRate = chinese->GetSamplingRate();
    if (chineseRate <= 0) return false;
    if (chunk.Capacity() == 0 && !chunk.Alloc(4 * static_cast<std::size_t>(chineseRate))) return false;

    int samples = 0;
    if (store->pendingSilence() > 0) {
      *unitsUsed = 1;
      samples = Silence(store->pendingSilence(), *store, chunk);
    } else {
      chunk.Reset();
      samples = Speak(*store, chunkIndex, *chinese, *english, chunk, unitsUsed);
    }

    // 8-bit output only where the model itself is telephone quality.
    int bytesPerSample = 2;
    if (store->eightBit() && chineseRate == kMuLawRate) {
      std::vector<SHORT> linear(static_cast<std::size_t>(samples));
      for (std::size_t i = 0; i < linear.size(); ++i) {
        linear[i] = static_cast<SHORT>(kv::loadLe16(chunk.samples.data() + 2 * i));
      }
      EncodeMuLaw(linear.data(), chunk.samples.data(), linear.size(), 16);
      bytesPerSample = 1;
    }
    chunk.byteCount = bytesPerSample * samples;
    chunk.durationMs = static_cast<WORD>(static_cast<long long>(samples) * 1000 / chineseRate);
    utterance.GetUnit(chunkIndex, cursor);
    return true;
  }

 private:
  static int Speak(CTextUnitStore& store, int chunkIndex, CChineseSynthesizer& chinese, CEnglishSynthesizer& english,
                   CSynthChunk& chunk, int* unitsUsed) {
    bool hasSyllable = false;
    const int run = MeasureRun(store, chunkIndex, &hasSyllable);
    int samples = 0;
    if (run > 0) {
      *unitsUsed = run;
      if (hasSyllable) {
        // A failed chunk is spoken as nothing, not as the end of the sentence.
        chinese.SynthesizeChunk(store, chunkIndex, run, &samples, chunk);
        return samples;
      }
      return Silence(chinese.GetSamplingRate() * 0.001, store, chunk);
    }
    const TextUnit& unit = *store.At(chunkIndex);
    *unitsUsed = 1;
    const int englishRate = english.GetSamplingRate();
    if (unit.type == UnitType::Silence) {
      chunk.SetSilence(true);
      chunk.silenceMs = static_cast<std::int16_t>(std::clamp(unit.silenceLength, 0.0f, 32767.0f));
      return Silence(static_cast<float>(englishRate) * unit.silenceLength * 0.001f, store, chunk);
    }
    if (unit.code == kPauseCode) return Silence(englishRate * 0.01, store, chunk);

    std::vector<LabelRecord> labels;
    if (unit.wordGroup == 0) {
      labels = english.BuildWordLabels(store, chunkIndex, unit.spokenWord);
      *unitsUsed = WordUnits(store, chunkIndex);
      english.SynthesizeLabels(labels, &samples, chunk);
      return samples;
    }
    const bool spelled = IsSpelledUnit(unit);
    int group = 0;
    while (group < kMaxChunkUnits && chunkIndex + group < store.Count()) {
      const TextUnit& u = *store.At(chunkIndex + group);
      if (u.wordGroup == 0 || IsSpelledUnit(u) != spelled) break;
      const std::vector<LabelRecord> word = english.BuildWordLabels(store, chunkIndex, u.spokenWord);
      labels.insert(labels.end(), word.begin(), word.end());
      ++group;
    }
    *unitsUsed = group;
    // Spelled letters speak with the model's second parameter set.
    const SynthesisParameters saved = english.WorkingParameters();
    english.UseSecondParameterSet();
    english.SynthesizeLabels(labels, &samples, chunk);
    english.WorkingParameters() = saved;
    return samples;
  }
};

}  // namespace

std::unique_ptr<IChunkSource> MakeChunkDriver() { return std::make_unique<CChunkDriver>(); }
