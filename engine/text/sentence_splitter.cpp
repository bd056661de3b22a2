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

}  // namespace

bool CTextUnitStore::AddText(const char16_t* text, std::int32_t* position, std::int32_t length,
                             std::int32_t fragmentOffset, const UnitAttributes& attributes, bool* sentenceEnd,
                             bool* advance) {
  if (!text || !position || !sentenceEnd || !advance) return false;
  if (length <= 0 || *position < 0 || *position >= length) return false;

  const int base = Count();
  std::vector<std::int32_t> textIndexOf;  // text index of every unit appended here
  int lastComma = 0;                      // unit index; 0: none
  int lastHanzi = -1;                     // unit index; -1: none
  int lastBreak = 0;                      // unit index; 0: none
  int lastSwitch = 0;                     // unit index; 0: none
  int previousLanguage = kNone;
  bool ended = false;
  std::int32_t resume = length;  // where the next call starts

  for (std::int32_t j = *position; j < length; ++j) {
    const int i = static_cast<int>(textIndexOf.size());
    const char16_t ch = big5::ReplaceVariant(text[j]);
    const big5::Big5Char c = big5::ConvertCharacter(ch);
    std::uint8_t b0 = c.b0;
    const std::uint8_t b1 = c.bytes == 2 ? c.b1 : 0;
    const bool single = c.bytes == 1;
    bool splitAtComma = false;

    if ((b0 >= 0xA4 && b1 >= 0x40) || (single && IsAsciiDigit(b0))) {
      lastHanzi = i;
    } else if (!(single && (IsAsciiDigit(b0) || IsAsciiLetter(b0)))) {
      lastBreak = i;
      const auto pair = static_cast<WORD>((b0 << 8) | b1);
      if (!single && (pair == kComma || pair == kEnumerationComma)) {
        if (i - lastComma > kCommaRunLimit || Count() >= kCommaStoreLimit) {
          if (lastComma > 0) {
            splitAtComma = true;
          } else {
            ended = true;
          }
        } else if (i == 0) {
          ended = true;
        } else {
          lastComma = i;
        }
      }
      if (single && (b0 == '\r' || b0 == '\n')) b0 = ' ';
    }

    int language = kNone;
    if (single) {
      if (b0 < 0x20 && b0 != '\t') {
        // No unit: control characters and what no code page holds.
        if (ended) {
          resume = j + 1;
          break;
        }
        continue;
      }
      if (b0 == '\t' || b0 >= 0x7F) b0 = ' ';
      if (big5::IsAsciiSentenceFinal(b0)) ended = true;
      if (IsAsciiLetter(b0)) language = kEnglish;
    }

    TextUnit unit = MakeTextUnit(attributes, fragmentOffset + j);
    unit.doubleByte = single ? 0 : 1;
    unit.code = single ? b0 : static_cast<std::uint16_t>((b0 << 8) | b1);
    if (const int syllable = big5::ZhuyinLetterSyllable(ch)) {
      unit.doubleByte = 1;
      unit.code = kPlaceholderCode;
      unit.tone = 1;
      SetWordTag(unit, PosTag::Conjunction);
      unit.wordLength = 1;
      unit.positionInWord = 1;
      unit.syllableIndex = static_cast<std::uint16_t>(syllable);
    }
    if (!single) {
      const auto code = static_cast<std::uint16_t>((b0 << 8) | b1);
      if (big5::IsSentenceFinal(code)) ended = true;
      language = (big5::IsValid(code) && !big5::IsSymbol(code)) ? kChinese : kNone;
    }

    if (language != kNone && previousLanguage != kNone && language != previousLanguage && i > 0) lastSwitch = i - 1;
    previousLanguage = language;

    if (!Append(unit)) return false;
    textIndexOf.push_back(j);
    const int appended = i + 1;
    if (ended && lastComma > 0 && appended - lastComma > kCommaRunLimit) splitAtComma = true;

    int keep = -1;  // the last unit of this call to keep, when cutting
    if (splitAtComma) {
      keep = lastComma;
      ended = true;
    } else if (!ended && Count() >= kSentenceUnitLimit) {
      if (lastBreak == 0 && lastSwitch == 0) {
        keep = lastHanzi;  // none: the sentence ends here, nothing cut
      } else if (lastBreak != 0) {
        keep = lastBreak;
      } else {
        keep = lastSwitch;
      }
      ended = true;
    }
    if (keep >= 0) {
      keep = std::min(keep, appended - 1);
      Truncate(base + keep + 1);
      resume = textIndexOf[static_cast<std::size_t>(keep)] + 1;
      break;
    }
    if (ended) {
      resume = j + 1;
      break;
    }
  }

  *position = resume >= length ? 0 : resume;
  *sentenceEnd = ended;
  *advance = true;
  return true;
}
