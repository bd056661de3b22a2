/*
 * Turns a Big5 Zhuyin spelling into a reading value. The scan reads byte pairs, consumes tone
 * marks and ideographic spaces while recording the tone, and drops ASCII spaces. Every remaining
 * pair must be a Zhuyin letter; the letters are mapped to Unicode and the resulting spelling is
 * looked up as a syllable. Any failure returns 0.
 */
#include "engine/synth/zhuyin_reading.h"

#include <string>

#include "engine/text/chinese_codes.h"
#include "engine/text/syllable_table.h"

namespace {

// The Big5 codes of the Zhuyin letters ㄅ..ㄩ are in the order of U+3105..U+3129.
constexpr char16_t kFirstLetterUnicode = u'\u3105';

}  // namespace

WORD ReadingValueOfZhuyin(std::string_view big5) {
  // The tone defaults to 1. The first-tone mark and the ideographic space are consumed without
  // changing it, and when several marks appear the last one wins.
  int tone = 1;
  std::string copied;
  for (std::size_t i = 0; i < big5.size(); ++i) {
    const auto lead = static_cast<BYTE>(big5[i]);
    // Pairs are checked only while a second byte remains; a lone trailing byte is copied as is.
    if (i + 1 < big5.size()) {
      const unsigned pair = ::big5::Pair(lead, static_cast<BYTE>(big5[i + 1]));
      int markTone = 0;
      switch (pair) {
        case kFirstToneMark: case kIdeographicSpace: markTone = -1; break;
        case kSecondToneMark: markTone = 2; break;
        case kThirdToneMark: markTone = 3; break;
        case kFourthToneMark: markTone = 4; break;
        case kNeutralToneMark: markTone = 5; break;
        default: break;
      }
      if (markTone != 0) {
        if (markTone > 0) tone = markTone;
        ++i;
        continue;
      }
    }
    // Other single bytes are kept so that they later fail the letter check instead of being
    // ignored.
    if (lead != ' ') copied.push_back(static_cast<char>(lead));
  }
  if (copied.size() < 2) return 0;
  // Only whole Zhuyin letters can spell a syllable.
  if (copied.size() % 2 != 0) return 0;
  std::u16string spelling;
  for (std::size_t i = 0; i < copied.size(); i += 2) {
    const unsigned code = ::big5::Pair(copied[i], copied[i + 1]);
    // One pair outside the letter range rejects the whole text.
    if (code < kFirstZhuyinLetter || code > kLastZhuyinLetter) return 0;
    spelling.push_back(static_cast<char16_t>(kFirstLetterUnicode + (code - kFirstZhuyinLetter)));
  }
  const int index = SyllableIndexOfSpelling(spelling);
  // Syllable index 0 means no syllable matched, so the result is 0 regardless of tone.
  return index == 0 ? WORD{0} : MakeReading(tone, index);
}
