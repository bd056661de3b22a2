// The word-to-Zhuyin table B2P.TBL ("KV-W2PHON 1.0") of the conversion
// library, built from libchewing's phrase data and Unihan's Mandarin
// readings: one record for every character of Big5 (code page 950) that
// libchewing reads, keyed by its UTF-16 code in decimal, with its readings as
// syllable numbers and tones.
//
// Readings of a character: Unihan's main reading (kMandarin; where it gives
// a mainland and a Taiwan reading, the Taiwan one) first, then libchewing's
// readings of the character on its own by falling frequency (for a character
// that libchewing knows only inside phrases, its readings there by the
// phrases' summed frequency). Readings outside the 415 syllables are left
// out, and so is a character left without any.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "install/builders/convlib_data/unihan_readings.h"
#include "install/builders/engine_data/chewing_data.h"

namespace convlibdata {

struct CharacterReadings {
  char16_t character;
  std::u16string readings;  // "115-3,115-2"
};

// The records in key order (code-unit order of the decimal key).
std::vector<CharacterReadings> MakeWordToZhuyinRecords(const std::vector<ChewingPhrase>& phrases,
                                                       const UnihanReadings& unihan);

// Writes the records as a "KV-W2PHON 1.0" table file (temporary file, then
// rename). False with `error` set.
bool WriteWordToZhuyinTable(const std::vector<CharacterReadings>& records, const std::filesystem::path& path,
                            std::string* error);

}  // namespace convlibdata
