// The Chinese analysis of one sentence (RunFrontEnd's Chinese step): every
// run of Chinese characters is cut into dictionary words of one to five
// characters and tagged in one search, read, regrouped where numerals and
// repeated syllables ask for it, and handed to the reading rules, the pause
// classes, the user dictionary and the spoken tones. Works on the units of a
// CTextUnitStore in place; the dictionary is the process's (or a given one).
#pragma once

#include <array>
#include <string>

#include "engine/text/chinese_dictionary.h"
#include "engine/text/text_unit_store.h"

// A run of Chinese characters is analysed in pieces of at most this many
// units, with storage of this size.
constexpr int kPieceUnits = 50;


// Full-width digits and letters, Greek, Zhuyin, every Big5 character and the
// placeholder of pronounced syllables (0xA2AF..0xF9DC).
bool IsChineseUnit(const TextUnit& unit);
// 一 二 三 四 五 六 七 八 九 十 零 兩 廿 卅 百 千 萬 億 兆 點 and the formal
// forms 壹 貳 參 肆 伍 陸 柒 捌 玖 拾 佰 仟.
bool IsNumeralCharacter(WORD code);

// Analyses the sentence in `store` with the process's Chinese dictionary and
// the user dictionary of `userFolder` (ANSI; empty: no user dictionary).
// Always true: a character the dictionary lacks is read as its record says.
bool AnalyzeChinese(CTextUnitStore& store, const std::string& userFolder);
bool AnalyzeChinese(CTextUnitStore& store, const std::string& userFolder, const CChineseDictionary& dictionary);

// ---- steps (exposed for the rules and the tests) -------------------------

// Best scores and back pointers of the path search over one piece; kept per
// call so that two voices can analyse at the same time.
struct PathTables {
  // [end position][length − 1][option]
  std::array<std::array<std::array<float, kMaxTagOptions>, kMaxWordLength>, kPieceUnits> score{};
  // The predecessor: its option + 16 × (its length − 1); −1 for none.
  std::array<std::array<std::array<int, kMaxTagOptions>, kMaxWordLength>, kPieceUnits> back{};
};

// Segments and tags units[0..n−1] (n ≤ kPieceUnits) with their candidate
// records; preset tones and syllables survive, and a preset word that the
// dictionary has gets a strong bonus.
void SegmentAndTag(TextUnit* units, const CandidateRecord* records, int n, const CChineseDictionary& dictionary,
                   PathTables& tables);
// The bonus of the candidate of length `lengthIndex` + 1 that starts at
// `units[0]` for agreeing with the preset readings of its characters.
float HintBonus(const TextUnit* units, const CandidateRecord& record, int lengthIndex);
// Regroups the numeral run units[first .. first+runLength−1] and the
// `followingLength` units of a measure word after it.
void MergeNumerals(TextUnit* units, int first, int runLength, int followingLength);
// Joins two one-character words with one reading into one word (媽媽).
void JoinRepeatedSyllables(TextUnit* units, int first, int last);

// Marks units[first .. first+length−1] as one word: its length and each
// unit's position in it.
void MarkWord(TextUnit* units, int first, int length);
