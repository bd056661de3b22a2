/*
 * Gives each punctuation mark of an analysed sentence a pause class, an ASCII digit '1'..'5',
 * written into that unit's break level. ChoosePauseClass builds a MarkContext for the mark at j.
 * The context splits the units into words by wordLength and measures the phrase before the mark,
 * back to the last non-Chinese unit, and the phrase after it, up to the next word that starts with
 * one. The mark's code then picks either a fixed class or one of the rule helpers. The result
 * overwrites that unit's tag byte, so later calls see earlier marks as classes '1'..'5', which
 * compare above every tag.
 */
#include "engine/text/pause_classes.h"

#include <algorithm>
#include <vector>

#include "engine/text/chinese_codes.h"

namespace {

// Tags before which a pair of phrases is not taken as parallel.
bool IsWeakParallelTag(PosTag tag) {
  return tag == PosTag{4} || tag == PosTag{5} || tag == PosTag{11} || tag == PosTag::Interjection;
}

// What the rules know about the mark at j and the sentence around it.
class MarkContext {
 public:
  // Precomputes word starts, the mark's word index k and the phrase sizes. Example: word lengths
  // 2,1,3 with the mark at unit 2 give starts {0,2,3}, k=1, nB=1, cB=2 and cA=3.
  MarkContext(std::span<TextUnit> units, int j) : u_(units), count_(static_cast<int>(units.size())), j_(j) {
    for (int i = 0; i < count_;) {
      // k_ ends as the index of the last word start at or before j, which is the word holding the
      // mark.
      if (i <= j_) k_ = static_cast<int>(starts_.size());
      starts_.push_back(i);
      // The max of 1 keeps the loop advancing when a unit's wordLength is 0.
      i += std::max<int>(u_[i].wordLength, 1);
    }
    int lastPause = -1;
    for (int i = j_ - 1; i >= 0; --i) {
      if (u_[i].tone == kNonChineseTone) {
        lastPause = i;
        break;
      }
    }
    for (int x = 0; x < k_; ++x) {
      // Words starting at or before the previous non-Chinese unit belong to an earlier phrase and
      // are not counted.
      if (starts_[x] <= lastPause) continue;
      ++nB_;
      cB_ += WordSize(x);
    }
    // Sums the units of the words after the mark's word and stops at the first word whose first
    // unit is non-Chinese.
    for (int x = k_ + 1; x < W() && u_[starts_[x]].tone != kNonChineseTone; ++x) cA_ += WordSize(x);
  }

  int W() const { return static_cast<int>(starts_.size()); }
  int k() const { return k_; }
  int j() const { return j_; }
  int count() const { return count_; }
  int nB() const { return nB_; }
  int cB() const { return cB_; }
  int cA() const { return cA_; }
  // The class byte of word x's first unit (its tag, or the pause class of
  // a mark decided before); 0 outside the list (the rules never ask for one
  // there). Tag(x) is the same byte as a tag.
  int T(int x) const { return x >= 0 && x < W() ? u_[starts_[x]].breakLevel : 0; }
  PosTag Tag(int x) const { return TagOfNumber(static_cast<std::uint8_t>(T(x))); }

  // Neighbour characters; 0 where the unit does not exist.
  WORD Code(int index) const { return index >= 0 && index < count_ ? u_[index].code : 0; }
  int WordLength(int index) const { return index >= 0 && index < count_ ? u_[index].wordLength : 0; }
  WORD Previous() const { return Code(j_ - 1); }
  WORD Next() const { return Code(j_ + 1); }
  WORD TwoBefore() const { return Code(j_ - 2); }
  WORD TwoAfter() const { return Code(j_ + 2); }
  // Uses the full word length carried by unit j-1 to step over the previous word. Example: j=5
  // with that word at units 3..4 reads unit 2. The index is clamped into the sentence.
  WORD BeforePreviousWord() const { return j_ >= 1 ? Clamped(j_ - WordLength(j_ - 1) - 1) : 0; }
  WORD AfterNextWord() const { return j_ + 1 <= count_ - 1 ? Clamped(j_ + WordLength(j_ + 1) + 1) : 0; }
  WORD BeforeTwoPreviousWords() const {
    return j_ >= 2 ? Clamped(j_ - 1 - WordLength(j_ - 1) - WordLength(j_ - 2)) : 0;
  }
  WORD AfterTwoNextWords() const {
    return j_ + 2 <= count_ - 1 ? Clamped(j_ + 1 + WordLength(j_ + 1) + WordLength(j_ + 2)) : 0;
  }
  int SizeBefore() const { return WordLength(j_ - 1); }
  int SizeAfter() const { return WordLength(j_ + 1); }

