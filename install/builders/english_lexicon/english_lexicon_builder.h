// Builds the engine's English lexicon and alphabet from Festival's CMU
// dictionary: Festival's phones become the engine's phone codes, each vowel
// taking its syllable's stress. Used by the build_english_lexicon program
// and its tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/text/lexicon_writer.h"
#include "install/builders/english_lexicon/festival_lexicon.h"

struct EnglishLexiconSources {
  std::filesystem::path dictionary;  // the compiled lexicon (cmudict-0.4.out)
  std::filesystem::path addenda;     // the lexicon script with lex.add.entry calls; may be empty
  std::filesystem::path overrides;   // our own entries, same syntax as the addenda; may be empty
};

struct EnglishLexiconFigures {
  std::size_t entriesRead = 0;      // entries of all sources
  std::size_t otherShapes = 0;      // lists that were no syllabified entry
  std::size_t otherCharacters = 0;  // words with characters the engine never looks up
  std::size_t unknownPhones = 0;    // entries with a phone that has no engine code
  std::size_t tooLong = 0;          // word or pronunciation beyond a text unit's 49 characters
  std::size_t lexiconWords = 0;
  std::size_t alphabetWords = 0;
  std::size_t lexiconBytes = 0;
  std::size_t alphabetBytes = 0;
};

// The engine's name of a Festival phone with its syllable's stress ("hh" ->
// "h", "ae" with stress 1 -> "AE1"); empty for a phone it does not have.
std::string EnginePhoneName(const std::string& festivalPhone, int stress);

// Chooses one pronunciation per word. A word written in lower case beats one
// written with capitals (the engine lower-cases before it looks up); then
// overrides beat addenda, addenda beat the dictionary, and an earlier entry
// beats a later one. The alphabet takes each letter's noun entry (its name)
// before any other.
bool SelectEnglishEntries(const std::vector<FestivalEntry>& dictionary, const std::vector<FestivalEntry>& addenda,
                          const std::vector<FestivalEntry>& overrides, std::vector<EnglishEntry>& lexicon,
                          std::vector<EnglishEntry>& alphabet, EnglishLexiconFigures& figures, std::string* error);

// Reads the sources and writes mEnglishLexicon.dat and mEnglishAlphabet.dat
// into `folder`, checking that both load.
bool BuildEnglishLexiconFiles(const EnglishLexiconSources& sources, const std::filesystem::path& folder,
                              EnglishLexiconFigures& figures, std::string* error);
