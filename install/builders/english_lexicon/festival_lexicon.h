// Entries of a Festival lexicon in its text form, as Debian's festlex-cmu
// ships it: the compiled dictionary (cmudict-0.4.out, one entry a line) and
// the addenda of its lexicon script (lex.add.entry calls in cmulex.scm).
// An entry is ("word" pos (((phone...) stress) ...)).
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct FestivalSyllable {
  std::vector<std::string> phones;
  int stress = 0;
};

struct FestivalEntry {
  std::string word;
  std::string pos;  // the part of speech as written ("nil", "n", "()", ...)
  std::vector<FestivalSyllable> syllables;
};

struct FestivalReadFigures {
  std::size_t entries = 0;
  std::size_t otherShapes = 0;  // lists that are no syllabified entry (punctuation entries)
};

// Every top-level entry of a compiled lexicon (other top-level items, such
// as its "MNCL" tag, are passed over). False, `error` set, when the text's
// brackets or strings do not close.
bool ReadFestivalLexicon(std::string_view text, std::vector<FestivalEntry>& out, FestivalReadFigures* figures,
                         std::string* error);
// The entries of every (lex.add.entry '(...)) call in a Scheme file, in order.
bool ReadFestivalAddenda(std::string_view text, std::vector<FestivalEntry>& out, FestivalReadFigures* figures,
                         std::string* error);
