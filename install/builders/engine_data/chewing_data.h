// A reader of libchewing's binary phrase data (index_tree.dat and
// dictionary.dat, as Debian's libchewing3-data installs them), written from
// the layout of the files: the phrases with their Zhuyin and frequencies.
//
// index_tree.dat is an array of 8-byte nodes: a 16-bit key, then two 24-bit
// numbers, all little-endian. Node 0 is the root. A node with a key other
// than 0 is one syllable of a phrase's reading and its numbers are the range
// [begin, end) of its children; a node with key 0 ends a phrase whose
// syllables are the keys on the way down, and its numbers are the offset of
// the phrase's zero-terminated UTF-8 text in dictionary.dat and its
// frequency. A syllable key packs initial (bits 9..13), medial (7..8), final
// (3..6) and tone (0..2: 0 first tone, 1 neutral, 2..4 second to fourth).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/types.h"

struct ChewingPhrase {
  std::u16string text;
  std::vector<std::uint16_t> syllables;  // chewing's syllable keys, one per character
  std::uint32_t frequency = 0;
};

// Decodes the two files' bytes. False with `error` set for a malformed tree
// (sizes, child ranges that do not lead forward, texts outside the text file).
bool DecodeChewingData(const std::string& tree, const std::string& texts, std::vector<ChewingPhrase>& phrases,
                       std::string* error);
bool ReadChewingData(const std::filesystem::path& folder, std::vector<ChewingPhrase>& phrases, std::string* error);

// The Zhuyin spelling and tone (1..5, 5 neutral) of a chewing syllable key;
// false for a key that is not one syllable.
bool ChewingSyllableZhuyin(std::uint16_t key, std::u16string& spelling, int& tone);
// The engine's reading value of a chewing syllable key; 0 when the syllable
// is none of the engine's 420.
WORD ReadingOfChewingSyllable(std::uint16_t key);
