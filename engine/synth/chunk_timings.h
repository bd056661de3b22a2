// The event timings of a synthesised chunk, made from each label's frames:
// per label its output bytes and viseme id; for Chinese also the byte
// lengths of syllables and units (word and phoneme events).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/synth/label_record.h"
#include "platform/win32/types.h"

class CSynthChunk;

enum class TimingMode { Chinese = 0, English = 2 };

// Viseme id of a label. Chinese: the number that ends the centre phone's
// name after its first character ("a12" 12, "zh3" 3), 50 for silence, and 0
// for a name without one or with one of 50 or more (those ids belong to
// silence and the English phones). English: 51 + the phone's place in the
// 39-phone list (90 for another phone).
WORD ChineseEventId(std::string_view label);
WORD EnglishEventId(std::string_view label);

// Fills the chunk's timings for the labels that generation used
// (`labelFrames`, one per label from the first).
void FillChunkTimings(std::span<const LabelRecord> labels, std::span<const std::int64_t> labelFrames, int framePeriod,
                      int rate, TimingMode mode, CSynthChunk& chunk);
