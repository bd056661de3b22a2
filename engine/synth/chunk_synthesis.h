// What both language synthesizers do once their labels are made: generate
// the labels' speech, then fill the chunk with its event timings and its
// 16-bit samples.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/synth/chunk_timings.h"
#include "engine/synth/hsmm_engine.h"
#include "engine/synth/label_record.h"
#include "engine/synth/synth_chunk.h"

// Generates `labels` with `engine` (the F0 dump going to the chunk's pitch
// file, when it names one), fills the chunk's timings in `mode` and copies
// the samples in; `*samples` is how many. False, with no timings left in the
// chunk, when there are no labels or generation or memory fails.
bool SynthesizeLabelsIntoChunk(CHsmmEngine& engine, std::span<const LabelRecord> labels, TimingMode mode,
                               CSynthChunk& chunk, int* samples);

// Copies generated samples into the chunk as 16-bit little-endian PCM,
// first growing its buffer to twice the samples plus `slackBytes` when it
// is too small. False, nothing copied, when memory cannot be had.
bool StoreChunkSamples(const std::vector<SHORT>& samples, std::size_t slackBytes, CSynthChunk& chunk);
