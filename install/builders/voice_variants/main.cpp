// build_voice_variant: writes a voice's own mp.bin from its model's, with
// the voice's pitch and all-pass constant (install/voices.sh runs it for the
// CHN and ENGW folders of every voice).
//
//   build_voice_variant --from MODEL/mp.bin [--f0-scale X] [--f0-offset Y]
//                       [--alpha A | --alpha-shift D] --out VOICE/mp.bin
//
// X multiplies the model's F0 scale and Y (Hz) is added to its F0 offset.
// A sets the all-pass constant; D moves the model's constant instead, which
// keeps a voice's colour across models made for other sampling rates.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "install/builders/voice_variants/voice_variant.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: build_voice_variant --from MODEL/mp.bin [--f0-scale X] [--f0-offset Y]\n"
               "                           [--alpha A | --alpha-shift D] --out VOICE/mp.bin\n");
  return 2;
}

// The whole text as a number, or false.
bool ParseDouble(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path from, out;
  VoiceVariant variant;
  bool shifted = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    double number = 0;
    if (option == "--from") {
      from = value;
    } else if (option == "--out") {
      out = value;
    } else if (option == "--f0-scale" || option == "--f0-offset" || option == "--alpha" || option == "--alpha-shift") {
      if (!ParseDouble(value, number)) {
        std::fprintf(stderr, "build_voice_variant: %s needs a number, not \"%s\"\n", argv[i - 1], value);
        return 2;
      }
      if (option == "--f0-scale") {
        variant.f0Scale = number;
      } else if (option == "--f0-offset") {
        variant.f0Offset = number;
      } else if (option == "--alpha") {
        variant.alpha = number;
      } else {
        variant.alphaShift = number;
        shifted = true;
      }
    } else {
      return usage();
    }
  }
  if (from.empty() || out.empty() || (variant.alpha && shifted)) return usage();

  std::string error;
  if (!WriteVoiceVariant(from, variant, out, &error)) {
    std::fprintf(stderr, "build_voice_variant: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
