// English pronunciation strings (phone names run together, as the lexicon
// gives them: hEH1lOW0) cut into phones with their stress, and the phones
// grouped into syllables by sonority. The English label builder makes one
// CSyllabifier per word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// One phone of a word.
struct EnglishPhone {
  std::string name;  // lower case, without the stress digit
  int stress = -1;   // the stress digit taken off, -1 when there was none
  int syllable = 0;  // index of its syllable in the word, from 0
};

// One syllable of a word.
struct EnglishSyllable {
  std::string text;  // its phones' names joined by single blanks
  int phoneCount = 0;
  int stress = 0;
  // Name of its last phone with a stress digit; a syllable without one
  // keeps the previous syllable's (empty for the word's first).
  std::string vowel;
};

// String helpers of the syllabifier.
class CTokenSplitter {
 public:
  virtual ~CTokenSplitter() = default;

  // Appends to `out` the non-empty runs of characters not in `delimiters`.
  void Split(std::string_view text, std::vector<std::string>& out, std::string_view delimiters) const;
  // `text` without leading and trailing characters of `characters`.
  std::string Trim(std::string_view text, std::string_view characters) const;
  std::string ToLower(std::string_view text) const;
};

// Cuts a run-together pronunciation into phones.
class CPhoneSplitter {
 public:
  virtual ~CPhoneSplitter() = default;

  // `text` with a blank after every phone it recognises: one-letter phones
  // (lower case), a vowel with its stress digit, and two-letter phones.
  std::string SeparatePhones(std::string_view text) const;
};

// The phones and syllables of one pronunciation string.
class CSyllabifier {
 public:
  virtual ~CSyllabifier() = default;

  // Replaces the phone and syllable lists with those of `pronunciation`.
  void Parse(std::string_view pronunciation);

  const std::vector<std::string>& Tokens() const { return tokens_; }
  const std::vector<EnglishPhone>& Phones() const { return phones_; }
  const std::vector<EnglishSyllable>& Syllables() const { return syllables_; }

 private:
  void Syllabify();
  bool BoundaryAfter(std::size_t i, bool openHasVowel) const;

  CTokenSplitter splitter_;
  std::vector<std::string> tokens_;
  std::vector<EnglishPhone> phones_;
  std::vector<EnglishSyllable> syllables_;
};
