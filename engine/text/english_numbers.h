// English number words for the English context readers: cardinals (with the
// "nineteen ninety nine" style of years), ordinals, digit words and Roman
// numerals. Texts are ASCII; words are separated by single blanks.
#pragma once

#include <string>
#include <string_view>

// The cardinal of a digit string, ending with a blank. More than 15 digits
// are read one by one. `teensStyle` reads 1000..1999 as "nineteen ninety
// nine" rather than "nineteen hundred ninety nine".
std::string EnglishCardinal(std::string_view digits, bool teensStyle);
// The ordinal: "twenty first ", "one hundredth ", "zeroth ".
std::string EnglishOrdinal(std::string_view digits);
// One word per digit, each after a blank, and a final blank.
std::string EnglishDigitWords(std::string_view digits);
// The value of the Roman numeral at the start of `text` and the number of
// letters read; 0 letters for an invalid numeral (a V, L, D or M subtracted).
int RomanToNumber(std::string_view text, long long* value);
// Roman numerals joined by "-" (" dash ") or "/" (" slash ") read as
// cardinals; false when the text starts with no valid numeral.
bool RomanTextToEnglish(std::string_view text, std::string* out);
