/*
 * Loads the English voice data from the ENGW folder and synthesizes words. BuildWordLabels turns
 * one word's pronunciation into label records carrying that word's prosody multipliers.
 * SynthesizeLabels runs those records through the shared chunk synthesis with English timings,
 * which give per-label ids and bytes but no syllable or unit lengths.
 */
#include "engine/synth/english_synthesizer.h"

#include <sstream>

#include "engine/synth/synth_chunk.h"
#include "engine/synth/chunk_synthesis.h"
#include "engine/synth/english_labels.h"
#include "engine/synth/unit_prosody.h"
#include "engine/text/text_unit_store.h"
#include "platform/win32/paths.h"

namespace {

constexpr BYTE kEnglishMcepWindows = 3;
constexpr BYTE kEnglishLogF0Windows = 3;
// Lines after the 255th of a word are dropped, and each kept line is cut to 127 characters.
constexpr std::size_t kMaxWordLabels = 255;
constexpr std::size_t kMaxLabelLine = 127;

}  // namespace

CEnglishSynthesizer::CEnglishSynthesizer() : CHsmmEngine(kEnglishMcepWindows, kEnglishLogF0Windows) {}

bool CEnglishSynthesizer::LoadEnglishModels(const std::string& folder, BYTE variant) {
  const std::filesystem::path root = kv::win32::hostPathA(folder);
  return LoadModelParameters(root / "ENGW" / "mp.bin") && LoadVoiceModels(root, "ENGW", variant);
}

std::vector<LabelRecord> CEnglishSynthesizer::BuildWordLabels(const CTextUnitStore& store, int unitIndex,
                                                              std::string_view pronunciation) {
  std::ostringstream text;
  {
    CEnglishLabelBuilder builder;
    builder.BuildLabels(pronunciation, text);
  }
  // With no unit at unitIndex the multipliers keep their defaults. Otherwise the store's volume,
  // pitch and rate are adjusted by the unit's attributes, and every label of the word gets the
  // same three factors.
  ProsodyMultipliers factors;
  if (const TextUnit* unit = store.At(unitIndex)) {
    const ProsodyValues utterance{store.volume(), store.pitch(), store.rate()};
    factors = ProsodyFactors(ApplyUnitProsody(utterance, unit->attributes));
  }
  std::vector<LabelRecord> labels;
  std::istringstream lines(text.str());
  std::string line;
  while (labels.size() < kMaxWordLabels && std::getline(lines, line)) {
    if (line.empty()) continue;
    LabelRecord record;
    record.volumeFactor = factors.volume;
    record.pitchFactor = factors.pitch;
    record.speedFactor = factors.speed;
    record.SetText(std::string_view(line).substr(0, kMaxLabelLine));
    labels.push_back(record);
  }
  return labels;
}

bool CEnglishSynthesizer::SynthesizeLabels(std::span<const LabelRecord> labels, int* samples, CSynthChunk& chunk) {
  // No pitch file of its own: an earlier Chinese chunk's stays in force.
  return SynthesizeLabelsIntoChunk(*this, labels, TimingMode::English, chunk, samples);
}
