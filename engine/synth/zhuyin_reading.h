// The reading value of a Zhuyin spelling in Big5 with its tone mark, as the
// user dictionary writes pronunciations.
#pragma once

#include <string_view>

#include "platform/win32/types.h"

// tone × 1000 + syllable index (1..420), tone 1 unless a mark says
// otherwise; 0 when the text is no known syllable. Full-width spaces, ASCII
// blanks and the tone-1 mark are ignored.
WORD ReadingValueOfZhuyin(std::string_view big5);
