// A small CHN voice built for a test in the test's machine root: the engine's
// syllable file, then the builder over a handful of syllables (seconds, not
// minutes), and SPTK's F0 of generated speech.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/text/dictionary_writer.h"
#include "install/builders/chn_voice/chn_voice_builder.h"
#include "install/builders/chn_voice/voice_check.h"
#include "install/builders/chn_voice/zhuyin_phones.h"
#include "platform/testing/child_process.h"

namespace chntest {

// ㄇㄚ ㄙㄚ ㄕㄚ ㄈㄚ ㄏㄚ ㄎㄚ ㄚ ㄧ ㄌㄧ ㄋㄧㄢ
inline const std::vector<int> kSmallSet = {24, 14, 11, 25, 17, 16, 8, 186, 193, 264};

inline std::filesystem::path VoiceFolder() { return std::filesystem::path(kvtest::machineRoot()) / "voice"; }

inline bool BuildSmallVoice(std::string* error) {
  const std::filesystem::path syllables = std::filesystem::path(kvtest::machineRoot()) / "mSyllableInfo.dat";
  if (!WriteEngineSyllableFile(syllables, error)) return false;
  chnvoice::ChnVoiceOptions options;
  options.syllableFile = syllables;
  options.out = VoiceFolder() / "CHN";
  options.syllables = kSmallSet;
  options.jobs = 3;
  chnvoice::ChnVoiceFigures figures;
  return chnvoice::BuildChnVoice(options, figures, error);
}

inline SyllablePhoneTable PhoneTable() {
  SyllablePhoneTable table{};
  chnvoice::MakeSyllablePhoneTable(table);
  return table;
}

// F0 in Hz per 5 ms frame (0 unvoiced) of 16 kHz samples, by SPTK's pitch
// (RAPT). The search range brackets the voice's 180-300 Hz: with a ceiling
// near 300 Hz the trackers lose the high tones, and with a floor far below
// 180 Hz RAPT takes half the F0 at onsets.
inline std::vector<float> PitchOf(const std::vector<SHORT>& samples, const std::string& stem) {
  const std::filesystem::path raw = std::filesystem::path(kvtest::machineRoot()) / (stem + ".raw");
  const std::filesystem::path f0 = std::filesystem::path(kvtest::machineRoot()) / (stem + ".f0");
  {
    std::ofstream file(raw, std::ios::binary);
    for (SHORT v : samples) {
      const unsigned short bits = static_cast<unsigned short>(v);
      file.put(static_cast<char>(bits & 0xFF));
      file.put(static_cast<char>(bits >> 8));
    }
  }
  const chnvoice::RecordingTools tools = chnvoice::DefaultRecordingTools();
  auto program = [&](const char* name) {
    return tools.sptk.empty() ? std::string(name) : chnvoice::ShellQuote((tools.sptk / name).string());
  };
  const std::string command = program("x2x") + " +sf < " + chnvoice::ShellQuote(raw.string()) + " | " +
                              program("pitch") + " -a 0 -s 16 -p 80 -L 140 -H 500 -o 1 > " +
                              chnvoice::ShellQuote(f0.string());
  std::vector<float> out;
  if (!chnvoice::RunShell(command)) return out;
  std::ifstream file(f0, std::ios::binary);
  float v = 0;
  while (file.read(reinterpret_cast<char*>(&v), sizeof v)) out.push_back(v);
  return out;
}

}  // namespace chntest
