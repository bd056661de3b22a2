// Builds the synthetic Mandarin voice folder CHN: records the engine's
// syllables with eSpeak NG, analyses them with SPTK, trains the model by
// segmentation and averaging, sets pitch by rule, and writes the six model
// files, mp.bin and S2P.dat with the engine's writers. The folder is built
// beside its place and renamed into it only when complete.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "install/builders/chn_voice/syllable_recordings.h"

namespace chnvoice {

struct ChnVoiceOptions {
  std::filesystem::path syllableFile;  // mSyllableInfo.dat
  std::filesystem::path out;           // the CHN folder to write
  std::vector<int> syllables;          // the syllables to record; empty: all 420
  int jobs = 4;
  RecordingTools tools = DefaultRecordingTools();
  // Told of each step as it ends (recordings every tenth), for a build that
  // takes minutes; may be empty.
  std::function<void(const std::string&)> progress;
};

struct ChnVoiceFigures {
  std::size_t recordings = 0;
  std::size_t unusable = 0;  // too little speech to place the phones
  int durationPdfs = 0;
  int logF0Pdfs = 0;  // per state
  int mcepPdfs = 0;   // over all states
  double gain = 0;
  double loudestBeforeGain = 0;
  std::vector<std::pair<std::string, std::uintmax_t>> files;  // name and size
};

bool BuildChnVoice(const ChnVoiceOptions& options, ChnVoiceFigures& figures, std::string* error);

// Checks that mSyllableInfo.dat lists the engine's 420 spellings in order.
bool CheckSyllableFile(const std::filesystem::path& path, std::string* error);

}  // namespace chnvoice
