// build_english_lexicon: writes the engine's mEnglishLexicon.dat and
// mEnglishAlphabet.dat from Festival's CMU dictionary (Debian festlex-cmu).
//
//   build_english_lexicon --dictionary cmudict-0.4.out [--addenda cmulex.scm]
//                         [--overrides overrides.scm] --out FOLDER
#include <cstdio>
#include <string>
#include <string_view>

#include "install/builders/english_lexicon/english_lexicon_builder.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: build_english_lexicon --dictionary FILE [--addenda FILE] [--overrides FILE] --out FOLDER\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  EnglishLexiconSources sources;
  std::filesystem::path out;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Options come in pairs, so a flag with no value after it, or any unknown flag, ends with the
    // usage text and status 2; a repeated flag keeps its last value.
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (option == "--dictionary")
      sources.dictionary = value;
    else if (option == "--addenda")
      sources.addenda = value;
    else if (option == "--overrides")
      sources.overrides = value;
    else if (option == "--out")
      out = value;
    else
      return usage();
  }
  // Only the dictionary and the output folder are required; the addenda and overrides stay empty
  // paths when not given.
  if (sources.dictionary.empty() || out.empty()) return usage();

  EnglishLexiconFigures f;
  std::string error;
  // A build failure exits with status 1 and the builder's reason, apart from the usage status 2.
  if (!BuildEnglishLexiconFiles(sources, out, f, &error)) {
    std::fprintf(stderr, "build_english_lexicon: %s\n", error.c_str());
    return 1;
  }
  // The four left-out counts are entries the selection dropped; "not syllabified" reports the
  // reader's otherShapes.
  std::printf(
      "build_english_lexicon: %zu entries read; left out: %zu with other characters, %zu with unknown "
      "phones, %zu too long, %zu not syllabified\n",
      f.entriesRead, f.otherCharacters, f.unknownPhones, f.tooLong, f.otherShapes);
  // Word and byte counts of the two written files, as the builder reports them.
  std::printf(
      "build_english_lexicon: mEnglishLexicon.dat %zu words, %zu bytes; mEnglishAlphabet.dat %zu letters, "
      "%zu bytes\n",
      f.lexiconWords, f.lexiconBytes, f.alphabetWords, f.alphabetBytes);
  return 0;
}
