// build_chn_voice: writes the synthetic Mandarin voice folder CHN from
// eSpeak NG renderings of the engine's syllables, analysed with SPTK.
//
//   build_chn_voice --syllables mSyllableInfo.dat --out FOLDER/CHN
//                   [--jobs N] [--only INDEX,INDEX,...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "install/builders/chn_voice/chn_voice_builder.h"

namespace {

// Exit status 2 marks bad arguments.
int usage() {
  std::fprintf(stderr,
               "usage: build_chn_voice --syllables mSyllableInfo.dat --out FOLDER [--jobs N] [--only I,J,...]\n");
  return 2;
}

// Splits on commas. Each item must be a whole base-10 number from 1 to 420, so "3,,5", a trailing
// comma or "7x" rejects the whole list. Duplicates are kept, and values read before a failure stay
// in `out`.
bool ParseList(const char* text, std::vector<int>& out) {
  std::string item;
  for (const char* p = text;; ++p) {
    if (*p == ',' || *p == '\0') {
      if (item.empty()) return false;
      char* end = nullptr;
      const long v = std::strtol(item.c_str(), &end, 10);
      if (*end != '\0' || v < 1 || v > 420) return false;
      out.push_back(static_cast<int>(v));
      item.clear();
      if (*p == '\0') return true;
    } else {
      item += *p;
    }
  }
}

}  // namespace

// Every option takes the next argument as its value, so a flag with nothing after it ends in
// usage. Exit status is 0 on success, 1 when the build fails and 2 for bad arguments.
int main(int argc, char** argv) {
  chnvoice::ChnVoiceOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    if (option == "--syllables") {
      options.syllableFile = value;
    } else if (option == "--out") {
      options.out = value;
    } else if (option == "--jobs") {
      // atoi yields 0 for text that is not a number, which the range check then rejects.
      options.jobs = std::atoi(value);
      if (options.jobs < 1 || options.jobs > 64) return usage();
    } else if (option == "--only") {
      if (!ParseList(value, options.syllables)) return usage();
    } else {
      return usage();
    }
  }
  // --syllables and --out are both required; the other options keep their defaults.
  if (options.syllableFile.empty() || options.out.empty()) return usage();

  // Each step as it ends: the whole build takes minutes.
  options.progress = [](const std::string& text) {
    std::printf("build_chn_voice: %s\n", text.c_str());
    std::fflush(stdout);
  };
  // The reported seconds cover only BuildChnVoice, not argument parsing.
  const auto start = std::chrono::steady_clock::now();
  chnvoice::ChnVoiceFigures f;
  std::string error;
  if (!chnvoice::BuildChnVoice(options, f, &error)) {
    std::fprintf(stderr, "build_chn_voice: %s\n", error.c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "build_chn_voice: %zu recordings (%zu unusable) in %.1f s; pdfs: %d duration, %d log F0 per state, "
      "%d mel-cepstrum; gain %.4f\n",
      f.recordings, f.unusable, seconds, f.durationPdfs, f.logF0Pdfs, f.mcepPdfs, f.gain);
  // %ju matches the std::uintmax_t file size.
  for (const auto& [name, size] : f.files) std::printf("build_chn_voice: %s %ju bytes\n", name.c_str(), size);
  return 0;
}
