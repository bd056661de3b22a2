/*
 * Builds the full-context labels of one English word. The syllabifier splits the pronunciation
 * into phones and syllables, which are kept as members for later reading. Each phone gets one line
 * holding its two neighbours on each side and its place in its syllable. The line also gives the
 * stress and phone count of the previous, current and next syllables, the syllable's place in the
 * word, the distances to the nearest stressed syllables, the vowel and the syllable count.
 */
#include "engine/synth/english_labels.h"

#include <string>

namespace {

// Distance from syllable `at` to the nearest syllable in direction `step`
// whose stress is at least `minimum`; 0 when there is none.
int distanceToStressed(const std::vector<EnglishSyllable>& syllables, int at, int step, int minimum) {
  const int n = static_cast<int>(syllables.size());
  // Stresses 1, 0, 0, 2 with at 2 give 2 looking back, reaching syllable 0, and 1 looking forward;
  // the starting syllable itself is never counted.
  for (int k = at + step; k >= 0 && k < n; k += step)
    if (syllables[static_cast<std::size_t>(k)].stress >= minimum) return k > at ? k - at : at - k;
  return 0;
}

}  // namespace

void CEnglishLabelBuilder::BuildLabels(std::string_view pronunciation, std::ostream& out) {
  syllables_.clear();
  phones_.clear();
  {
    CSyllabifier syllabifier;
    syllabifier.Parse(pronunciation);
    syllables_ = syllabifier.Syllables();
    phones_ = syllabifier.Phones();
  }
  if (phones_.empty() || syllables_.empty()) return;

  // Two "x" on either side stand for the phones beyond the word's ends.
  std::vector<std::string> padded{"x", "x"};
  // Phone i sits at padded index i + 2, so the two slots on either side of every phone are in
  // range.
  for (const EnglishPhone& p : phones_) padded.push_back(p.name);
  padded.insert(padded.end(), {"x", "x"});

  const int syllableCount = static_cast<int>(syllables_.size());
  int position = 0;  // of the phone in its syllable, from 0
  std::string line;
  for (std::size_t i = 0; i < phones_.size(); ++i) {
    const std::size_t c = i + 2;
    const int s = phones_[i].syllable;
    if (s < 0 || s >= syllableCount) break;  // every phone has one; never trust it blindly
    const EnglishSyllable& syl = syllables_[static_cast<std::size_t>(s)];

    line = padded[c - 2] + "^" + padded[c - 1] + "-" + padded[c] + "+" + padded[c + 1] + "=" + padded[c + 2];
    // This gives the place from the start and from the end: in a three-phone syllable the first
    // phone gets @1_3 and the last @3_1.
    line += "@" + std::to_string(position + 1) + "_" + std::to_string(syl.phoneCount - position);
    if (s > 0) {
      const EnglishSyllable& prev = syllables_[static_cast<std::size_t>(s - 1)];
      line += "/A:" + std::to_string(prev.stress) + "_" + std::to_string(prev.phoneCount);
    } else {
      line += "/A:0_0";
    }
    line += "/B:" + std::to_string(syl.stress) + "_" + std::to_string(syl.phoneCount);
    line += "@" + std::to_string(s + 1) + "_" + std::to_string(syllableCount - s);
    line += "!" + std::to_string(distanceToStressed(syllables_, s, -1, 1)) + "_" +
            std::to_string(distanceToStressed(syllables_, s, +1, 1));
    line += "|" + (syl.vowel.empty() ? std::string("NULL") : syl.vowel);
    if (s + 1 < syllableCount) {
      const EnglishSyllable& next = syllables_[static_cast<std::size_t>(s + 1)];
      line += "/C:" + std::to_string(next.stress) + "_" + std::to_string(next.phoneCount);
    } else {
      line += "/C:0_0";
    }
    line += "/E:" + std::to_string(syllableCount) + "\n";
    out << line;

    const bool syllableEnds = i + 1 >= phones_.size() || phones_[i + 1].syllable != s;
    // The count restarts only when the next phone belongs to another syllable, so it relies on
    // each syllable's phones being adjacent.
    position = syllableEnds ? 0 : position + 1;
  }
}