 private:
  WORD Clamped(int index) const { return u_[std::clamp(index, 0, count_ - 1)].code; }
  // The last word's size runs to the end of the sentence.
  int WordSize(int x) const { return (x + 1 < W() ? starts_[x + 1] : count_) - starts_[x]; }

  std::span<TextUnit> u_;
  int count_;
  int j_;
  std::vector<int> starts_;
  int k_ = 0;
  int nB_ = 0, cB_ = 0, cA_ = 0;
};

// Example: 5 units inside the quotes give '2'; 10 or more give '4'.
BYTE QuotationClass(int inside) {
  if (inside <= 3) return '1';
  if (inside <= 6) return '2';
  if (inside <= 9) return '3';
  return '4';
}

// Counts the units up to the first closing corner bracket after the mark. With no such bracket the
// class is '1'.
BYTE OpenQuoteClass(const MarkContext& m) {
  for (int i = m.j() + 1; i < m.count(); ++i) {
    if (m.Code(i) == kCloseCornerBracket) return QuotationClass(i - m.j() - 1);
  }
  return '1';
}

BYTE CloseQuoteClass(const MarkContext& m) {
  for (int i = m.j() - 1; i >= 0; --i) {
    if (m.Code(i) == kOpenCornerBracket) return QuotationClass(m.j() - i - 1);
  }
  return '1';
}

// Compares the class bytes of n words starting at `before` with n words starting at `after`.
bool SameTags(const MarkContext& m, int before, int after, int n) {
  for (int i = 0; i < n; ++i) {
    if (m.T(before + i) != m.T(after + i)) return false;
  }
  return true;
}

BYTE CommaClass(const MarkContext& m) {
  const int k = m.k(), W = m.W();
  // A short phrase before the comma (at most 2 words and 2 units) gets '3' when it stands near the
  // sentence start or just after a mark of class '4' or more.
  if (m.nB() <= 2 && m.cB() <= 2 &&
      (k <= 2 || m.T(k - 2) >= '4' || (m.T(k - 2) >= '1' && m.T(k - 3) >= '4'))) {
    return '3';
  }
  // One word on each side with equal class bytes, followed by another comma after the next word,
  // is taken as a parallel list item.
  if (k >= 1 && k <= W - 3 && m.cA() <= 4 && m.T(k - 1) == m.T(k + 1) && !IsWeakParallelTag(m.Tag(k - 1)) &&
      m.AfterNextWord() == kComma) {
    return '3';
  }
  if (k >= 2 && k <= W - 3 && m.Tag(k + 2) == PosTag::Conjunction && m.BeforePreviousWord() == kComma) return '3';
  // Crossed two-word parallel: the two words before the comma repeat as the two after it.
  if (k >= 2 && k <= W - 4 && m.cA() <= 4 && m.T(k - 2) == m.T(k + 1) && m.T(k - 1) == m.T(k + 2) &&
      !IsWeakParallelTag(m.Tag(k + 1)) && m.AfterTwoNextWords() == kComma) {
    return '3';
  }
  if (k >= 3 && k <= W - 4 && m.Tag(k + 3) == PosTag::Conjunction && m.BeforeTwoPreviousWords() == kComma) return '3';
  if (k >= 3 && k <= W - 4 && SameTags(m, k - 3, k + 1, 3)) return '3';
  if (k >= 4 && k <= W - 5 && SameTags(m, k - 4, k + 1, 4)) return '3';
  // Fallback: a phrase longer than 8 units on either side makes the comma '4'.
  return m.cB() > 8 || m.cA() > 8 ? '4' : '3';
}

BYTE EnumerationClass(const MarkContext& m, const CChineseDictionary& dictionary) {
  static const WORD ten = Big5CodeOf(u'十');
  static const WORD day = Big5CodeOf(u'日');
  const int k = m.k(), W = m.W(), j = m.j();
  const bool hasNext = j + 1 <= m.count() - 1;
  auto isWord = [&](WORD a, WORD b) {
    const WORD codes[2] = {a, b};
    return a != 0 && b != 0 && dictionary.IsDictionaryWord(codes, 2);
  };

  // A numeral on both sides with a measure word after, as in a range of counts, is read without a
  // pause.
  if (k >= 1 && k <= W - 3 && m.Tag(k - 1) == PosTag::Numeral && m.Tag(k + 1) == PosTag::Numeral &&
      m.Tag(k + 2) == PosTag::MeasureWord) {
    return '1';
  }
  if (k >= 2) {
    // A numeral before the mark that makes up the whole phrase, follows 有, or follows a colon
    // marks a numbered item, which gets '4'.
    if (m.Tag(k - 1) == PosTag::Numeral &&
        (m.nB() == 1 || m.Tag(k - 2) == PosTag::Have || m.BeforePreviousWord() == kColon)) {
      return '4';
    }
    if (k <= W - 2 && j >= 1 && hasNext) {
      if (m.Tag(k - 1) == PosTag::Numeral && m.Tag(k + 1) == PosTag::TimeWord && m.SizeBefore() == 1 &&
          m.Next() != ten) {
        return '1';
      }
      if (m.Tag(k - 1) == PosTag::TimeWord && m.Tag(k + 1) == PosTag::Numeral && m.SizeAfter() == 1) return '1';
    }
    if (k <= W - 2 && hasNext && m.Tag(k - 1) == PosTag::TimeWord && m.Next() == day) return '1';
  }
  const bool between = j >= 1 && k >= 1 && k <= W - 2 && hasNext;
  if (between) {
    const bool sameClass = TagClass(m.Tag(k - 1)) == TagClass(m.Tag(k + 1));
    // Both neighbours are single characters and form a position pair.
    if (IsPositionPair(m.Previous(), m.Next()) && m.SizeBefore() == 1 && m.SizeAfter() == 1) return '1';
    // 中、小學: the first character of the word after completes the one before.
    if (m.SizeBefore() == 1 && m.SizeAfter() == 2 && isWord(m.Previous(), m.TwoAfter())) return '1';
    if (sameClass && m.SizeBefore() == 2 && m.SizeAfter() == 1 && isWord(m.TwoBefore(), m.Next())) return '1';
    if (sameClass && m.SizeBefore() == 1 && m.SizeAfter() == 1 && isWord(m.Previous(), m.Next())) return '1';
  }
  // Long phrases on both sides (7 units or more each) that are neither parallel nor followed
  // within three words by a conjunction or PosTag{2} are separated more strongly.
  if (k >= 2 && k <= W - 5 && m.cB() >= 7 && m.cA() >= 7) {
    bool shortAhead = false;
    for (int x = k + 2; x <= k + 4; ++x) shortAhead = shortAhead || m.Tag(x) == PosTag::Conjunction || m.Tag(x) == PosTag{2};
    const bool crossed = m.T(k - 2) == m.T(k + 1) && m.T(k - 1) == m.T(k + 2);
    if (!shortAhead && m.T(k - 1) != m.T(k + 1) && !crossed) return '4';
  }
  // T below '1' means the two words after the next one are words, not marks.
  if (m.cB() >= 20 && k <= W - 4 && m.T(k + 2) < '1' && m.T(k + 3) < '1') return '4';
  return '3';
}

}  // namespace

