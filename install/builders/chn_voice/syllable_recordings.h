// The voice's recordings: eSpeak NG's cmn voice says each syllable in each
// tone, SoX brings it to 16 kHz, and SPTK analyses it into 5 ms frames of
// mel-cepstrum (order 24, all-pass constant 0.42) and F0. The programs run
// in parallel, one shell pipeline per recording, in a work folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace chnvoice {

constexpr int kRate = 16000;
constexpr int kFramePeriod = 80;
constexpr int kOrder = 24;
constexpr int kCoefficients = kOrder + 1;
constexpr double kAlpha = 0.42;

// Where the outside programs are: SPTK's commands are in Debian's
// /usr/libexec/sptk/bin (elsewhere on the PATH).
struct RecordingTools {
  std::string espeak = "espeak-ng";
  std::string espeakVoice = "cmn+f1";  // a female variant without echo: formants that suit the pitch range
  int espeakSpeed = 200;               // words a minute: about a quarter second a syllable
  // eSpeak NG's pitch setting (0..99): its lowest, about 85-110 Hz. The
  // analysis window then holds several periods and the mel-cepstrum is the
  // envelope, not the harmonics of a high voice; and the envelope reaches
  // down to the low pitches of the men's voices.
  int espeakPitch = 0;
  std::string sox = "sox";
  std::filesystem::path sptk;  // folder of frame, window, mcep, pitch; empty: the PATH
};
RecordingTools DefaultRecordingTools();

// One syllable said in one tone, analysed.
struct Recording {
  int syllable = 0;  // 1..420
  int tone = 0;      // 1..4
  int frames = 0;
  std::vector<float> mcep;  // frames x kCoefficients
  std::vector<float> f0;    // frames, 0 where unvoiced

  const float* Frame(int t) const { return mcep.data() + static_cast<std::size_t>(t) * kCoefficients; }
};

struct RecordingRequest {
  int syllable = 0;
  int tone = 0;
};

// Told how many recordings are done, of how many (from one thread at a time).
using RecordingProgress = std::function<void(std::size_t done, std::size_t total)>;

// Records and analyses every request with `jobs` pipelines at a time,
// results in request order; `progress` (when set) hears of every finished
// recording. False with a message naming the first recording that failed
// (a program missing or failing, output missing or of the wrong size).
bool MakeRecordings(const RecordingTools& tools, const std::filesystem::path& work,
                    const std::vector<RecordingRequest>& requests, int jobs, std::vector<Recording>& out,
                    const RecordingProgress& progress = {});

// Reads a file of SPTK's floats (the machine's own byte order: SPTK ran on
// this machine); false when it is missing or not whole floats.
bool ReadFloats(const std::filesystem::path& path, std::vector<float>& out);

// Runs `command` with /bin/sh; true when it exits with status 0.
bool RunShell(const std::string& command);

// `text` quoted for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace chnvoice
