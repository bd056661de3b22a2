// Mandarin readings of Unihan (Unihan_Readings.txt of Debian's unicode-data):
// the kMandarin and kHanyuPinlu fields, with each toned pinyin syllable
// turned into ASCII letters and a tone number.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace convlibdata {

// A pinyin syllable in ASCII ("lv" for lü) with its tone, 1..5 (5 neutral).
struct PinyinSyllable {
  std::string letters;
  int tone = 5;
  bool operator==(const PinyinSyllable&) const = default;
};

// Reads one syllable written with tone marks ("nǐ", "lǜ", "m̀"). False when it
// has letters beyond ASCII and ü (such as ê) or is not one syllable of
// letters; then it has no ASCII spelling.
bool ParsePinyinSyllable(std::string_view utf8, PinyinSyllable& out);

struct UnihanReadings {
  // kMandarin per code point: the preferred reading first; where the field
  // has two (mainland, then Taiwan), the Taiwan one comes first here.
  std::map<char32_t, std::vector<PinyinSyllable>> mandarin;
  // kHanyuPinlu per code point, with the counts the field gives.
  std::map<char32_t, std::vector<std::pair<PinyinSyllable, long>>> pinlu;
};

// Parses the text of Unihan_Readings.txt. Lines of other fields are skipped;
// a malformed line of these two fields fails with `error` naming it.
bool ParseUnihanReadings(std::string_view text, UnihanReadings& out, std::string* error);

// Reads the file (a ".bz2" file through bzcat) and parses it.
bool ReadUnihanReadings(const std::filesystem::path& path, UnihanReadings& out, std::string* error);

}  // namespace convlibdata
