// The path search of the Chinese analysis: every cover of a part of a piece
// with dictionary words, each word with one of its tags, scored with the word
// scores and the part-of-speech start and transition scores; the best path
// decides the words, their tags and their readings.
#include <algorithm>

#include "engine/text/chinese_analysis.h"
#include "engine/text/syllable_table.h"

namespace {

// Scores below this are no path at all; only a strictly greater value wins.
constexpr float kNoScore = -10000.0f;

int OptionsAt(const CandidateRecord& record, int length) {
  const int options = record.byLength[length - 1].optionCount;
  // The one-character word always exists, even where the dictionary had
  // nothing to say (no dictionary loaded): it then has one option of tag 0.
  if (length == 1 && options < 1) return 1;
  return std::min(options, kMaxTagOptions);
}

PosTag TagOf(const CandidateRecord& record, int length, int option) {
  const WordCandidates& word = record.byLength[length - 1];
  return option < word.optionCount ? word.tags[option] : PosTag::Modifier;
}

bool StartsPresetWord(const TextUnit& unit, int length) {
  return length >= 2 && unit.wordLength == length && unit.positionInWord == 1;
}

// Forward pass: the score of the best path that ends with each candidate.
// Only candidates that end inside the part are scored; no path can use the
// others.
void ScorePaths(const TextUnit* units, const CandidateRecord* records, int n, const CChineseDictionary& dictionary,
                PathTables& tables) {
  for (int p = 0; p < n; ++p) {
    const CandidateRecord& record = records[p];
    for (int length = 1; length <= std::min(kMaxWordLength, n - p); ++length) {
      const WordCandidates& word = record.byLength[length - 1];
      const int options = OptionsAt(record, length);
      if (options == 0) continue;
      const int end = p + length - 1;
      const bool presetWord = StartsPresetWord(units[p], length) && word.optionCount > 0;
      const float bonus = presetWord ? static_cast<float>(length * 1000) : HintBonus(units + p, record, length - 1);
      for (int o = 0; o < options; ++o) {
        const PosTag tag = TagOf(record, length, o);
        const float optionScore = length == 1 ? word.optionScores[o] : 0.0f;
        float best = kNoScore;
        int back = -1;
        if (p == 0) {
          best = static_cast<float>(dictionary.StartScore(tag) + optionScore);
        } else {
          for (int before = 1; before <= std::min(p, kMaxWordLength); ++before) {
            const CandidateRecord& previous = records[p - before];
            const int previousOptions = OptionsAt(previous, before);
            for (int q = 0; q < previousOptions; ++q) {
              const float value = static_cast<float>(tables.score[p - 1][before - 1][q] +
                                                     dictionary.TransitionScore(TagOf(previous, before, q), tag) +
                                                     optionScore);
              if (value > best) {
                best = value;
                back = q + 16 * (before - 1);
              }
            }
          }
          // No predecessor above the bound (the model is expected to keep
          // every path above it): go on from the one-character word before,
          // so the backtrack still covers the whole part.
          if (back < 0) back = 0;
        }
        tables.score[end][length - 1][o] = word.score + bonus + best;
        tables.back[end][length - 1][o] = back;
      }
    }
  }
}

// The best candidate that ends at n − 1: its length and option.
void BestLastWord(const CandidateRecord* records, int n, const PathTables& tables, int& lastLength, int& lastOption) {
  float best = kNoScore;
  lastLength = 1;
  lastOption = 0;
  for (int length = 1; length <= std::min(n, kMaxWordLength); ++length) {
    const int options = OptionsAt(records[n - length], length);
    for (int o = 0; o < options; ++o) {
      if (tables.score[n - 1][length - 1][o] > best) {
        best = tables.score[n - 1][length - 1][o];
        lastLength = length;
        lastOption = o;
      }
    }
  }
}

// Backtrack from the last word, giving every unit of every chosen word its
// reading and tag.
void TakeBestPath(TextUnit* units, const CandidateRecord* records, int n, const PathTables& tables, int lastLength,
                  int lastOption) {
  int end = n - 1, length = lastLength, option = lastOption;
  while (end >= 0) {
    const int start = end - length + 1;
    const CandidateRecord& record = records[start];
    const WordCandidates& word = record.byLength[length - 1];
    const PosTag tag = TagOf(record, length, option);
    for (int i = 0; i < length; ++i) {
      WORD reading = word.readings[i];
      if (length == 1 && option < word.optionCount && word.optionReadings[option] != 0) {
        reading = word.optionReadings[option];
      }
      TextUnit& unit = units[start + i];
      unit.tone = static_cast<std::uint8_t>(ReadingTone(reading));
      unit.syllableIndex = static_cast<std::uint16_t>(ReadingSyllable(reading));
      SetWordTag(unit, tag);
      unit.wordLength = static_cast<std::uint8_t>(length);
      unit.positionInWord = static_cast<std::uint8_t>(i + 1);
    }
    if (start == 0) break;
    const int back = tables.back[end][length - 1][option];
    end = start - 1;
    length = back / 16 + 1;
    option = back % 16;
  }
}

}  // namespace

float HintBonus(const TextUnit* units, const CandidateRecord& record, int lengthIndex) {
  const WordCandidates& word = record.byLength[lengthIndex];
  for (int i = 0; i <= lengthIndex; ++i) {
    const int tone = units[i].tone;
    const int syllable = units[i].syllableIndex;
    const WORD reading = word.readings[i];
    const bool sameSyllable = syllable == ReadingSyllable(reading);
    const bool sameTone = tone == ReadingTone(reading);
    if (sameSyllable && sameTone) return static_cast<float>((i + 1) * 400);
    if (sameSyllable && tone == 0) return static_cast<float>((i + 1) * 100);
    if (syllable == 0 && sameTone) return static_cast<float>((i + 1) * 100);
  }
  return 0;
}

void SegmentAndTag(TextUnit* units, const CandidateRecord* records, int n, const CChineseDictionary& dictionary,
                   PathTables& tables) {
  if (n <= 0) return;
  n = std::min(n, kPieceUnits);
  // Tones and syllables given in the text survive the search.
  std::array<BYTE, kPieceUnits> presetTone{};
  std::array<WORD, kPieceUnits> presetSyllable{};
  for (int i = 0; i < n; ++i) {
    presetTone[i] = units[i].tone;
    presetSyllable[i] = units[i].syllableIndex;
  }
  ScorePaths(units, records, n, dictionary, tables);
  int lastLength = 1, lastOption = 0;
  BestLastWord(records, n, tables, lastLength, lastOption);
  TakeBestPath(units, records, n, tables, lastLength, lastOption);
  for (int i = 0; i < n; ++i) {
    if (presetTone[i] != 0) units[i].tone = presetTone[i];
    if (presetSyllable[i] != 0) units[i].syllableIndex = presetSyllable[i];
  }
}
