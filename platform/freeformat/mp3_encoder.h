// WAV to MP3 over LAME, as the MP3 encoder component does it. The options
// come as the component's option strings:
//   "if<kHz>"    output sample rate ("if44.1", "if22.05", "if16"...)
//   "iBw<kbps>"  constant bit rate ("iBw32")
//   "iLevel<n>"  encoder quality 0 (best) to 9 (fastest)
//   "iOM_<m>"    channel mode: M mono, S stereo, J joint stereo
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::freeformat {

struct Mp3Options {
  int sampleRate = 44100;
  int kbps = 32;
  int quality = 5;
  char mode = 'M';  // 'M', 'S' or 'J'
};

// Reads the four option strings; false with a reason for one it does not
// know or whose value is out of range.
bool parseMp3Options(std::u16string_view rate, std::u16string_view bitRate, std::u16string_view level,
                     std::u16string_view mode, Mp3Options& out, std::string* error);

// Encodes a PCM WAV file (8, 16, 24 or 32 bits, one or two channels, any
// rate) into `mp3`, which is replaced only once the whole file is written;
// on failure it is left as it was. False with a reason.
bool encodeWavToMp3(const std::filesystem::path& wav, const std::filesystem::path& mp3, const Mp3Options& options,
                    std::string* error);

}  // namespace kv::freeformat
