// AnalyzeChinese: cuts the sentence into pieces of Chinese, runs the search,
// the numeral and repetition regrouping and the reading rules over each, and
// then the sentence-wide steps (pause classes, user dictionary, spoken tones).
#include "engine/text/chinese_analysis.h"

#include <algorithm>
#include <memory>

#include "engine/text/chinese_codes.h"
#include "engine/text/pause_classes.h"
#include "engine/text/reading_rules.h"
#include "engine/text/syllable_table.h"
#include "engine/text/user_dictionary.h"

namespace {

// Full-width digits and letters, Greek, Zhuyin, every Big5 character and the
// placeholder of pronounced syllables.
constexpr WORD kFirstChineseCode = kFullWidthDigitZero;
constexpr WORD kLastChineseCode = 0xF9DC;  // the last Big5 character
constexpr BYTE kFirstClass = '1';
// ㄉㄜ, the neutral 的.
constexpr WORD kDeSyllable = 43;

// Everything one call needs besides the units: kept off the stack and apart
// from other calls.
struct PieceScratch {
  std::array<CandidateRecord, kPieceUnits> records{};
  PathTables tables;
};

void MarkNonChinese(TextUnit& unit) {
  unit.tone = kNonChineseTone;
  unit.syllableIndex = 1;
  unit.breakLevel = kFirstClass;
  unit.wordLength = 1;
  unit.positionInWord = 1;
}

// Units first..last (one piece).
class PieceAnalysis {
 public:
  PieceAnalysis(std::vector<TextUnit>& units, int first, int last, const CChineseDictionary& dictionary,
                PieceScratch& scratch)
      : units_(units), first_(first), last_(last), dictionary_(dictionary), scratch_(scratch) {}

  void Run(CTextUnitStore& store) {
    LookUpCandidates();
    Segment();
    MergeNumeralRuns();
    if (last_ > first_) JoinRepeatedSyllables(units_.data(), first_, last_);
    ApplyCharacterRules(store, first_, last_);
    ApplyWordRules(store, first_, last_);
    ApplyToneRules(store, first_, last_);
    ApplyDeRule();
  }

 private:
  const CandidateRecord& RecordAt(int unit) const { return scratch_.records[unit - first_]; }

  void LookUpCandidates() {
    for (int p = first_; p <= last_; ++p) {
      const int longest = std::min(last_ - p + 1, kMaxWordLength);
      WORD codes[kMaxWordLength] = {};
      for (int i = 0; i < longest; ++i) codes[i] = units_[p + i].code;
      dictionary_.LookupWords(codes, longest - 1, scratch_.records[p - first_]);
    }
  }

  // A preset word (a pronounced word, text given with a part of speech) that
  // the dictionary cannot offer as a candidate is kept whole: the piece is
  // cut around it and it is segmented by itself. Its length is cut to the
  // piece, which it cannot leave.
  int ForcedLengthAt(int p) const {
    const TextUnit& unit = units_[p];
    if (unit.wordLength < 2 || unit.positionInWord != 1) return 0;
    const int m = unit.wordLength;
    if (m <= kMaxWordLength && RecordAt(p).byLength[m - 1].optionCount > 0) return 0;
    return std::min(m, last_ - p + 1);
  }

  void SegmentPart(int start, int length) {
    if (length <= 0) return;
    SegmentAndTag(units_.data() + start, &scratch_.records[start - first_], length, dictionary_, scratch_.tables);
  }

  void Segment() {
    int gapStart = first_;
    for (int p = first_; p <= last_;) {
      const int forced = ForcedLengthAt(p);
      if (forced == 0) {
        ++p;
        continue;
      }
      SegmentPart(gapStart, p - gapStart);
      const BYTE presetLevel = units_[p].breakLevel;
      SegmentPart(p, forced);
      MarkWord(units_.data(), p, forced);
      for (int i = p; i < p + forced; ++i) units_[i].breakLevel = presetLevel;
      p += forced;
      gapStart = p;
    }
    SegmentPart(gapStart, last_ - gapStart + 1);
  }

