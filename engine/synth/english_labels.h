// Full-context labels of one English word, one text line per phone, for the
// English voice model's decision trees. The English synthesizer makes a
// builder per word and reads the lines back into label records.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "engine/text/english_pron.h"

class CEnglishLabelBuilder {
 public:
  virtual ~CEnglishLabelBuilder() = default;

  // Writes the labels of `pronunciation` (the lexicon's run-together phone
  // names) to `out`, each line ended by a line feed; an empty pronunciation
  // writes nothing.
  void BuildLabels(std::string_view pronunciation, std::ostream& out);

  const std::vector<EnglishSyllable>& Syllables() const { return syllables_; }
  const std::vector<EnglishPhone>& Phones() const { return phones_; }

 private:
  std::vector<EnglishSyllable> syllables_;
  std::vector<EnglishPhone> phones_;
};
