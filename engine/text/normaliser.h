// The text normaliser: turns one sentence of units into units the Chinese
// and English analysis can read. Big5 symbols become words or simpler
// characters (symbol pass), numbers and other tokens become Chinese words
// (token pass, token_pass.h), and the remaining ASCII punctuation becomes
// full-width pauses or words (character pass). Runs first in the front end.
#pragma once

#include "engine/text/text_unit_store.h"

// Normalises the store's units in place; answers the number of units left
// (0: nothing to speak).
int NormalizeText(CTextUnitStore& store);

// The passes, each over the whole store (with the sentinel unit that
// NormalizeText appends at the end).
void RunSymbolPass(CTextUnitStore& store);
void RunCharacterPass(CTextUnitStore& store);
// Removes every plain blank (code 0x20, no silence) that directly follows
// another one.
void CollapseBlanks(CTextUnitStore& store);
