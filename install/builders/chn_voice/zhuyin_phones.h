// The phone set of the synthetic Mandarin voice: every Zhuyin syllable split
// into an initial, a medial and a rhyme, each named "P<n>" (the engine's
// event id of a phone is its number, below 50, and its voicing class is
// fixed by that number), and the eSpeak NG phoneme text that makes the cmn
// voice say a syllable in a given tone. Used by the voice builder and the
// S2P.dat writer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/synth/chinese_labels.h"

namespace chnvoice {

// Phone numbers: 1..21 the initials in Zhuyin order (ㄅ..ㄙ), 22..24 the
// medials ㄧ ㄨ ㄩ before a rhyme, 25..37 the rhymes ㄚ..ㄦ, 38..40 ㄧ ㄨ ㄩ
// as whole finals, 41 the apical vowel after ㄓㄔㄕㄖ, 42 after ㄗㄘㄙ.
constexpr int kInitialCount = 21;
constexpr int kFirstMedial = 22;
constexpr int kFirstRhyme = 25;
constexpr int kPhoneCount = 42;

enum class PhoneKind { Initial, Medial, Rhyme };

PhoneKind KindOf(int phone);
// Voiced initials (ㄇ ㄋ ㄌ ㄖ) and every final; the other initials are
// unvoiced, as the engine's voicing smoother classes them.
bool IsVoiced(int phone);
// "P<n>".
std::string PhoneName(int phone);
// The number of a name "P1".."P42"; 0 for anything else.
int PhoneNumber(std::string_view name);

// A syllable's phones in order (1 to 3 of them).
struct SyllablePhoneList {
  std::vector<int> phones;
};

// Splits a toneless Zhuyin spelling; false for a spelling this phone set
// cannot write (a letter outside ㄅ..ㄩ, or letters in an impossible order).
bool SplitSyllable(std::u16string_view zhuyin, SyllablePhoneList& out);

// The phoneme text, in eSpeak NG's [[...]] input, of the syllable in tone
// 1..4 (the neutral tone is spoken as tone 1: its pitch is set by rule).
// Empty when the spelling does not split.
std::string EspeakPhonemes(std::u16string_view zhuyin, int tone);

// The toneless pinyin of a spelling, for messages and reports.
std::string Pinyin(std::u16string_view zhuyin);

// The S2P.dat table of the engine's 420 syllables; false (with a message)
// when a spelling does not split.
bool MakeSyllablePhoneTable(SyllablePhoneTable& table);

}  // namespace chnvoice
