#include "engine/synth/zhuyin_reading.h"

#include <string>

#include "engine/text/syllable_table.h"

namespace {

// Big5 codes of the Zhuyin letters ㄅ..ㄩ, in the same order as U+3105..U+3129.
constexpr unsigned kFirstLetter = 0xA374;
constexpr unsigned kLastLetter = 0xA3BA;
constexpr char16_t kFirstLetterUnicode = u'\u3105';

}  // namespace

WORD ReadingValueOfZhuyin(std::string_view big5) {
  int tone = 1;
  std::string copied;
  for (std::size_t i = 0; i < big5.size(); ++i) {
    const auto lead = static_cast<BYTE>(big5[i]);
    if (i + 1 < big5.size()) {
      const unsigned pair = (lead << 8) | static_cast<BYTE>(big5[i + 1]);
      int markTone = 0;
      switch (pair) {
        case 0xA3BC: case 0xA140: markTone = -1; break;
        case 0xA3BD: markTone = 2; break;
        case 0xA3BE: markTone = 3; break;
        case 0xA3BF: markTone = 4; break;
        case 0xA3BB: markTone = 5; break;
        default: break;
      }
      if (markTone != 0) {
        if (markTone > 0) tone = markTone;
        ++i;
        continue;
      }
    }
    if (lead != ' ') copied.push_back(static_cast<char>(lead));
  }
  if (copied.size() < 2) return 0;
  // Only whole Zhuyin letters can spell a syllable.
  if (copied.size() % 2 != 0) return 0;
  std::u16string spelling;
  for (std::size_t i = 0; i < copied.size(); i += 2) {
    const unsigned code = (static_cast<BYTE>(copied[i]) << 8) | static_cast<BYTE>(copied[i + 1]);
    if (code < kFirstLetter || code > kLastLetter) return 0;
    spelling.push_back(static_cast<char16_t>(kFirstLetterUnicode + (code - kFirstLetter)));
  }
  const int index = SyllableIndexOfSpelling(spelling);
  return index == 0 ? WORD{0} : MakeReading(tone, index);
}
