// The user's pronunciation dictionary "UserDefWordDic.txt" in the user
// folder: words with one Zhuyin syllable per character, which override the
// analysis wherever the word occurs in a sentence. Read afresh for every
// sentence, so edits by the dictionary editor apply from the next sentence;
// created with one sample entry when it is missing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/text_unit_store.h"
#include "platform/win32/types.h"

inline constexpr char kUserDictionaryName[] = "UserDefWordDic.txt";
// Longest word an entry may list.
constexpr int kUserWordLimit = 10;

// One accepted entry: the word as engine codes, and a syllable index and a
// tone per character.
struct UserEntry {
  std::vector<WORD> codes;
  std::vector<std::uint16_t> syllables;
  std::vector<std::uint8_t> tones;
};

// The syllable index and tone of one Zhuyin syllable ("ㄏㄤˊ"; "˙ㄇㄜ" and
// "ㄇㄜ˙" alike); index 0 when it is none of the engine's syllables.
struct ZhuyinSyllable {
  int index = 0;
  int tone = 1;
};
ZhuyinSyllable ReadZhuyinSyllable(std::u16string_view syllable);

// The entries of a dictionary file's bytes (byte-order mark first), in the
// order they are applied: shorter words first, so that a longer word that
// covers a shorter one decides. Lines that are not acceptable entries are
// skipped; an empty line ends the dictionary.
std::vector<UserEntry> ParseUserDictionary(std::string_view fileBytes);

// Overrides the readings of every occurrence of a listed word in the store.
void ApplyUserEntries(CTextUnitStore& store, const std::vector<UserEntry>& entries);

// Reads <userFolder>\UserDefWordDic.txt (`userFolder` in the ANSI code page)
// and applies it. A missing file is created with its sample entry (and the
// user folder's last level with it) and nothing is applied this time. A
// dictionary that cannot be read (a folder or device of that name, a file
// larger than a text of the suite's longest length, no access) is skipped
// with a diagnostic; the sentence is spoken without it.
void ApplyUserDictionary(CTextUnitStore& store, const std::string& userFolder);
