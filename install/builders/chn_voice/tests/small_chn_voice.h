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
#include "install/builders/chn_voice/tone_figures.h"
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

// F0 in Hz per 5 ms frame (0 unvoiced) of 16 kHz samples, by SPTK's SWIPE'
// tracker (60-500 Hz), as the tone benchmark measures.
inline std::vector<float> PitchOf(const std::vector<SHORT>& samples, const std::string& stem) {
  std::vector<std::int16_t> values(samples.begin(), samples.end());
  return chnvoice::TrackPitch(values, std::filesystem::path(kvtest::machineRoot()) / stem);
}

}  // namespace chntest