// Buckets tag numbers into classes 0..9. Example: 28 gives 8, 29 gives 7 and 46 gives 9; tag 0
// falls in class 0.
int TagClass(PosTag posTag) {
  const int tag = TagNumber(posTag);
  if (tag <= 0) return 0;
  if (tag <= 4) return 1;
  if (tag <= 11) return 2;
  if (tag == 12) return 3;
  if (tag == 13) return 4;
  if (tag <= 26) return 5;
  if (tag == 27) return 6;
  if (tag == 29) return 7;
  if (tag <= 45) return 8;  // 28 and 30..45
  return 9;
}

// 中 appears in several sets, so 中 paired with any member of any of those sets matches.
bool IsPositionPair(WORD a, WORD b) {
  static const CodeSet sets[] = {CodeSet(u"東西南北中"), CodeSet(u"上中下"), CodeSet(u"前中後"), CodeSet(u"低中高")};
  if (a == 0 || b == 0) return false;
  for (const CodeSet& set : sets) {
    if (set.Contains(a) && set.Contains(b)) return true;
  }
  return false;
}

void ChoosePauseClass(std::span<TextUnit> units, int j, const CChineseDictionary& dictionary) {
  // An out-of-range j leaves every unit unchanged.
  if (j < 0 || j >= static_cast<int>(units.size())) return;
  const MarkContext m(units, j);
  BYTE level = '3';
  switch (units[j].code) {
    case kIdeographicFullStop:
    case kSemicolon:
      level = '5';
      break;
    case kQuestionMark:
      // More than 6 units before a question mark raise its class from '4' to '5'.
      level = m.cB() > 6 ? '5' : '4';
      break;
    case kExclamationMark:
      // An exclamation after an interjection or particle in a short phrase gets '4'. Otherwise at
      // most 2 units before give '3' and longer phrases give '5'.
      if (m.k() >= 1 && m.cB() <= 3 && (m.Tag(m.k() - 1) == PosTag::Interjection || m.Tag(m.k() - 1) == PosTag::Particle)) {
        level = '4';
      } else {
        level = m.cB() <= 2 ? '3' : '5';
      }
      break;
    case kColon:
    case kFullWidthHyphen:
      level = '4';
      break;
    case kFullWidthFullStop:
      // A full stop between two digit strings is read as a separator inside a number and gets '2'.
      level = m.k() >= 1 && m.k() <= m.W() - 2 && m.Tag(m.k() - 1) == PosTag::DigitString &&
                      m.Tag(m.k() + 1) == PosTag::DigitString
                  ? '2'
                  : '4';
      break;
    case kOpenParenthesis: {
      const int k = m.k();
      // '1' at the sentence start, after a mark of class '3' or more, or before a single numeral
      // closed right after; otherwise '2'.
      const bool open = k == 0 || m.T(k - 1) >= '3' ||
                        (k <= m.W() - 3 && m.Tag(k + 1) == PosTag::Numeral && m.cA() <= 2 &&
                         m.AfterNextWord() == kCloseParenthesis);
      level = open ? '1' : '2';
      break;
    }
    case kCloseParenthesis: {
      const int k = m.k();
      // A numeral just before, near the sentence start or after a colon, closes a list label and
      // gets '4'.
      if (k >= 1 && m.Tag(k - 1) == PosTag::Numeral && (k <= 2 || m.BeforePreviousWord() == kColon)) {
        level = '4';
      } else {
        level = k == 0 || m.T(k - 1) >= '3' ? '1' : '2';
      }
      break;
    }
    case kOpenCornerBracket:
      level = OpenQuoteClass(m);
      break;
    case kCloseCornerBracket:
      level = CloseQuoteClass(m);
      break;
    case kComma:
      level = CommaClass(m);
      break;
    case kEnumerationComma:
      level = EnumerationClass(m, dictionary);
      break;
    default:
      break;
  }
  // Every mark handled here, and any other code, gets a class; the default is '3'.
  units[j].breakLevel = level;
}
