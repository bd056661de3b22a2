// A whole small voice folder for tests that load a voice: CHN with the
// small model (two mel-cepstrum windows, as the Mandarin synthesizer reads
// it) and an S2P.dat giving every syllable phones, and ENGW with the small
// model. Written with the model writers.
#pragma once

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/synth/chinese_labels.h"
#include "engine/synth/tests/small_model.h"

namespace synthtest {

// Every syllable: "m a" when its index is even, "i" when odd, so that both
// one- and two-phone syllables occur.
inline SyllablePhoneTable AllSyllablePhones() {
  SyllablePhoneTable table{};
  for (int k = 0; k < kSyllableCount; ++k) {
    SyllablePhones& s = table[k];
    if ((k + 1) % 2 == 0) {
      s.count = 2;
      std::strcpy(s.names[0].data(), "m");
      std::strcpy(s.names[1].data(), "a");
    } else {
      s.count = 1;
      std::strcpy(s.names[0].data(), "i");
    }
  }
  return table;
}

inline bool WriteSyllablePhoneFile(const std::filesystem::path& path, const SyllablePhoneTable& table) {
  const std::string bytes = SyllablePhoneBytes(table);
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(file);
}

// <voice>/CHN and <voice>/ENGW; `chineseRate` sets the Mandarin model's rate.
inline bool WriteSmallVoiceFolder(const std::filesystem::path& voice, int chineseRate = 16000) {
  SmallModel chinese = MakeSmallModel(24, 2);
  chinese.parameters.rate = chineseRate;
  const SmallModel english = MakeSmallModel(24, 3);
  return WriteSmallVoice(voice, "CHN", chinese) && WriteSyllablePhoneFile(voice / "CHN" / "S2P.dat", AllSyllablePhones()) &&
         WriteSmallVoice(voice, "ENGW", english);
}

}  // namespace synthtest
