// The normaliser's token pass: finds the tokens of a sentence that start
// with a digit, an apostrophe, "(" or "@" and reads them as Chinese words
// (numbers with measure words and currencies, decimals, percentages, years,
// dates, fractions, times, ratios, ranges, scores, area codes, e-mail tails).
// A token its reader declines is left for the character pass.
#pragma once

#include <string>
#include <vector>

#include "engine/text/text_unit_store.h"

// Longest digit text of one number group; a longer run is no number the
// readers take (the character pass reads it digit by digit).
constexpr std::size_t kGroupDigitsMax = 250;

// One group of digits of a number token.
struct NumberGroup {
  int count = 0;       // digits
  int value = 0;       // decimal value when count < 10, else 2147483647
  int apostrophe = 0;  // '98 (read as 1998)
  std::string digits;  // thousands commas removed
  char separator = 0;  // '-', '.', '/' or ':' that ended it; ',' for a bad comma
};

enum TokenClass {
  kTokenNone = 0,
  kTokenDateOrFraction = 1,
  kTokenTimeOrRatio = 2,
  kTokenPlainNumber = 3,
  kTokenDashed = 4,
  kTokenAreaCode = 5,
  kTokenEmailTail = 6,
};

struct TokenInfo {
  int tokenClass = kTokenNone;
  int first = 0;  // the token's units: [first, end)
  int end = 0;
  std::vector<NumberGroup> groups;
};

// Classifies the token that starts at `first` (units as the symbol pass left
// them, with the sentinel unit at the end).
TokenInfo ClassifyToken(const std::vector<TextUnit>& units, int first);

void RunTokenPass(CTextUnitStore& store);
