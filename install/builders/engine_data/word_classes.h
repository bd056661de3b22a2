// The part-of-speech tags the builder can honestly give a dictionary word:
// the closed classes whose tag numbers the engine's analysis and rules test
// (numerals, measure words, time words, pronouns, interjections, sentence
// particles, coordinating conjunctions, the verb 有), found by small word
// lists and patterns of our own; every other word is a common noun.
#pragma once

#include <string_view>

#include "platform/win32/types.h"

namespace wordclass {
constexpr BYTE kConjunction = 1;
constexpr BYTE kInterjection = 13;
constexpr BYTE kNoun = 14;
constexpr BYTE kTimeWord = 18;
constexpr BYTE kNumeral = 23;
constexpr BYTE kMeasureWord = 24;
constexpr BYTE kPronoun = 26;
constexpr BYTE kParticle = 29;
constexpr BYTE kHave = 45;
}  // namespace wordclass

// The tag of a word of one to five characters.
BYTE TagOfWord(std::u16string_view word);