  int WordLengthAt(int unit) const {
    return std::clamp<int>(units_[unit].wordLength, 1, last_ - unit + 1);
  }

  void MergeNumeralRuns() {
    int runStart = -1, runLength = 0;
    for (int w = first_; w <= last_;) {
      const int length = WordLengthAt(w);
      if (IsNumeralCharacter(units_[w].code)) {
        if (runStart < 0) runStart = w;
        runLength += length;
      } else if (runStart >= 0) {
        if (WordTag(units_[w]) == PosTag::MeasureWord) {
          MergeNumerals(units_.data(), runStart, runLength, length);
        } else if (runLength >= 2) {
          MergeNumerals(units_.data(), runStart, runLength, 0);
        }
        runStart = -1;
        runLength = 0;
      }
      w += length;
    }
    if (runStart >= 0 && runLength >= 2) MergeNumerals(units_.data(), runStart, runLength, 0);
  }

  // A two-character word split off before 的 is put together again, and 的
  // is read ㄉㄜ˙ as a word of its own.
  void ApplyDeRule() {
    static const WORD de = Big5CodeOf(u'的');
    for (int e = first_ + 2; e <= last_; ++e) {
      if (units_[e].code != de) continue;
      const WordCandidates& pair = RecordAt(e - 2).byLength[1];
      if (pair.optionCount == 0 || units_[e - 2].wordLength != 1) continue;
      for (int i = 0; i < 2; ++i) {
        TextUnit& unit = units_[e - 2 + i];
        unit.tone = static_cast<std::uint8_t>(ReadingTone(pair.readings[i]));
        unit.syllableIndex = static_cast<std::uint16_t>(ReadingSyllable(pair.readings[i]));
        SetWordTag(unit, pair.tags[0]);
      }
      MarkWord(units_.data(), e - 2, 2);
      units_[e].tone = 5;
      units_[e].syllableIndex = kDeSyllable;
      MarkWord(units_.data(), e, 1);
    }
  }

  std::vector<TextUnit>& units_;
  const int first_;
  const int last_;
  const CChineseDictionary& dictionary_;
  PieceScratch& scratch_;
};

}  // namespace

bool IsChineseUnit(const TextUnit& unit) { return unit.code >= kFirstChineseCode && unit.code <= kLastChineseCode; }

bool IsNumeralCharacter(WORD code) {
  static const CodeSet numerals(u"一二三四五六七八九十零兩廿卅百千萬億兆點壹貳參肆伍陸柒捌玖拾佰仟");
  return numerals.Contains(code);
}

void MarkWord(TextUnit* units, int first, int length) {
  for (int i = 0; i < length; ++i) {
    units[first + i].wordLength = static_cast<std::uint8_t>(length);
    units[first + i].positionInWord = static_cast<std::uint8_t>(i + 1);
  }
}

bool AnalyzeChinese(CTextUnitStore& store, const std::string& userFolder) {
  return AnalyzeChinese(store, userFolder, CChineseDictionary::Instance());
}

bool AnalyzeChinese(CTextUnitStore& store, const std::string& userFolder, const CChineseDictionary& dictionary) {
  std::vector<TextUnit>& units = store.Units();
  const int count = static_cast<int>(units.size());
  if (count == 0) return true;

  auto scratch = std::make_unique<PieceScratch>();
  int start = 0;
  for (int i = 0; i < count; ++i) {
    const bool chinese = IsChineseUnit(units[i]);
    if (chinese && i != count - 1 && i - start < kPieceUnits - 1) continue;
    int last = i;
    if (!chinese) {
      MarkNonChinese(units[i]);
      last = i - 1;
    }
    if (last >= start) PieceAnalysis(units, start, last, dictionary, *scratch).Run(store);
    start = i + 1;
  }

  // Marks see the classes of the marks before them.
  for (int j = 0; j < count; ++j) {
    if (units[j].tone == kNonChineseTone) ChoosePauseClass(units, j, dictionary);
  }
  if (!userFolder.empty()) ApplyUserDictionary(store, userFolder);
  for (int k = 0; k < count; ++k) SetSpokenTones(units, k);
  return true;
}
