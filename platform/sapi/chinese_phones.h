// Chinese phone strings of <pron sym="..."> for the suite's Mandarin voices:
// blank-separated tone-numbered pinyin ("yin 2 hang 2" or "yin2 hang2") and
// separator symbols, turned into the engine's phone ids:
//   1 "-" syllable boundary, 2 "!" exclamation, 3 "&" word boundary,
//   4 "," comma, 5 "." period, 6 "?" question, 7 "_" silence,
//   10..14 tone 1..5 of the syllable before, 15..422 a syllable by its code.
#pragma once

#include <string_view>
#include <vector>

#include "platform/sapi/sapi_types.h"

namespace kv::sapi {

// The suite's syllable code (15..422) of a toneless pinyin spelling (lower
// or upper case; "v" or "ü" for ü), or 0 when it is not a syllable.
int syllableCodeOfPinyin(std::u16string_view pinyin);

// The pinyin spelling of a syllable code 15..422, or "" for any other.
std::u16string_view pinyinOfSyllableCode(int code);

// Converts a phone string; false (and ids untouched) when any token is not a
// syllable, a tone digit or a separator. The ids are zero-terminated.
bool chinesePhonesToIds(std::u16string_view sym, std::vector<SPPHONEID>& ids);

}  // namespace kv::sapi
