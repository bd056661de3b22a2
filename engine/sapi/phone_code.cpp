/*
 * Translates between syllable indices and syllable codes, and gives each text unit the phone code
 * a caller reports. kSyllableCodes is the forward table, and SyllableIndexOfCode builds the
 * reverse one from it on first use. PhoneCodeOf picks a code by the unit's kind: a syllable
 * combines tone and syllable code, an English letter gets an offset letter, punctuation and pauses
 * get fixed codes, and anything else gets 0.
 */
#include "engine/sapi/phone_code.h"

#include <array>

namespace {

constexpr int kCodedIndices = 418;  // 0..417; 418..431 have no code
constexpr int kFirstCode = 15;
constexpr int kLastCode = 431;

// SyllableCode by syllable index.
constexpr std::array<WORD, kCodedIndices> kSyllableCodes{
    0,   404, 52,  310, 285, 415, 62,  320, 15,  395, 44,  301, 386, 36,  293, 106, 158, 125, 70,  328,  // 0-19
    222, 177, 20,  248, 203, 97,  246, 194, 34,  262, 219, 103, 93,  400, 49,  306, 282, 391, 41,  298,  // 20-39
    111, 163, 130, 75,  333, 227, 182, 16,  396, 45,  302, 387, 37,  294, 107, 159, 126, 71,  329, 223,  // 40-59
    178, 21,  249, 204, 423, 401, 307, 392, 424, 112, 131, 76,  228, 183, 25,  253, 209, 100, 19,  399,  // 60-79
    48,  305, 281, 390, 40,  297, 110, 162, 129, 74,  332, 226, 181, 24,  252, 207, 247, 406, 54,  311,  // 80-99
    287, 417, 64,  322, 116, 168, 135, 87,  342, 240, 196, 263, 220, 104, 17,  397, 46,  303, 279, 388,  // 100-119
    38,  295, 108, 160, 127, 72,  330, 224, 179, 22,  250, 205, 98,  95,  402, 50,  308, 283, 393, 42,   // 120-139
    299, 113, 165, 132, 229, 26,  254, 210, 101, 18,  398, 47,  304, 280, 389, 39,  296, 109, 161, 128,  // 140-159
    73,  331, 225, 180, 23,  251, 206, 99,  403, 51,  309, 284, 394, 43,  300, 114, 166, 133, 78,  335,  // 160-179
    230, 184, 27,  255, 211, 102, 376, 144, 265, 357, 79,  336, 231, 185, 28,  256, 212, 356, 407, 55,   // 180-199
    312, 288, 418, 65,  323, 117, 169, 136, 88,  343, 241, 197, 35,  264, 221, 105, 382, 154, 275, 367,  // 200-219
    245, 202, 371, 145, 266, 358, 186, 375, 149, 270, 362, 83,  339, 235, 190, 31,  259, 215, 425, 374,  // 220-239
    148, 269, 361, 82,  338, 234, 189, 30,  258, 214, 381, 153, 274, 366, 85,  238, 193, 218, 372, 146,  // 240-259
    267, 359, 81,  337, 232, 187, 29,  257, 213, 377, 150, 271, 363, 236, 191, 32,  260, 216, 373, 147,  // 260-279
    268, 360, 233, 188, 378, 151, 272, 364, 84,  340, 237, 192, 33,  261, 217, 348, 408, 426, 313, 118,  // 280-299
    170, 137, 355, 414, 61,  319, 292, 422, 69,  327, 124, 176, 143, 92,  347, 244, 201, 349, 409, 56,   // 300-319
    314, 119, 171, 138, 352, 412, 59,  317, 290, 420, 67,  325, 122, 174, 141, 90,  345, 350, 410, 57,   // 320-339
    315, 289, 419, 66,  324, 120, 172, 139, 89,  344, 242, 198, 353, 413, 60,  318, 291, 421, 68,  326,  // 340-359
    123, 175, 142, 91,  346, 200, 351, 411, 58,  316, 121, 173, 140, 354, 405, 53,  286, 416, 63,  321,  // 360-379
    115, 167, 134, 86,  341, 239, 195, 384, 156, 277, 369, 243, 199, 383, 155, 276, 368, 427, 385, 157,  // 380-399
    278, 370, 428, 380, 152, 273, 365, 96,  379, 429, 94,  208, 430, 431, 80,  77,  334, 164,            // 400-417
};

constexpr int kLetterBase = 9936;
constexpr WORD kPunctuationPhone = 4;
constexpr WORD kPausePhone = 7;

}  // namespace

int SyllableCodeOfIndex(int syllableIndex) {
  // Indices outside 0..417 give code 0, the same as index 0.
  if (syllableIndex < 0 || syllableIndex >= kCodedIndices) return 0;
  return kSyllableCodes[syllableIndex];
}

int SyllableIndexOfCode(int code) {
  if (code < kFirstCode || code > kLastCode) return 0;
  // The reverse table is built once, on the first call, as a function-local static; codes that no
  // index 1..417 maps to stay 0.
  static const std::array<WORD, kLastCode + 1> byCode = [] {
    std::array<WORD, kLastCode + 1> table{};
    // A code met twice would keep the later index.
    for (int i = 1; i < kCodedIndices; ++i) table[kSyllableCodes[i]] = static_cast<WORD>(i);
    return table;
  }();
  return byCode[code];
}

WORD PhoneCodeOf(const TextUnit& unit) {
  switch (KindOfUnit(unit)) {
    case UnitKind::Syllable:
      // Worked: tone 3 with syllable code c gives 3000 + c, and an index that has no code gives
      // just tone × 1000.
      return static_cast<WORD>(unit.tone * 1000 + SyllableCodeOfIndex(unit.syllableIndex));
    case UnitKind::EnglishLetter: {
      // Only the low byte counts, and lower case folds to upper before the offset, so 'b' and 'B'
      // both give 66 + 9936 = 10002.
      int letter = unit.code & 0xFF;
      if (letter >= 'a' && letter <= 'z') letter -= 'a' - 'A';
      return static_cast<WORD>(letter + kLetterBase);
    }
    case UnitKind::Punctuation:
      return kPunctuationPhone;
    case UnitKind::Pause:
      return kPausePhone;
    default:
      return 0;
  }
}

WORD PhoneCodeOfUnit(const CTextUnitStore& store, int index) {
  const TextUnit* unit = store.At(index);
  // An index at which the store has no unit gives 0, just as an unknown kind does.
  return unit ? PhoneCodeOf(*unit) : 0;
}
