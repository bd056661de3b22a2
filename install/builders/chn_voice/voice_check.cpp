/*
 * Builds the engine's labels for short runs of syllables and checks a built voice with them.
 * FillStore writes one text unit per syllable into the store, followed by a closing punctuation
 * unit. MakeLabels hands that store to BuildChineseLabels. EveryLabelReachesLeaf walks each label
 * through every tree. SpeakSyllables and LoudestSample each load the voice into a new engine and
 * synthesize.
 */
#include "install/builders/chn_voice/voice_check.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/synth/hsmm_engine.h"
#include "engine/text/syllable_table.h"
#include "engine/text/text_unit_store.h"

namespace chnvoice {

namespace {

constexpr int kPunctuationTone = 6;

// Every unit is a one-character word. Index 0 becomes a punctuation unit with tone 6, and its
// pause class goes into breakLevel. Syllables share one character code, so their labels depend
// only on the index and the tone.
TextUnit Unit(const SpokenSyllable& s) {
  TextUnit u{};
  u.type = kUnitText;
  u.textLength = 1;
  u.doubleByte = 1;
  u.positionInWord = 1;
  u.wordLength = 1;
  u.firstMarkup = -1;
  if (s.syllable == 0) {
    u.code = 0xA141;  // ，
    u.tone = kPunctuationTone;
    u.spokenTone = kPunctuationTone;
    u.breakLevel = static_cast<std::uint8_t>(s.tone);
    return u;
  }
  u.code = 0xA440;
  u.tone = static_cast<std::uint8_t>(s.tone);
  u.spokenTone = static_cast<std::uint8_t>(s.tone);
  u.syllableIndex = static_cast<std::uint16_t>(s.syllable);
  return u;
}

// A label fails at the first tree where FindLeafPdf gives no positive pdf index; `failure`, when
// given, receives that label's text.
bool Reaches(const LabelRecord& label, const TreeSet& trees, std::string* failure) {
  for (const TreeFile& file : trees) {
    for (const DecisionTree& tree : file.trees) {
      if (FindLeafPdf(label.Text(), file, tree) > 0) continue;
      if (failure) *failure = std::string(label.Text());
      return false;
    }
  }
  return true;
}

}  // namespace

void FillStore(const std::vector<SpokenSyllable>& units, CTextUnitStore& store) {
  store.Clear();
  store.setVolume(127);
  // The same value, 64, is packed into both the low byte and the high byte.
  store.setPitch(64 | (64 << 8));
  store.setRate(64);
  for (const SpokenSyllable& s : units) store.Append(Unit(s));
  // MakeLabels asks for only units.size() units, so this closing unit is context after the last
  // one, not a labelled unit itself.
  store.Append(Unit({0, '5'}));
}

std::vector<LabelRecord> MakeLabels(const std::vector<SpokenSyllable>& units, const SyllablePhoneTable& table,
                                    int variant) {
  CTextUnitStore store;
  FillStore(units, store);
  return BuildChineseLabels(store, 0, static_cast<int>(units.size()), table, static_cast<BYTE>(variant)).labels;
}

bool EveryLabelReachesLeaf(const TreeSet& trees, const SyllablePhoneTable& table, std::string* failure) {
  for (int k = 1; k <= kSyllableCount; ++k) {
    for (int tone = 1; tone <= 5; ++tone) {
      // Neighbours that walk through the syllables and tones.
      const SpokenSyllable self{k, tone};
      // For k = 1 and tone 1, the syllable before is 8 in tone 3 and the one after is 14 in tone
      // 4. The neighbours change with k and tone, so the checks cover many contexts.
      const SpokenSyllable before{(k * 7) % kSyllableCount + 1, (k + tone) % 5 + 1};
      const SpokenSyllable after{(k * 13) % kSyllableCount + 1, (k + 2 * tone) % 5 + 1};
      const std::vector<std::vector<SpokenSyllable>> runs = {
          {self}, {before, self, after}, {self, {0, '2'}, after}, {before, {0, '3'}, self}};
      for (const auto& run : runs) {
        // Every run is labelled for voice variants 0 and 2, so the walk covers 420 × 5 × 4 × 2
        // runs.
        for (int variant : {0, 2}) {
          for (const LabelRecord& label : MakeLabels(run, table, variant)) {
            if (!Reaches(label, trees, failure)) return false;
          }
        }
      }
    }
  }
  return true;
}

bool SpeakSyllables(const std::filesystem::path& folder, const std::string& name, const SyllablePhoneTable& table,
                    const std::vector<SpokenSyllable>& units, std::vector<SHORT>& samples,
                    std::vector<std::int64_t>* labelFrames) {
  CHsmmEngine engine(2, 3);
  // A new engine for each call; the model parameters must load before the voice models.
  if (!engine.LoadModelParameters(folder / name / "mp.bin") || !engine.LoadVoiceModels(folder, name, 0)) return false;
  GeneratedSpeech speech;
  if (!engine.GenerateSpeech(MakeLabels(units, table), {}, speech)) return false;
  samples = std::move(speech.samples);
  if (labelFrames) *labelFrames = std::move(speech.labelFrames);
  return true;
}

double LoudestSample(const std::filesystem::path& folder, const std::string& name, const SyllablePhoneTable& table,
                     const std::vector<SpokenSyllable>& syllables) {
  CHsmmEngine engine(2, 3);
  if (!engine.LoadModelParameters(folder / name / "mp.bin") || !engine.LoadVoiceModels(folder, name, 0)) return -1;
  double loudest = 0;
  for (const SpokenSyllable& s : syllables) {
    const std::vector<LabelRecord> labels = MakeLabels({s}, table);
    GeneratedSpeech speech;
    // A failed syllable returns -1 even after others have played. An empty list returns 0.
    if (!engine.GenerateSpeech(labels, {}, speech)) return -1;
    for (SHORT v : speech.samples) loudest = std::max(loudest, std::fabs(static_cast<double>(v)));
  }
  return loudest;
}

}  // namespace chnvoice
