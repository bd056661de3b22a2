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

// Viseme id of a label: Chinese, the number after the centre phone's first
// character (silence 50); English, 51 + the phone's place in the 39-phone
// list (90 for another phone).
WORD ChineseEventId(std::string_view label);
WORD EnglishEventId(std::string_view label);

// Fills the chunk's timings for the labels that generation used
// (`labelFrames`, one per label from the first).
void FillChunkTimings(std::span<const LabelRecord> labels, std::span<const std::int64_t> labelFrames,
                      int framePeriod, int rate, TimingMode mode, CSynthChunk& chunk);
