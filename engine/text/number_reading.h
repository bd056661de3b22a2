// Reading numbers as Chinese words (Big5 text): a whole number with its
// position and group words, or digit by digit. The token pass of the
// normaliser and the context readers share them.
#pragma once

#include <string>
#include <string_view>

#include "engine/text/text_unit_store.h"

// A number read whole: groups of four digits with 萬, 億, 兆; a zero run
// read as one 零; a leading 1 in the tens position silent; 2 as 兩 where
// Mandarin says so (`twoAsLiang` also for a lone 2 and for a 2 heading a
// group after zeros). More than 16 digits, or anything but digits, is read
// digit by digit.
std::string NumberToChinese(std::string_view digits, bool twoAsLiang);
// Every digit its word, in order; other characters are skipped.
std::string DigitsToChinese(std::string_view digits);
// The word of one digit 0..9.
std::string DigitWord(int digit);

// A single-byte digit unit becomes its Chinese digit (the unit's other
// fields kept); false for any other unit.
bool DigitUnitToChinese(TextUnit& unit);
// Appends a converted copy of a digit unit to the store.
bool AppendDigitAsChinese(const TextUnit& unit, CTextUnitStore& store);
