// The numbers by which the engine names what a unit sounds like in its
// phoneme events and phonetic dumps: SyllableCode, the suite's own numbering
// of the toneless syllables (15..431), and PhoneCode, tone × 1000 plus that
// code for a syllable. The speech wrapper and the main program decode them.
#pragma once

#include "engine/text/text_unit_store.h"
#include "platform/win32/types.h"

// The SyllableCode of a syllable index; 0 for index 0, for the Zhuyin
// letters ㄅ ㄆ ㄈ (418..420) and for anything outside 0..431.
int SyllableCodeOfIndex(int syllableIndex);
// The syllable index whose code is `code` (15..431), else 0.
int SyllableIndexOfCode(int code);

// PhoneCode of a unit: a syllable's tone × 1000 + SyllableCode (1015..5431);
// an English letter's upper case + 9936 ("A" is 10001); 4 for punctuation;
// 7 for a pause; 0 for anything else.
WORD PhoneCodeOf(const TextUnit& unit);
// The same for unit `index` of a store; 0 outside it.
WORD PhoneCodeOfUnit(const CTextUnitStore& store, int index);
