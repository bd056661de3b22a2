/*
 * Turns Festival lexicon entries into the engine's English lexicon and alphabet images and writes
 * them into a folder. BuildEnglishLexiconFiles reads up to three sources; the dictionary is
 * required, while the addenda and overrides may be left empty. It parses them with the Festival
 * readers and hands them to SelectEnglishEntries, which maps phones to engine codes and keeps one
 * pronunciation per lower-cased word and per letter. Both images are then built in memory and
 * attached by the engine's own CEnglishLexicon reader, and only after that are the two files
 * written. The figures are reset at the start and filled at each stage.
 */
#include "install/builders/english_lexicon/english_lexicon_builder.h"

#include <map>

#include "engine/text/english_lexicon.h"
#include "platform/win32/file_read.h"
#include "platform/win32/files.h"

namespace {

// Stores the message only when error is non-null and returns false, so a caller can return
// fail(...) directly.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// Festival's consonants whose engine names differ from their own.
const std::map<std::string, std::string>& consonantNames() {
  // Unchanged names such as "b" are listed too, so this map is the full set of consonants taken. A
  // phone that is neither here nor in kVowels gets an empty name.
  static const std::map<std::string, std::string> names = {
      {"b", "b"},   {"ch", "CH"}, {"d", "d"}, {"dh", "DH"}, {"f", "f"},   {"g", "g"},  {"hh", "h"},
      {"jh", "j"},  {"k", "k"},   {"l", "l"}, {"m", "m"},   {"n", "n"},   {"ng", "NG"}, {"p", "p"},
      {"r", "r"},   {"s", "s"},   {"sh", "SH"}, {"t", "t"}, {"th", "TH"}, {"v", "v"},  {"w", "w"},
      {"y", "y"},   {"z", "z"},   {"zh", "ZH"}};
  return names;
}

constexpr std::string_view kVowels[] = {"aa", "ae", "ah", "ao", "aw", "ax", "ay", "eh", "er",
                                        "ey", "ih", "iy", "ow", "oy", "uh", "uw"};

// Festival's lexicon sources are a few megabytes.
constexpr std::size_t kMaxSourceBytes = std::size_t{256} << 20;

bool readText(const std::filesystem::path& file, std::string& text, std::string* error) {
  const kv::win32::ReadError read = kv::win32::readWholeFile(file, text, kMaxSourceBytes);
  if (read) return fail(error, "cannot read " + file.string() + ": " + read.reason);
  return true;
}

// Only ASCII letters are lowered; any other byte stays as it is and is then refused by
// lookedUpShape.
std::string lowerCase(const std::string& word) {
  std::string out = word;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Only letters, apostrophes and hyphens reach a lookup.
bool lookedUpShape(const std::string& word) {
  if (word.empty()) return false;
  for (char c : word)
    if (!((c >= 'a' && c <= 'z') || c == '\'' || c == '-')) return false;
  return true;
}

// One candidate pronunciation of a word, with what decides between them.
struct Candidate {
  // True when the entry was already written in lower case.
  bool lowerCase = false;  // written as the engine looks it up
  int source = 0;          // 0 dictionary, 1 addenda, 2 overrides
  bool noun = false;
  std::vector<std::uint8_t> phones;

  // Better than `other`, which came earlier.
  bool Beats(const Candidate& other, bool preferNoun) const {
    if (preferNoun && noun != other.noun) return noun;
    if (lowerCase != other.lowerCase) return lowerCase;
    return source > other.source;
  }
};

}  // namespace

std::string EnginePhoneName(const std::string& festivalPhone, int stress) {
  for (std::string_view v : kVowels) {
    if (festivalPhone != v) continue;
    // For example, "ae" with stress 1 gives "AE1". Stress is clamped to 0 through 2, so -1 gives
    // "AE0" and 3 gives "AE2".
    std::string name = {static_cast<char>(v[0] - 'a' + 'A'), static_cast<char>(v[1] - 'a' + 'A')};
    name += static_cast<char>('0' + (stress < 0 ? 0 : stress > 2 ? 2 : stress));
    return name;
  }
  const auto& consonants = consonantNames();
  const auto it = consonants.find(festivalPhone);
  return it == consonants.end() ? std::string() : it->second;
}

bool SelectEnglishEntries(const std::vector<FestivalEntry>& dictionary, const std::vector<FestivalEntry>& addenda,
                          const std::vector<FestivalEntry>& overrides, std::vector<EnglishEntry>& lexicon,
                          std::vector<EnglishEntry>& alphabet, EnglishLexiconFigures& figures, std::string* error) {
  std::map<std::string, Candidate> words;
  std::map<std::string, Candidate> letters;
  const std::vector<FestivalEntry>* sources[] = {&dictionary, &addenda, &overrides};
  // The sources run in rank order, and the loop index is the rank that Candidate::Beats compares.
  for (int source = 0; source < 3; ++source) {
    for (const FestivalEntry& entry : *sources[source]) {
      const std::string word = lowerCase(entry.word);
      if (!lookedUpShape(word)) {
        ++figures.otherCharacters;
        continue;
      }
      Candidate c{word == entry.word, source, entry.pos == "n", {}};
      std::size_t spelling = 0;  // characters of the pronunciation string
      bool known = true;
      // A single phone with no engine code causes the whole entry to be counted as unknown and
      // skipped.
      for (const FestivalSyllable& syllable : entry.syllables) {
        for (const std::string& phone : syllable.phones) {
          const std::string name = EnginePhoneName(phone, syllable.stress);
          const int code = EnglishPhoneCode(name);
          if (code < 0) {
            known = false;
            break;
          }
          c.phones.push_back(static_cast<std::uint8_t>(code));
          spelling += name.size();
        }
      }
      if (!known) {
        ++figures.unknownPhones;
        continue;
      }
      // A text unit holds 49 characters of the word and of its pronunciation.
      if (c.phones.empty() || word.size() >= kWordTextSize || spelling >= kWordTextSize) {
        ++figures.tooLong;
        continue;
      }
      // The first candidate for a word is inserted; a later one replaces it only when it beats the
      // one held.
      auto [at, inserted] = words.try_emplace(word, c);
      if (!inserted && c.Beats(at->second, false)) at->second = c;
      // Single letters also compete for the alphabet with nouns preferred, so a letter's noun
      // entry beats its other entries whatever their source or case.
      if (word.size() == 1 && word[0] >= 'a' && word[0] <= 'z') {
        auto [l, added] = letters.try_emplace(word, c);
        if (!added && c.Beats(l->second, true)) l->second = c;
      }
    }
  }
  // Fails before the outputs are cleared, so lexicon and alphabet keep whatever they held.
  if (letters.size() != 26) return fail(error, "the sources do not name all 26 letters");

  lexicon.clear();
  alphabet.clear();
  // The maps iterate in byte order of the words, so both outputs come out sorted; the phones are
  // moved out of the candidates.
  for (auto& [word, c] : words) lexicon.push_back(EnglishEntry{word, std::move(c.phones)});
  for (auto& [letter, c] : letters) alphabet.push_back(EnglishEntry{letter, std::move(c.phones)});
  return true;
}

bool BuildEnglishLexiconFiles(const EnglishLexiconSources& sources, const std::filesystem::path& folder,
                              EnglishLexiconFigures& figures, std::string* error) {
  figures = {};
  std::vector<FestivalEntry> read[3];
  const std::filesystem::path* files[] = {&sources.dictionary, &sources.addenda, &sources.overrides};
  for (int i = 0; i < 3; ++i) {
    // An empty path means the source is absent, and only the dictionary, at index 0, is required.
    if (files[i]->empty()) {
      if (i == 0) return fail(error, "no dictionary given");
      continue;
    }
    std::string text, why;
    // readText writes its own message into error, while the parsers' messages go to why and are
    // prefixed with the file name below.
    if (!readText(*files[i], text, error)) return false;
    FestivalReadFigures f;
    // The dictionary is in the compiled lexicon format; the other two are scripts of lex.add.entry
    // calls.
    const bool ok = i == 0 ? ReadFestivalLexicon(text, read[i], &f, &why) : ReadFestivalAddenda(text, read[i], &f, &why);
    if (!ok) return fail(error, files[i]->string() + ": " + why);
    figures.entriesRead += f.entries;
    figures.otherShapes += f.otherShapes;
  }

  std::vector<EnglishEntry> lexicon, alphabet;
  if (!SelectEnglishEntries(read[0], read[1], read[2], lexicon, alphabet, figures, error)) return false;
  figures.lexiconWords = lexicon.size();
  figures.alphabetWords = alphabet.size();

  std::string lexiconImage, alphabetImage;
  // Both images are built before anything is written, so a failure here leaves the folder
  // untouched.
  if (!BuildEnglishDictionary(std::move(lexicon), lexiconImage, error) ||
      !BuildEnglishDictionary(std::move(alphabet), alphabetImage, error))
    return false;
  figures.lexiconBytes = lexiconImage.size();
  figures.alphabetBytes = alphabetImage.size();

  // The engine's own reader must take what was written.
  CEnglishLexicon check;
  std::string problem;
  if (!check.Attach({reinterpret_cast<const BYTE*>(lexiconImage.data()), lexiconImage.size()},
                    {reinterpret_cast<const BYTE*>(alphabetImage.data()), alphabetImage.size()}, &problem))
    return fail(error, "the engine refuses the result: " + problem);

  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // If the lexicon file is written but the alphabet write fails, the new lexicon file stays in
  // place.
  if (ec) return fail(error, "cannot make " + folder.string() + ": " + ec.message());
  if (!kv::win32::writeFileAtomically(folder / kEnglishLexiconFileName, lexiconImage) ||
      !kv::win32::writeFileAtomically(folder / kEnglishAlphabetFileName, alphabetImage))
    return fail(error, "cannot write into " + folder.string());
  return true;
}
