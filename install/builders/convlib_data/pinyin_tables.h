// The pinyin data table ("KV-HPINDATA 2.1") and the romanization table
// ("KV -HPINTPIN 1.0") that the installation writes, so that KVHPinData and
// KVHPinTPin work on a fresh machine. Both come from the library's built-in
// Zhuyin-pinyin pairs and the romanization rules of romanization_rules.h.
//
// The 2.1 table holds each of the 415 syllables in tones 1 to 5 (2,075
// records), every field toned:
//   0-2  Hanyu pinyin with ü after l and n written v, yu and u ("lv3",
//        "lyu3", "lu3"; the other syllables alike in all three);
//   3-6  Tongyong pinyin, MPS II, Wade-Giles, Yale ("jhih1");
//   7    Zhuyin with its tone mark ("ㄓ", "ㄓˊ", ... "ㄓ˙");
//   8    the Hanyu fake-tone form, ü kept ("lǚ");
//   9    the Tongyong spelling with its vowel marked the same way ("lyǔ");
//   10   the Hanyu fake-tone form with ü as a marked u ("lǔ");
//   11   the tone digit (it only orders records).
// Records are stored in Hanyu order (order row 0), as a fresh engine
// searches.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "install/builders/convlib_data/romanization_rules.h"

namespace convlibdata {

using PinyinDataRecord = std::array<std::u16string, 12>;

// The records, or empty with `error` set when a syllable has no spelling.
std::vector<PinyinDataRecord> MakePinyinDataRecords(std::string* error);

// Each writes through the library's table class (temporary file, then
// rename); false with `error` set.
bool WritePinyinDataTable(const std::vector<PinyinDataRecord>& records, const std::filesystem::path& path,
                          std::string* error);
bool WriteRomanizationTable(const std::vector<Romanization>& rows, const std::filesystem::path& path,
                            std::string* error);

// The built-in pairs in the rules' form.
std::vector<ZhuyinPinyinPair> LibraryPairs();

}  // namespace convlibdata
