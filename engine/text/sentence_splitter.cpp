// The plain text input: one unit per character, and the decision where the
// sentence ends (a final mark, a comma after a long enough run, or a cut
// when the sentence grows past kSentenceUnitLimit units).
//
// Every cut point is a unit index of this call, and the text resumes after
// the character of the last unit kept. Text indices and unit indices differ
// whenever characters are skipped (control characters, characters neither
// code page holds) or the call starts inside its fragment, so mixing the
// two would cut in the wrong place and read text twice.
#include <algorithm>
#include <vector>

#include "engine/text/big5.h"
#include "engine/text/chinese_codes.h"
#include "engine/text/text_unit_store.h"

namespace {

bool IsAsciiDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }
bool IsAsciiLetter(std::uint8_t b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }

constexpr int kCommaRunLimit = 6;     // units after a comma that make it a place to split
constexpr int kCommaStoreLimit = 5;   // a comma in a store this full ends the sentence

enum Language { kNone = 0, kChinese = 1, kEnglish = 2 };

// What the sentence's cut needs to know about the units added so far (unit
// indices of this call; 0 or -1 for none, as noted).
struct CutState {
  int lastComma = 0;    // 0: none
  int lastHanzi = -1;   // -1: none
  int lastBreak = 0;    // 0: none
  int lastSwitch = 0;   // 0: none (the unit before a change of language)
  int previousLanguage = kNone;
  bool ended = false;
};

// One character of the text in the engine's code (after the variant row).
struct Character {
  char16_t ch = 0;
  std::uint8_t b0 = 0;
  std::uint8_t b1 = 0;
  bool single = true;
};

Character ConvertForUnit(char16_t utf16) {
  Character c;
  c.ch = big5::ReplaceVariant(utf16);
  const big5::Big5Char converted = big5::ConvertCharacter(c.ch);
  c.b0 = converted.b0;
  c.b1 = converted.bytes == 2 ? converted.b1 : 0;
  c.single = converted.bytes == 1;
  return c;
}

// Notes what character `i` says about where the sentence may be cut, and
// makes a line break a blank. Answers whether a comma asks for a cut at the
// last comma; a comma that cannot be cut at ends the sentence instead.
bool NoteBreaks(Character& c, int i, int storeCount, CutState& cut) {
  bool splitAtComma = false;
  if ((c.b0 >= 0xA4 && c.b1 >= 0x40) || (c.single && IsAsciiDigit(c.b0))) {
    cut.lastHanzi = i;
  } else if (!(c.single && (IsAsciiDigit(c.b0) || IsAsciiLetter(c.b0)))) {
    cut.lastBreak = i;
    const WORD pair = big5::Pair(c.b0, c.b1);
    if (!c.single && (pair == kComma || pair == kEnumerationComma)) {
      if (i - cut.lastComma > kCommaRunLimit || storeCount >= kCommaStoreLimit) {
        if (cut.lastComma > 0) {
          splitAtComma = true;
        } else {
          cut.ended = true;
        }
      } else if (i == 0) {
        cut.ended = true;
      } else {
        cut.lastComma = i;
      }
    }
    if (c.single && (c.b0 == '\r' || c.b0 == '\n')) c.b0 = ' ';
  }
  return splitAtComma;
}

// The unit of a character (a Zhuyin letter is a syllable of its own), and
// its language; notes a sentence-final mark and a change of language.
TextUnit CharacterUnit(const Character& c, const UnitAttributes& attributes, std::int32_t textPosition, int i,
                       CutState& cut) {
  int language = kNone;
  if (c.single) {
    if (big5::IsAsciiSentenceFinal(c.b0)) cut.ended = true;
    if (IsAsciiLetter(c.b0)) language = kEnglish;
  }
  TextUnit unit = MakeTextUnit(attributes, textPosition);
  unit.doubleByte = c.single ? 0 : 1;
  unit.code = c.single ? c.b0 : big5::Pair(c.b0, c.b1);
  if (const int syllable = big5::ZhuyinLetterSyllable(c.ch)) {
    unit.doubleByte = 1;
    unit.code = kPlaceholderCode;
    unit.tone = 1;
    SetWordTag(unit, PosTag::Conjunction);
    unit.wordLength = 1;
    unit.positionInWord = 1;
    unit.syllableIndex = static_cast<std::uint16_t>(syllable);
  }
  if (!c.single) {
    const std::uint16_t code = big5::Pair(c.b0, c.b1);
    if (big5::IsSentenceFinal(code)) cut.ended = true;
    language = (big5::IsValid(code) && !big5::IsSymbol(code)) ? kChinese : kNone;
  }
  if (language != kNone && cut.previousLanguage != kNone && language != cut.previousLanguage && i > 0)
    cut.lastSwitch = i - 1;
  cut.previousLanguage = language;
  return unit;
}

// After `appended` units of this call: the last unit to keep when the
// sentence is cut here (a comma's cut, or the best place before the store
// grows past its limit), -1 when it is not.
int CutPoint(bool splitAtComma, int appended, int storeCount, CutState& cut) {
  if (cut.ended && cut.lastComma > 0 && appended - cut.lastComma > kCommaRunLimit) splitAtComma = true;
  int keep = -1;
  if (splitAtComma) {
    keep = cut.lastComma;
    cut.ended = true;
  } else if (!cut.ended && storeCount >= kSentenceUnitLimit) {
    if (cut.lastBreak == 0 && cut.lastSwitch == 0) {
      keep = cut.lastHanzi;  // none: the sentence ends here, nothing cut
    } else if (cut.lastBreak != 0) {
      keep = cut.lastBreak;
    } else {
      keep = cut.lastSwitch;
    }
    cut.ended = true;
  }
  return keep >= 0 ? std::min(keep, appended - 1) : -1;
}

}  // namespace

bool CTextUnitStore::AddText(const char16_t* text, std::int32_t* position, std::int32_t length,
                             std::int32_t fragmentOffset, const UnitAttributes& attributes, bool* sentenceEnd,
                             bool* advance) {
  if (!text || !position || !sentenceEnd || !advance) return false;
  if (length <= 0 || *position < 0 || *position >= length) return false;

  const int base = Count();
  std::vector<std::int32_t> textIndexOf;  // text index of every unit appended here
  CutState cut;
  std::int32_t resume = length;  // where the next call starts

  for (std::int32_t j = *position; j < length; ++j) {
    const int i = static_cast<int>(textIndexOf.size());
    Character c = ConvertForUnit(text[j]);
    const bool splitAtComma = NoteBreaks(c, i, Count(), cut);

    if (c.single && c.b0 < 0x20 && c.b0 != '\t') {
      // No unit: control characters and what no code page holds.
      if (cut.ended) {
        resume = j + 1;
        break;
      }
      continue;
    }
    if (c.single && (c.b0 == '\t' || c.b0 >= 0x7F)) c.b0 = ' ';

    if (!Append(CharacterUnit(c, attributes, fragmentOffset + j, i, cut))) return false;
    textIndexOf.push_back(j);

    const int keep = CutPoint(splitAtComma, i + 1, Count(), cut);
    if (keep >= 0) {
      Truncate(base + keep + 1);
      resume = textIndexOf[static_cast<std::size_t>(keep)] + 1;
      break;
    }
    if (cut.ended) {
      resume = j + 1;
      break;
    }
  }

  *position = resume >= length ? 0 : resume;
  *sentenceEnd = cut.ended;
  *advance = true;
  return true;
}
