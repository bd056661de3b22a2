// G.711 mu-law encoding of synthesised 16-bit samples, used by the chunk
// driver when an 8 kHz voice is asked for 8-bit output.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

// Encodes `count` samples into `count` bytes. `destination` may be the very
// buffer that holds `source`: byte i is written only after sample i was read,
// and byte i never lies beyond sample i. `significantBits` outside 13..16 is
// taken as 16; fewer bits scale the clip level and the bias down.
void EncodeMuLaw(const SHORT* source, BYTE* destination, std::size_t count, int significantBits);
