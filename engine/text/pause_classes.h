// Pause classes: every non-Chinese unit of an analysed sentence gets the
// digit "1" (weakest) to "5" (strongest) in its break level, decided from the
// mark and the words around it (phrase lengths, parallel phrases, pairs in
// enumerations, numerals, quotation lengths). The Chinese labels turn the
// class into the pause after the syllable before it.
#pragma once

#include <span>

#include "engine/text/chinese_dictionary.h"
#include "engine/text/text_unit.h"

// The class of the words around an enumeration comma, by tag.
int TagClass(PosTag tag);
// Both characters present and in one of 東西南北中, 上中下, 前中後, 低中高.
bool IsPositionPair(WORD a, WORD b);

// Sets the break level of units[j] to its class. The units are a whole
// analysed sentence: Chinese words carry their tags, earlier marks their
// classes, later ones "1".
void ChoosePauseClass(std::span<TextUnit> units, int j, const CChineseDictionary& dictionary);
