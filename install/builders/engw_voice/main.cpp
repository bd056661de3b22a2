// build_engw_voice: writes the engine's English model folder ENGW from an
// HTS voice file (Debian's festvox-us-slt-hts).
//
//   build_engw_voice --voice FILE.htsvoice --out FOLDER
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "install/builders/engw_voice/engw_converter.h"

namespace {

// Exit status 2 for bad usage, kept apart from 1 for failures in reading or writing.
int usage() {
  std::fprintf(stderr, "usage: build_engw_voice --voice FILE.htsvoice --out FOLDER\n");
  return 2;
}

void printTrees(const char* name, const TreeRewriteFigures& f) {
  std::printf("build_engw_voice: %s trees: %zu nodes -> %zu, %zu leaves -> %zu, %zu of %zu questions folded\n", name,
              f.nodesBefore, f.nodesAfter, f.leavesBefore, f.leavesAfter, f.questionsFolded, f.questionsUsed);
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path voice;
  std::filesystem::path out;
  // Options come in pairs. A trailing option without a value, an unknown option or a missing one
  // ends in usage, and a repeated option keeps its last value.
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (option == "--voice")
      voice = value;
    else if (option == "--out")
      out = value;
    else
      return usage();
  }
  if (voice.empty() || out.empty()) return usage();

  // The timing covers reading the voice and writing the folder only.
  const auto start = std::chrono::steady_clock::now();
  HtsVoice source;
  std::string error;
  if (!ReadHtsVoice(voice, source, &error)) {
    std::fprintf(stderr, "build_engw_voice: %s: %s\n", voice.string().c_str(), error.c_str());
    return 1;
  }
  EngwFigures figures;
  // The default-constructed target fixes the output rate, order and alpha printed below.
  const EngwTarget target;
  if (!WriteEngwFolder(source, target, out, figures, &error)) {
    std::fprintf(stderr, "build_engw_voice: %s\n", error.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // mcepStatic counts the static coefficients, so minus one gives the highest index, the same
  // meaning as the target's order.
  std::printf("build_engw_voice: %d Hz order %d alpha %.2f -> %d Hz order %d alpha %.2f\n", source.rate,
              source.mcepStatic - 1, source.alpha, target.rate, target.order, target.alpha);
  printTrees("duration", figures.trees[kDurationTree]);
  printTrees("log F0", figures.trees[kLogF0Tree]);
  printTrees("mel-cepstrum", figures.trees[kMcepTree]);
  std::printf("build_engw_voice: refit of %zu mel-cepstral means: %.3f dB mean, %.3f dB worst\n", figures.mcepPdfs,
              figures.meanDistanceDb, figures.maxDistanceDb);
  std::printf("build_engw_voice: wrote %s in %.2f s\n", out.string().c_str(), seconds);
  return 0;
}
