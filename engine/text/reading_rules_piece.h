// The view of one piece that the reading-rule passes share: units outside
// first..last do not exist for a rule, so a neighbour past either end reads
// as code 0 and never matches.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/text/text_unit_store.h"
#include "platform/win32/types.h"

struct RulePiece {
  RulePiece(CTextUnitStore& store, int firstUnit, int lastUnit)
      : units(store.Units()), first(std::max(firstUnit, 0)), last(std::min(lastUnit, store.Count() - 1)) {}

  bool Empty() const { return first > last; }
  bool Has(int i) const { return i >= first && i <= last; }
  WORD Code(int i) const { return Has(i) ? units[i].code : 0; }
  void Set(int i, int syllable, int tone) {
    units[i].syllableIndex = static_cast<std::uint16_t>(syllable);
    units[i].tone = static_cast<std::uint8_t>(tone);
  }
  void SetTone(int i, int tone) { units[i].tone = static_cast<std::uint8_t>(tone); }

  std::vector<TextUnit>& units;
  const int first;
  const int last;
};

// Units start..start+length−1 become one word of tag `tag`.
inline void MarkPieceWord(std::vector<TextUnit>& units, int start, int length, PosTag tag) {
  for (int i = 0; i < length; ++i) {
    units[start + i].wordLength = static_cast<std::uint8_t>(length);
    units[start + i].positionInWord = static_cast<std::uint8_t>(i + 1);
    SetWordTag(units[start + i], tag);
  }
}
