// The English word pass of CEnglishLexicon: words of Latin letters, apostrophes
// and hyphens get their lexicon pronunciation on their first unit, or are
// spelled, one letter name per unit.
#include <cstring>

#include "engine/text/english_lexicon.h"
#include "engine/text/text_unit_store.h"

namespace {

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isJoining(char c) { return c == '\'' || c == '-'; }

// A single-byte character of the text; bookmark and silence units are none.
bool isCharacter(const TextUnit& u) { return u.type == UnitType::Text && !u.doubleByte; }
// The character of such a unit; 0 for a code outside ASCII.
char characterOf(const TextUnit& u) { return u.code <= 0x7F ? static_cast<char>(u.code) : '\0'; }
bool isBlank(const TextUnit& u) { return isCharacter(u) && u.code == kPauseCode; }
bool isLetterUnit(const TextUnit& u) { return isCharacter(u) && isLetter(characterOf(u)); }
// A word that arrived whole in one unit (an ePron or eNum word, or a word of
// an English number reading): it carries its written form already.
bool isPresetWord(const TextUnit& u) { return isCharacter(u) && u.writtenWord[0] != '\0'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Copies `text` with its terminator into a word field; false (the field left
// alone) when it does not fit.
bool putWord(char (&field)[kWordTextSize], std::string_view text) {
  if (text.size() >= kWordTextSize) return false;
  std::memcpy(field, text.data(), text.size());
  field[text.size()] = '\0';
  return true;
}

class WordPass {
 public:
  WordPass(const CEnglishLexicon& lexicon, std::span<TextUnit> units) : lexicon_(lexicon), units_(units) {}

  void Run() {
    std::size_t i = 0;
    while (i < units_.size()) {
      TextUnit& first = units_[i];
      if (!isCharacter(first) || isBlank(first)) {
        ++i;
        continue;
      }
      if (isPresetWord(first)) {
        PronouncePresetWord(first);
        ++i;
        continue;
      }
      const std::string word = GroupWord(i);
      if (word.empty()) {
        ++i;  // its one character was refused
      } else if (word == "'" || word == "-") {
        first.doubleByte = 1;
        ++i;
      } else {
        PronounceWord(i, word);
        i += word.size();
      }
    }
  }

 private:
  // The lower-cased word that starts at `first`. A character that is neither
  // a letter nor a joining character ends it and becomes punctuation.
  std::string GroupWord(std::size_t first) {
    const bool spelled = IsSpelledUnit(units_[first]);
    std::string word;
    for (std::size_t j = first; j < units_.size(); ++j) {
      TextUnit& u = units_[j];
      if (!isCharacter(u) || isBlank(u) || isPresetWord(u) || IsSpelledUnit(u) != spelled) break;
      const char c = characterOf(u);
      if (!isLetter(c) && !isJoining(c)) {
        u.doubleByte = 1;
        break;
      }
      word += lower(c);
    }
    return word;
  }

  // A preset word keeps the form for speech it was given; one without (the
  // words of a number reading) takes its written form's lexicon entry, so
  // that it is not lost to the letter code its unit carries.
  void PronouncePresetWord(TextUnit& unit) {
    if (unit.spokenWord[0] != '\0') return;
    std::string word(unit.writtenWord, strnlen(unit.writtenWord, kWordTextSize));
    for (char& c : word) c = lower(c);
    std::string pronunciation;
    if (lexicon_.LookUp(word, pronunciation, kEnglishLexicon) >= 0) putWord(unit.spokenWord, pronunciation);
  }

  void PronounceWord(std::size_t u, const std::string& word) {
    if (IsSpelledUnit(units_[u])) {
      Spell(u, word);
    } else if (word == "a") {
      // The article before a word; the letter name anywhere else.
      std::size_t next = u + 1;
      while (next < units_.size() && isBlank(units_[next])) ++next;
      if (next < units_.size() && isLetterUnit(units_[next]))
        LookUpOrSpell(u, word);
      else
        Spell(u, word);
    } else if (word.size() == 1) {
      Spell(u, word);
    } else if (std::string pronunciation; lexicon_.LookUp(word, pronunciation, kEnglishLexicon) >= 0) {
      if (!Store(u, word, pronunciation)) Spell(u, word);
    } else if (word.find_first_of("'-") != std::string::npos) {
      Split(u, word);
    } else {
      Spell(u, word);
    }
  }

  // Each piece between joining characters on its own; the joining units
  // become punctuation.
  void Split(std::size_t u, const std::string& word) {
    std::size_t start = 0;
    for (std::size_t k = 0; k <= word.size(); ++k) {
      if (k < word.size() && !isJoining(word[k])) continue;
      if (k < word.size()) units_[u + k].doubleByte = 1;
      if (k > start) {
        const std::string piece = word.substr(start, k - start);
        if (piece == "a")
          Spell(u + start, piece);
        else
          LookUpOrSpell(u + start, piece);
      }
      start = k + 1;
    }
  }

  void LookUpOrSpell(std::size_t u, const std::string& word) {
    std::string pronunciation;
    if (lexicon_.LookUp(word, pronunciation, kEnglishLexicon) < 0 || !Store(u, word, pronunciation)) Spell(u, word);
  }

  // The word and its pronunciation on its first unit. A pronunciation that
  // could not be decoded, or a word or pronunciation too long for the unit's
  // fields, is refused so that the word is spelled instead.
  bool Store(std::size_t u, std::string_view word, std::string_view pronunciation) {
    if (pronunciation.empty() || word.size() >= kWordTextSize || pronunciation.size() >= kWordTextSize) return false;
    putWord(units_[u].writtenWord, word);
    putWord(units_[u].spokenWord, pronunciation);
    return true;
  }

  // One letter name per unit, spoken as one group; anything else in the
  // piece becomes punctuation.
  void Spell(std::size_t u, std::string_view piece) {
    for (std::size_t k = 0; k < piece.size() && u + k < units_.size(); ++k) {
      TextUnit& unit = units_[u + k];
      const char c = piece[k];
      if (c < 'a' || c > 'z') {
        unit.doubleByte = 1;
        continue;
      }
      std::string name;
      lexicon_.LookUp(std::string_view(&c, 1), name, kEnglishAlphabet);
      putWord(unit.writtenWord, std::string_view(&c, 1));
      if (!putWord(unit.spokenWord, name)) unit.spokenWord[0] = '\0';
      unit.wordGroup = 1;
    }
  }

  const CEnglishLexicon& lexicon_;
  std::span<TextUnit> units_;
};

}  // namespace

bool CEnglishLexicon::ProcessEnglishWords(std::span<TextUnit> units) const {
  WordPass(*this, units).Run();
  return true;
}

bool CEnglishLexicon::ProcessEnglishWords(CTextUnitStore& store) const {
  return ProcessEnglishWords(std::span<TextUnit>(store.Units()));
}
