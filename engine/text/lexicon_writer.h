// Writer of the English dictionary files mEnglishLexicon.dat and
// mEnglishAlphabet.dat (format in english_lexicon.h). The installation's
// lexicon builder and the tests make their files with it. Files are written
// to a temporary file and renamed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// One word and its phone codes (0..79).
struct EnglishEntry {
  std::string word;
  std::vector<std::uint8_t> phones;
};

// The phone codes of blank-separated phone names ("h EH1 l OW0"); false
// (`codes` unspecified) when a name is no phone.
bool ParseEnglishPhones(std::string_view names, std::vector<std::uint8_t>& codes);

// The bytes of a dictionary file holding `entries` (in any order; written
// sorted by word). Refuses (false, `error` set) what the reader refuses: no
// entries, an empty word, a word of more than 127 bytes or with a byte of
// 0x80 or above or below 0x20, a word without phones, a phone code above 79
// and a word given twice.
bool BuildEnglishDictionary(std::vector<EnglishEntry> entries, std::string& image, std::string* error);
bool WriteEnglishDictionaryFile(const std::filesystem::path& file, std::vector<EnglishEntry> entries,
                                std::string* error);
