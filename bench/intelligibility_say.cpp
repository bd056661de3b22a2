// intelligibility_say: speaks English words one by one with the engine's
// English synthesizer and writes each as a 16 kHz mono WAV file, for the
// recognition check in intelligibility.sh.
//
//   intelligibility_say --models FOLDER --lexicon mEnglishLexicon.dat --out DIR WORD...
//
// FOLDER holds the model folder ENGW; DIR receives WORD.wav for each word.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "engine/synth/english_synthesizer.h"
#include "engine/text/english_lexicon.h"
#include "engine/text/text_unit_store.h"

namespace {

void put(std::string& out, std::uint32_t v, int bytes) {
  for (int k = 0; k < bytes; ++k) out += static_cast<char>((v >> (8 * k)) & 0xFF);
}

// A canonical 44-byte header, then the samples with a quarter second of
// silence on either side, as a recogniser expects around a word.
bool writeWav(const std::string& path, const std::vector<SHORT>& samples, int rate) {
  const std::size_t pad = static_cast<std::size_t>(rate / 4);
  const std::uint32_t bytes = static_cast<std::uint32_t>(2 * (samples.size() + 2 * pad));
  std::string out = "RIFF";
  put(out, 36 + bytes, 4);
  out += "WAVEfmt ";
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, 1, 2);
  put(out, static_cast<std::uint32_t>(rate), 4);
  put(out, static_cast<std::uint32_t>(rate * 2), 4);
  put(out, 2, 2);
  put(out, 16, 2);
  out += "data";
  put(out, bytes, 4);
  out.append(2 * pad, '\0');
  for (SHORT s : samples) put(out, static_cast<std::uint16_t>(s), 2);
  out.append(2 * pad, '\0');
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  return static_cast<bool>(file);
}

int usage() {
  std::fprintf(stderr, "usage: intelligibility_say --models FOLDER --lexicon FILE --out DIR WORD...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string models, lexicon, out;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if ((a == "--models" || a == "--lexicon" || a == "--out") && i + 1 < argc) {
      (a == "--models" ? models : a == "--lexicon" ? lexicon : out) = argv[++i];
    } else {
      words.emplace_back(a);
    }
  }
  if (models.empty() || lexicon.empty() || out.empty() || words.empty()) return usage();

  std::ifstream in(lexicon, std::ios::binary);
  const std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EnglishDictionary dictionary;
  std::string problem;
  if (!dictionary.Open(bytes, &problem)) {
    std::fprintf(stderr, "intelligibility_say: %s: %s\n", lexicon.c_str(), problem.c_str());
    return 1;
  }
  CEnglishSynthesizer synthesizer;
  if (!synthesizer.LoadEnglishModels(models, 0)) return 1;
  const CTextUnitStore store;
  for (const std::string& word : words) {
    std::string pronunciation;
    if (dictionary.LookUp(word, pronunciation) < 0 || pronunciation.empty()) {
      std::fprintf(stderr, "intelligibility_say: %s is not in the lexicon\n", word.c_str());
      return 1;
    }
    const std::vector<LabelRecord> labels = synthesizer.BuildWordLabels(store, -1, pronunciation);
    GeneratedSpeech speech;
    if (!synthesizer.GenerateSpeech(labels, {}, speech)) return 1;
    if (!writeWav(out + "/" + word + ".wav", speech.samples, synthesizer.GetSamplingRate())) {
      std::fprintf(stderr, "intelligibility_say: cannot write %s/%s.wav\n", out.c_str(), word.c_str());
      return 1;
    }
  }
  return 0;
}
