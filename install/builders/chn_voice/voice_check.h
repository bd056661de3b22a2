// What the builder and its tests ask of a finished voice: the engine's own
// labels for runs of syllables, that every label the engine can make for the
// 420 syllables in all tones reaches a leaf of every tree, and the loudest
// sample the voice produces.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/synth/chinese_labels.h"
#include "engine/synth/decision_tree.h"
#include "engine/synth/label_record.h"

class CTextUnitStore;

namespace chnvoice {

// A syllable index 1..420 with its spoken tone 1..5, or a punctuation mark
// (index 0) of pause class '1'..'5' in `tone`.
struct SpokenSyllable {
  int syllable = 0;
  int tone = 0;
};

// A one-word-per-syllable sentence of `units` at neutral volume, pitch and
// rate; a unit after the last keeps the tail pause of a sentence end.
void FillStore(const std::vector<SpokenSyllable>& units, CTextUnitStore& store);

// The labels the engine makes for `units` (voice variant `variant`).
std::vector<LabelRecord> MakeLabels(const std::vector<SpokenSyllable>& units, const SyllablePhoneTable& table,
                                    int variant = 0);

// Walks every tree with the labels of every syllable in every tone: alone,
// between two other syllables and before a punctuation mark. False with the
// first label that leaves a tree in `failure`.
bool EveryLabelReachesLeaf(const TreeSet& trees, const SyllablePhoneTable& table, std::string* failure);

// Loads the voice folder <folder>/<name> and speaks `units` as one sentence
// into `samples`, with the frames of each label; false when the voice does
// not load or generate.
bool SpeakSyllables(const std::filesystem::path& folder, const std::string& name, const SyllablePhoneTable& table,
                    const std::vector<SpokenSyllable>& units, std::vector<SHORT>& samples,
                    std::vector<std::int64_t>* labelFrames = nullptr);

// Loads the voice folder <folder>/<name> and returns the largest absolute
// sample over the syllables' labels spoken one by one; -1 when the voice
// does not load or generate.
double LoudestSample(const std::filesystem::path& folder, const std::string& name, const SyllablePhoneTable& table,
                     const std::vector<SpokenSyllable>& syllables);

}  // namespace chnvoice
