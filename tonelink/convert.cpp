#include "tonelink/convert.h"

#include <array>
#include <string_view>
#include <vector>

#include "platform/base/atomic_file.h"
#include "platform/base/byte_io.h"
#include "platform/base/diagnostics.h"
#include "tonelink/adpcm.h"
#include "tonelink/input_file.h"
#include "tonelink/resampled_reader.h"
#include "tonelink/wav_header.h"

namespace tonelink {
namespace {

constexpr std::uint32_t kVoxRate = 8000;
constexpr std::size_t kVoxBlock = 4096;
constexpr std::uint64_t kWavHeaderSize = 44;

// Tells why a conversion failed, through the suite's diagnostics channel.
// The message's one "%s" (if any) stands for the file name, substituted by
// hand: it is the caller's text, never a format.
void say(std::string_view format, const std::string& name) {
  std::string text(format);
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  kv::diagnostic("tonelink", text);
}

// The 44-byte header of an 8 kHz 8-bit mono WAV file of `samples` bytes.
std::vector<std::uint8_t> voxWavHeader(std::uint32_t samples) {
  std::vector<std::uint8_t> header;
  kv::ByteWriter out(header);
  out.bytes("RIFF");
  out.le32(samples + static_cast<std::uint32_t>(kWavHeaderSize - 8));
  out.bytes("WAVEfmt ");
  out.le32(16);
  out.le16(1);  // PCM
  out.le16(1);  // mono
  out.le32(kVoxRate);
  out.le32(kVoxRate);  // bytes per second at 8 bits
  out.le16(1);         // block align
  out.le16(8);         // bits per sample
  out.bytes("data");
  out.le32(samples);
  return header;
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
  kv::AtomicFile out;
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
      byte = static_cast<std::uint8_t>(byte | code);
      written = out.write(&byte, 1);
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
  kv::AtomicFile out;
  if (!out.open(wav.host)) return false;
  const std::vector<std::uint8_t> header = voxWavHeader(static_cast<std::uint32_t>(2 * n));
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
