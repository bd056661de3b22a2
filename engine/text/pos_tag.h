// Part-of-speech tags: the numbers 0..48 of the engine's part-of-speech
// model. mDic.dat and mPOS_PROB.dat hold them as numbers; in memory they are
// PosTag, converted where the files are read and written. A text unit's
// class byte holds its word's tag until the analysis gives its non-Chinese
// units a pause class "1".."5" (ASCII digits, above every tag).
#pragma once

#include <cstdint>

// The model's tags have no names of their own; those that the engine's
// input, its rules and the dictionary builder use are named here after what
// they stand for there, the others are written PosTag{n}.
enum class PosTag : std::uint8_t {
  Modifier = 0,         // SAPI's modifier part of speech
  Conjunction = 1,      // 和 與 或; also what pronunciations and Zhuyin letters get
  PronouncedWord = 12,  // a word given with its pronunciation (ePron)
  Interjection = 13,    // SAPI's interjection
  Noun = 14,            // SAPI's noun, and every word the builder knows no class of
  DigitString = 15,     // digits read one by one
  TimeWord = 18,        // 年 月 日 and the like
  Numeral = 23,
  MeasureWord = 24,     // the measure word after a numeral
  Pronoun = 26,
  Function = 27,        // SAPI's function word
  Particle = 29,        // sentence particles
  Verb = 30,            // SAPI's verb
  Have = 45,            // 有
};

constexpr int kPosTagCount = 49;

// The tag as the files and the class byte hold it, and back. A number of
// 49 or more is no tag.
constexpr std::uint8_t TagNumber(PosTag tag) { return static_cast<std::uint8_t>(tag); }
constexpr PosTag TagOfNumber(std::uint8_t number) { return static_cast<PosTag>(number); }
constexpr bool IsTagNumber(int number) { return number >= 0 && number < kPosTagCount; }
