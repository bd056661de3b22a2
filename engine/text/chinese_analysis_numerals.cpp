// Regrouping after the search: runs of numerals become words the way they
// are spoken (三百五十 one word, long digit strings in threes and fours), and
// two equal one-character readings in a row become one word (媽媽).
#include <algorithm>

#include "engine/text/chinese_analysis.h"
#include "engine/text/chinese_codes.h"

namespace {

struct NumeralCodes {
  CodeSet scales{u"千仟百佰萬億兆"};
  WORD ten = Big5CodeOf(u'十');
  WORD zero = Big5CodeOf(u'零');
  WORD point = Big5CodeOf(u'點');
};

const NumeralCodes& Codes() {
  static const NumeralCodes codes;
  return codes;
}

// Units start..start+length−1 become words: the first of `firstSize`
// units, then words of `chunk` units, the last taking what remains.
void Regroup(TextUnit* units, int start, int length, int firstSize, int chunk) {
  int done = std::min(firstSize, length);
  MarkWord(units, start, done);
  while (done < length) {
    const int size = std::min(chunk, length - done);
    MarkWord(units, start + done, size);
    done += size;
  }
}

int WordStartOf(const TextUnit* units, int unit) { return unit - std::max(units[unit].positionInWord - 1, 0); }

// Groups closed by scale characters; 零 and 點 stand alone; the rest, with
// the measure word after the run when there is one, is the last group.
// Answers the run's tag: a digit string of six or more digits, a numeral as
// soon as 十, a scale character or 點 is met.
PosTag GroupNumerals(TextUnit* units, int first, int runLength, int followingLength) {
  const NumeralCodes& codes = Codes();
  const int end = first + runLength;
  const int regionEnd = end + followingLength;
  PosTag tag = runLength >= 6 ? PosTag::DigitString : PosTag::Numeral;
  int group = first;
  for (int i = first; i < end; ++i) {
    const WORD code = units[i].code;
    if (code == codes.ten) tag = PosTag::Numeral;
    if (codes.scales.Contains(code)) {
      tag = PosTag::Numeral;
      MarkWord(units, group, i - group + 1);
      group = i + 1;
    } else if (code == codes.zero || code == codes.point) {
      if (code == codes.point) tag = PosTag::Numeral;
      if (i > group) MarkWord(units, group, i - group);
      MarkWord(units, i, 1);
      group = i + 1;
    }
  }
  if (followingLength > 0) {
    MarkWord(units, group, regionEnd - group);
  } else if (group < end) {
    MarkWord(units, group, end - group);
  }
  return tag;
}

// Short groups join their neighbours, words of one character first, as
// long as a word stays within five characters.
void JoinShortGroups(TextUnit* units, int first, int end) {
  const NumeralCodes& codes = Codes();
  for (int pass = 1; pass <= 4; ++pass) {
    for (int u = first; u < end;) {
      if (units[u].positionInWord != 1) {
        ++u;
        continue;
      }
      int length = units[u].wordLength;
      const WORD code = units[u].code;
      if (length == 1 && (code == codes.zero || code == codes.point) && u < end - 1) {
        const int joined = 1 + units[u + 1].wordLength;
        if (joined <= kMaxWordLength) {
          MarkWord(units, u, joined);
          length = joined;
        }
      }
      if (length == pass && u > first) {
        const int previous = WordStartOf(units, u - 1);
        const int joined = units[previous].wordLength + length;
        if (joined <= kMaxWordLength) MarkWord(units, previous, joined);
      }
      u += length == pass ? length : 1;
    }
  }
}

}  // namespace

void MergeNumerals(TextUnit* units, int first, int runLength, int followingLength) {
  const int end = first + runLength;  // the run is first..end−1
  const int regionEnd = end + followingLength;
  const PosTag tag = GroupNumerals(units, first, runLength, followingLength);
  JoinShortGroups(units, first, end);

  for (int i = first; i < regionEnd; ++i) SetWordTag(units[i], tag);
  const int firstSize = runLength >= 10 ? 4 : 3;
  const int chunk = runLength >= 10 ? 3 : 4;
  if (tag == PosTag::DigitString) {
    Regroup(units, first, regionEnd - first, firstSize, chunk);
    return;
  }
  for (int w = first; w < regionEnd;) {
    const int length = std::clamp<int>(units[w].wordLength, 1, regionEnd - w);
    if (length > kMaxWordLength) {
      // Distances count from the run's first unit; a long word that starts
      // later is cut into words of the chunk size.
      if (w == first) {
        Regroup(units, w, length, firstSize, chunk);
      } else {
        Regroup(units, w, length, chunk, chunk);
      }
    }
    w += length;
  }
}

void JoinRepeatedSyllables(TextUnit* units, int first, int last) {
  int i = first;
  while (i <= last - 1) {
    const TextUnit& a = units[i];
    const TextUnit& b = units[i + 1];
    if (a.wordLength != 1 || b.wordLength != 1 || a.tone != b.tone || a.syllableIndex != b.syllableIndex) {
      ++i;
      continue;
    }
    if (i + 1 == last) {
      MarkWord(units, i, 2);
      i += 2;
      continue;
    }
    const TextUnit& c = units[i + 2];
    const bool sameTone = c.tone == a.tone;
    const bool sameSyllable = c.syllableIndex == a.syllableIndex;
    if (sameTone && sameSyllable) {
      i += 3;  // three equal readings in a row stay three words
    } else if (sameTone || sameSyllable) {
      ++i;
    } else {
      MarkWord(units, i, 2);
      i += 2;
    }
  }
}
