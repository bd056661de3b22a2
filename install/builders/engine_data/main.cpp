// build_engine_data: writes the engine's mSyllableInfo.dat, mDic.dat and
// mPOS_PROB.dat into a folder, from libchewing's phrase data.
//   build_engine_data --chewing /usr/share/libchewing --out DIR
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/text/dictionary_writer.h"
#include "engine/text/syllable_table.h"
#include "install/builders/engine_data/engine_data_builder.h"

namespace {

// Prints the expected command line and returns 2, the exit status for a usage error, which keeps
// it apart from the status 1 that failed() returns when a build step fails.
int usage() {
  std::fprintf(stderr, "usage: build_engine_data --chewing FOLDER --out FOLDER\n");
  return 2;
}

int failed(const std::string& what) {
  std::fprintf(stderr, "build_engine_data: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path chewing;
  std::filesystem::path out;
  // Arguments are read in flag-value pairs, and a repeated flag keeps its last value; the loop
  // stops before a flag with no value, and that case is caught below. For example, `--chewing A
  // --out B` gives argc 5, which is odd because argc counts the program name.
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--chewing") {
      chewing = argv[i + 1];
    } else if (flag == "--out") {
      out = argv[i + 1];
    } else {
      return usage();
    }
  }
  // Both folders are required, and an even argc means a flag was left without its value.
  if (chewing.empty() || out.empty() || argc % 2 == 0) return usage();
  const auto started = std::chrono::steady_clock::now();

  std::vector<ChewingPhrase> phrases;
  std::string error;
  if (!ReadChewingData(chewing, phrases, &error)) return failed(error);
  BuilderFigures figures;
  EngineData data = BuildEngineData(phrases, figures);

  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  // The three files are written in this order and the chain stops at the first failure, whose
  // message is in error; files written before it stay on disk. WriteDictionaryFile fills
  // figures.dictionary, so the report below must come after the writes.
  if (!WriteEngineSyllableFile(out / kSyllableFileName, &error) ||
      !WriteDictionaryFile(out / kDicFileName, data.dictionary, &figures.dictionary, &error) ||
      !WritePosModelFile(out / kPosFileName, data.posStart, data.posTransitions, &error)) {
    return failed(error);
  }

  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  const auto& f = figures;
  // Only lengths two to five are printed, since the builder keeps no word shorter or longer.
  std::printf("build_engine_data: %zu chewing phrases; words kept of 2/3/4/5 characters: %zu/%zu/%zu/%zu\n", f.phrases,
              f.wordsKept[2], f.wordsKept[3], f.wordsKept[4], f.wordsKept[5]);
  std::printf(
      "  left out: %zu cut by the table limit (2 characters), %zu longer than 5, %zu not Big5, "
      "%zu with a syllable the engine lacks, %zu other readings of a kept word, %zu with a 9th "
      "reading\n",
      f.wordsCut[2] + f.wordsCut[3] + f.wordsCut[4] + f.wordsCut[5], f.tooLong, f.notBig5, f.unknownSyllable,
      f.otherReadings, f.wordsDroppedReading);
  std::printf(
      "  characters: %zu with readings, %zu neutral; polyphone table %zu entries (%zu lists for "
      "%zu "
      "characters, of 8192)\n",
      f.charactersWithReadings, f.charactersWithout, f.dictionary.polyphoneEntries, f.dictionary.polyphoneLists,
      f.dictionary.polyphoneCharacters);
  // The time covers reading chewing's data, building the contents and writing all three files.
  std::printf("  mDic.dat %zu bytes; built in %lld ms\n", f.dictionary.bytes, static_cast<long long>(ms.count()));
  return 0;
}
