#include "tonelink/convert.h"

#include <array>
#include <cstdio>
#include <string_view>

#include "tonelink/adpcm.h"
#include "tonelink/input_file.h"
#include "tonelink/output_file.h"
#include "tonelink/resampled_reader.h"
#include "tonelink/wav_header.h"

namespace tonelink {
namespace {

constexpr std::uint32_t kVoxRate = 8000;
constexpr std::size_t kVoxBlock = 4096;
constexpr std::uint64_t kWavHeaderSize = 44;

// Prints a message whose one "%s" (if any) stands for the file name. The
// name is substituted by hand: it is the caller's text, never a format.
void say(std::string_view format, const std::string& name) {
  std::string text(format);
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
}

void putU16(std::array<std::uint8_t, kWavHeaderSize>& h, std::size_t at, std::uint16_t v) {
  h[at] = static_cast<std::uint8_t>(v);
  h[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

void putU32(std::array<std::uint8_t, kWavHeaderSize>& h, std::size_t at, std::uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) h[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void putTag(std::array<std::uint8_t, kWavHeaderSize>& h, std::size_t at, std::string_view tag) {
  for (std::size_t i = 0; i < tag.size(); ++i) h[at + i] = static_cast<std::uint8_t>(tag[i]);
}

}  // namespace

bool ConvertWavToVox(const FileName& wav, const FileName& vox) {
  InputFile in;
  if (!in.open(wav.host)) {
    say("Can't open input file: %s\n", wav.display);
    return false;
  }
  WavFormat format;
  if (auto error = ReadWavHeader(in, format); error != WavHeaderError::None) {
    say(WavHeaderMessage(error), wav.display);
    return false;
  }
  OutputFile out;
  if (!out.open(vox.host)) {
    say("Can't open output file: %s\n", vox.display);
    return false;
  }

  AdpcmState state;
  ReadResampledSample next(in, format.bytesPerSample, format.sampleRate, format.dataSize);
  bool pending = false;
  std::uint8_t byte = 0;
  bool written = true;
  while (written) {
    const auto sample = next();
    if (!sample) break;
    const int sample12 = format.bytesPerSample == 1 ? From8Bit(*sample) : From16Bit(*sample);
    const std::uint8_t code = AdpcmEncode(sample12, state);
    if (!pending) {
      byte = static_cast<std::uint8_t>(code << 4);
      pending = true;
    } else {
      written = out.put(static_cast<std::uint8_t>(byte | code));
      pending = false;
    }
  }
  if (next.failed()) {
    say("Can't read input file: %s\n", wav.display);
    return false;
  }
  // A lone final code is dropped: a VOX byte always holds two samples.
  if (!written || !out.commit()) {
    say("Can't write output file: %s\n", vox.display);
    return false;
  }
  return true;
}

bool ConvertVoxToWav(const FileName& vox, const FileName& wav) {
  InputFile in;
  if (!in.open(vox.host)) return false;
  const std::uint64_t n = in.size();
  // Two samples per VOX byte must fit the header's 32-bit sizes.
  if (2 * n + 36 > 0xFFFFFFFFu) return false;
  OutputFile out;
  if (!out.open(wav.host)) return false;

  std::array<std::uint8_t, kWavHeaderSize> header{};
  putTag(header, 0, "RIFF");
  putU32(header, 4, static_cast<std::uint32_t>(2 * n + 36));
  putTag(header, 8, "WAVEfmt ");
  putU32(header, 16, 16);
  putU16(header, 20, 1);  // PCM
  putU16(header, 22, 1);  // mono
  putU32(header, 24, kVoxRate);
  putU32(header, 28, kVoxRate);  // bytes per second at 8 bits
  putU16(header, 32, 1);
  putU16(header, 34, 8);
  putTag(header, 36, "data");
  putU32(header, 40, static_cast<std::uint32_t>(2 * n));
  if (!out.write(header.data(), header.size())) return false;

  AdpcmState state;
  std::array<std::uint8_t, kVoxBlock> block;
  std::array<std::uint8_t, 2 * kVoxBlock> samples;
  std::uint64_t left = n;
  while (left > 0) {
    const std::size_t count = left < kVoxBlock ? static_cast<std::size_t>(left) : kVoxBlock;
    if (!in.read(block.data(), count)) return false;
    for (std::size_t i = 0; i < count; ++i) {
      samples[2 * i] = To8Bit(AdpcmDecode(static_cast<std::uint8_t>(block[i] >> 4), state));
      samples[2 * i + 1] = To8Bit(AdpcmDecode(static_cast<std::uint8_t>(block[i] & 0x0F), state));
    }
    if (!out.write(samples.data(), 2 * count)) return false;
    left -= count;
  }
  return out.commit();
}

}  // namespace tonelink
