// The layout of mDic.dat and mPOS_PROB.dat, shared by their reader (the
// Chinese dictionary) and their writer (the data builders and the tests).
//
// mDic.dat: a 136-byte header, then the body; every table offset counts from
// the first byte of the body. Character table T1 has one 15-byte record per
// character index plus a closing record; word tables T2..T5 hold the words
// of two to five characters (the characters after the first), each word in
// the range of its first character's record.
#pragma once

#include <cstddef>

#include "engine/text/pos_tag.h"
#include "platform/win32/types.h"

inline constexpr char kDicFileName[] = "mDic.dat";
inline constexpr char kPosFileName[] = "mPOS_PROB.dat";
inline constexpr char16_t kDicMappingName[] = u"__KVR_SHAREMEM_CHINESE_DICTIONARY";
inline constexpr char16_t kPosMappingName[] = u"__KVR_SHAREMEM_POS_PROB";

// Header fields.
constexpr std::size_t kDicHeaderSize = 136;
inline constexpr char kDicMagic[] = "TTS CHINESE WORD";  // with its zero byte: 17 bytes
constexpr std::size_t kDicMagicSize = sizeof(kDicMagic);
constexpr WORD kDicVersion = 100;
constexpr std::size_t kDicVersionAt = 50;
constexpr std::size_t kDicCountsAt = 56;  // five 32-bit entry counts (T1 with its closing record)
constexpr std::size_t kDicPolyphoneAt = 76;     // polyphone reading table
constexpr std::size_t kDicTablesAt = 84;        // T1..T5
constexpr std::size_t kDicTagListsAt = 108;     // tag lists of words of 1..5 characters
constexpr std::size_t kDicTagReadingsAt = 128;  // per-tag readings of single characters
constexpr std::size_t kDicTagScoresAt = 132;    // per-tag scores of single characters

constexpr int kMaxWordLength = 5;
constexpr int kMaxTagOptions = 16;
// A polyphonic character has at most 8 readings: a word picks one with a
// 3-bit selector.
constexpr int kMaxCharacterReadings = 8;
// The T1 reading field: the low 13 bits are a reading value (top three bits
// 0) or a polyphone table index (top three bits not 0).
constexpr WORD kReadingValueMask = 0x1FFF;
// T2..T5 ranges are 16-bit entry numbers.
constexpr std::size_t kMaxWordsPerTable = 0xFFFF;

constexpr std::size_t kCharRecordSize = 15;
// Entry size of T1..T5 by word length.
constexpr std::size_t WordEntrySize(int length) {
  return length == 1 ? kCharRecordSize : length == 2 ? 8 : length == 3 ? 11 : length == 4 ? 13 : 15;
}
// Bytes of reading selectors in an entry of T2..T5.
constexpr std::size_t SelectorBytes(int length) { return length == 2 ? 1 : 2; }

// T1 record fields.
constexpr std::size_t kCharReadingAt = 0;
constexpr std::size_t kCharFrequencyAt = 2;
constexpr std::size_t kCharTagsAt = 3;
constexpr std::size_t kCharFirstEntryAt = 7;  // first entries in T2..T5, 16 bits each

// Characters are numbered densely from Big5 0xA440: 157 codes a lead byte
// (trails 0x40..0x7E and 0xA1..0xFE), with the unused area 0xC6A1..0xC8FE
// left out. Codes with a lead byte below 0xA4 give 0.
int CharIndex(WORD code);
// The Big5 code that a character index stands for (the inverse of
// CharIndex over the codes it numbers); 0 for a negative index.
WORD CodeOfCharIndex(int index);
// Character indices of the Big5 codes up to 0xF9FE.
constexpr int kBig5CharIndexCount = 13094;

// Word score of a word of `length` characters with frequency byte
// `frequency` (0 counts as 1): length² + 0.3333 × ln(2.731882e-07 × f²).
float WordScore(int length, int frequency);

// mPOS_PROB.dat: 49 start scores, then 49 × 49 transition scores (row = the
// previous word's tag), little-endian doubles.
constexpr std::size_t kPosModelSize = (kPosTagCount + kPosTagCount * kPosTagCount) * 8;
// Each process scales its copy of the scores by this factor.
constexpr double kPosScale = 0.3333;
