// A small English lexicon and alphabet made with the project's writer, shared
// by the English lexicon tests.
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "engine/text/lexicon_writer.h"

namespace englishtest {

// Phones are written as text so the cases read easily; Entries turns them into codes with
// ParseEnglishPhones.
struct Word {
  const char* word;
  const char* phones;  // blank-separated phone names
};

// A parse failure is reported against the text, but the entry is still added with whatever phones
// were parsed.
inline std::vector<EnglishEntry> Entries(const std::vector<Word>& words) {
  std::vector<EnglishEntry> entries;
  for (const Word& w : words) {
    EnglishEntry e{w.word, {}};
    EXPECT_TRUE(ParseEnglishPhones(w.phones, e.phones)) << w.phones;
    entries.push_back(std::move(e));
  }
  return entries;
}

// The file's bytes in a buffer of exactly their size, so that a read past
// the end is caught under the address sanitizer.
inline std::vector<BYTE> Image(const std::vector<Word>& words) {
  std::string image, error;
  // A build failure is reported, and the returned buffer then holds whatever the writer left in
  // image.
  EXPECT_TRUE(BuildEnglishDictionary(Entries(words), image, &error)) << error;
  return std::vector<BYTE>(image.begin(), image.end());
}

// Out of order on purpose: the writer sorts.
inline std::vector<BYTE> LexiconImage() {
  // After sorting, "a" is entry 0 and "zebra" entry 8; the lexicon tests depend on these indices.
  return Image({{"hello", "h EH1 l OW0"},
                {"a", "AX0"},
                {"book", "b UH1 k"},
                {"don't", "d OW1 n t"},
                {"ray", "r EY1"},
                {"x", "EH1 k s"},
                {"day", "d EY1"},
                {"well", "w EH1 l"},
                {"zebra", "z IY1 b r AX0"}});
}

inline std::vector<BYTE> AlphabetImage() {
  // The names are in alphabet order, so kNames[i] belongs to the letter 'a' + i, and "w" gets the
  // longest pronunciation.
  static const char* const kNames[26] = {"EY1",
                                         "b IY1",
                                         "s IY1",
                                         "d IY1",
                                         "IY1",
                                         "EH1 f",
                                         "j IY1",
                                         "EY1 CH",
                                         "AY1",
                                         "j EY1",
                                         "k EY1",
                                         "EH1 l",
                                         "EH1 m",
                                         "EH1 n",
                                         "OW1",
                                         "p IY1",
                                         "k y UW1",
                                         "AA1 r",
                                         "EH1 s",
                                         "t IY1",
                                         "y UW1",
                                         "v IY1",
                                         "d AH1 b AX0 l y UW0",
                                         "EH1 k s",
                                         "w AY1",
                                         "z IY1"};
  std::vector<Word> letters;
  // Each row is a one-letter C string that a Word points to; the rows are static, so the pointers
  // stay valid after the call.
  static char text[26][2];
  for (int i = 0; i < 26; ++i) {
    text[i][0] = static_cast<char>('a' + i);
    text[i][1] = '\0';
    letters.push_back({text[i], kNames[i]});
  }
  return Image(letters);
}

}  // namespace englishtest
