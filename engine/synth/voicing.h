// Voicing smoothing for Mandarin chunks: the states' voiced flags are made
// to follow the voiced, unvoiced or silent class of each label's centre
// phone, so that voicing does not flicker inside a syllable.
#pragma once

#include <string_view>

#include "engine/synth/label_model.h"

// Changes the voiced flags only when the model has 3 or 5 states and every
// label's centre phone is a Mandarin phone ("P..."), "sil" or "sp".
void SmoothVoicing(ChunkModel& chunk);
