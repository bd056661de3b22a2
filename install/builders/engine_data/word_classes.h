// The part-of-speech tags the builder can honestly give a dictionary word:
// the closed classes whose tag numbers the engine's analysis and rules test
// (numerals, measure words, time words, pronouns, interjections, sentence
// particles, coordinating conjunctions, the verb 有), found by small word
// lists and patterns of our own; every other word is a common noun.
#pragma once

#include <string_view>

#include "engine/text/pos_tag.h"

// The tag of a word of one to five characters.
PosTag TagOfWord(std::u16string_view word);
