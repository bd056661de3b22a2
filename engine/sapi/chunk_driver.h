// The chunk driver: cuts the prepared sentence into chunks of one kind and
// has the voice's synthesizers speak them. A run of Chinese units is one
// chunk of the Mandarin synthesizer; an English word, or a group of spelled
// letters, one of the English synthesizer; silences, pauses and lone
// punctuation become zeroed samples, a silence longer than the buffer
// several chunks for the same unit.
#pragma once

#include <memory>

#include "engine/sapi/chunk_seam.h"

std::unique_ptr<IChunkSource> MakeChunkDriver();
