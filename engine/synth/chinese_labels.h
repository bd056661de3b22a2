// Full-context labels of a chunk of analysed Chinese text units: one label
// per phone (named with its neighbours, its tone, its place in the syllable,
// the neighbouring syllables' tones and the syllable's place in its word and
// phrase), short pauses at punctuation and a tail pause, each with the
// prosody factors of its unit. The Chinese model's trees match these texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/synth/label_record.h"
#include "engine/text/syllable_table.h"
#include "platform/win32/types.h"

class CTextUnitStore;

// The phones of one syllable as S2P.dat lists them (names of 1..3 characters).
struct SyllablePhones {
  WORD count = 0;
  std::array<std::array<char, 4>, 4> names{};
};
using SyllablePhoneTable = std::array<SyllablePhones, kSyllableCount>;

// S2P.dat: 420 records of a 16-bit little-endian count and that many 4-byte,
// zero-padded names. Refused (false, `problem` set): a file shorter or longer
// than its records, a count above 4, a name of 4 characters, an empty one
// (label nodes hold three characters) or one of other characters than ASCII
// letters and digits, and a table in which no syllable has phones.
bool ParseSyllablePhones(std::string_view bytes, SyllablePhoneTable& table, std::string* problem = nullptr);

struct ChineseLabels {
  std::vector<LabelRecord> labels;
  WORD phoneEntryCount = 0;  // the chunk's phones and markers, "END" not counted
};

// Labels of units [first, first + count) of `store`, with the store's
// current volume, pitch and rate under each unit's own settings. Voice
// variant 2 never marks a syllable as isolated; variant 3 speaks the first
// unit at two thirds of its volume.
ChineseLabels BuildChineseLabels(const CTextUnitStore& store, int first, int count, const SyllablePhoneTable& table,
                                 BYTE voiceVariant);
