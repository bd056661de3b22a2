/*
 * Turns the component's four option strings into Mp3Options and encodes a WAV file into a
 * constant-bit-rate MP3 through LAME. parseMp3Options strips each string's fixed prefix and checks
 * its value against a table or a range. encodeWavToMp3 reads the WAV, checks its format and
 * configures one LAME handle from the options. It then splits each channel into 16-bit samples and
 * feeds them to LAME in chunks, writing every encoded piece to an AtomicFile that replaces the
 * target only on commit. Any failure returns false with the reason in the optional error string.
 */
#include "platform/freeformat/mp3_encoder.h"

#include <lame/lame.h>

#include <charconv>
#include <memory>
#include <vector>

#include "platform/base/atomic_file.h"
#include "platform/base/byte_io.h"
#include "platform/sapi/wav_file.h"

namespace kv::freeformat {
namespace {

// Stores the reason only when a place for it was given, and always returns false so callers can
// return its result directly.
bool fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return false;
}

// The ASCII text after `prefix`, when `option` starts with it.
bool valueAfter(std::u16string_view option, std::string_view prefix, std::string& value) {
  // Compares the prefix unit by unit, then copies the rest only if every unit is ASCII; an option
  // equal to its prefix, such as "iOM_", yields false.
  if (option.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (option[i] != static_cast<char16_t>(prefix[i])) return false;
  value.clear();
  for (char16_t c : option.substr(prefix.size())) {
    if (c > 0x7F) return false;
    value.push_back(static_cast<char>(c));
  }
  return !value.empty();
}

bool wholeNumber(const std::string& text, int low, int high, int& out) {
  // from_chars must succeed and consume the whole text, so "32k" fails on the trailing k; a value
  // past int range also fails.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

std::string narrow(std::u16string_view text) {
  std::string out;
  // Units outside ASCII become '?', so error messages stay single bytes.
  for (char16_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// "44.1" → 44100; only the rates MP3 has.
bool sampleRateOf(const std::string& kHz, int& rate) {
  static constexpr struct {
    std::string_view text;
    int rate;
  } kRates[] = {{"8", 8000},   {"11.025", 11025}, {"12", 12000}, {"16", 16000}, {"22.05", 22050},
                {"24", 24000}, {"32", 32000},     {"44.1", 44100}, {"48", 48000}};
  // The match is on exact text, so "44" and "44.10" are refused.
  for (const auto& r : kRates)
    if (kHz == r.text) {
      rate = r.rate;
      return true;
    }
  return false;
}

struct LameCloser {
  void operator()(lame_global_flags* flags) const { lame_close(flags); }
};

// One channel's samples as 16-bit values.
std::vector<short> toShorts(const kv::sapi::WavData& wav, int channel) {
  // Keeps the top 16 bits of each sample. 8-bit data is unsigned, so 200 becomes (200-128)<<8 =
  // 18432; 24-bit data skips the low byte; 32-bit data shifts right by 16. The frame count is
  // rounded down, so a trailing partial frame is dropped.
  const int bytes = wav.format.wBitsPerSample / 8;
  const std::size_t frames = wav.samples.size() / wav.format.nBlockAlign;
  std::vector<short> out(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    const BYTE* p = wav.samples.data() + f * wav.format.nBlockAlign + channel * bytes;
    switch (bytes) {
      case 1: out[f] = static_cast<short>((p[0] - 128) << 8); break;
      case 2: out[f] = static_cast<short>(kv::loadLe16(p)); break;
      case 3: out[f] = static_cast<short>(kv::loadLe16(p + 1)); break;
      default: out[f] = static_cast<short>(kv::loadLe32(p) >> 16); break;
    }
  }
  return out;
}

}  // namespace

bool parseMp3Options(std::u16string_view rate, std::u16string_view bitRate, std::u16string_view level,
                     std::u16string_view mode, Mp3Options& out, std::string* error) {
  std::string value;
  if (!valueAfter(rate, "if", value) || !sampleRateOf(value, out.sampleRate))
    return fail(error, "unknown sample rate option \"" + narrow(rate) + "\"");
  if (!valueAfter(bitRate, "iBw", value) || !wholeNumber(value, 8, 320, out.kbps))
    return fail(error, "unknown bit rate option \"" + narrow(bitRate) + "\"");
  if (!valueAfter(level, "iLevel", value) || !wholeNumber(value, 0, 9, out.quality))
    return fail(error, "unknown level option \"" + narrow(level) + "\"");
  // The mode must be exactly one letter from M, S or J, so "iOM_MS" fails on its length.
  if (!valueAfter(mode, "iOM_", value) || value.size() != 1 || std::string_view("MSJ").find(value[0]) == std::string_view::npos)
    return fail(error, "unknown mode option \"" + narrow(mode) + "\"");
  out.mode = value[0];
  return true;
}

bool encodeWavToMp3(const std::filesystem::path& wavPath, const std::filesystem::path& mp3Path,
                    const Mp3Options& options, std::string* error) {
  kv::sapi::WavData wav;
  std::string why;
  if (!kv::sapi::readWavFile(wavPath, wav, &why)) return fail(error, why);
  const int channels = wav.format.nChannels;
  const int bits = wav.format.wBitsPerSample;
  // These checks give 1 to 4 bytes per sample and a block align equal to channels times that, so
  // toShorts reads stay inside each frame.
  if (channels < 1 || channels > 2 || bits % 8 != 0 || bits < 8 || bits > 32 ||
      wav.format.nBlockAlign != channels * bits / 8 || wav.format.nSamplesPerSec < 1000 ||
      wav.format.nSamplesPerSec > 192000)
    return fail(error, wavPath.string() + ": a WAV format the encoder does not take");

  // The unique_ptr closes the LAME handle on every early return below.
  std::unique_ptr<lame_global_flags, LameCloser> lame(lame_init());
  if (!lame) return fail(error, "the encoder cannot start");
  lame_set_in_samplerate(lame.get(), static_cast<int>(wav.format.nSamplesPerSec));
  lame_set_num_channels(lame.get(), channels);
  lame_set_out_samplerate(lame.get(), options.sampleRate);
  lame_set_VBR(lame.get(), vbr_off);
  lame_set_brate(lame.get(), options.kbps);
  lame_set_quality(lame.get(), options.quality);
  lame_set_mode(lame.get(), options.mode == 'M' ? MONO : options.mode == 'S' ? STEREO : JOINT_STEREO);
  // No Xing/Info frame: the file is plain constant-rate frames.
  lame_set_bWriteVbrTag(lame.get(), 0);
  // A negative result means LAME refused this combination of settings; the message names the bit
  // rate and the output rate.
  if (lame_init_params(lame.get()) < 0)
    return fail(error, "the encoder refuses " + std::to_string(options.kbps) + " kbit/s at " +
                           std::to_string(options.sampleRate) + " Hz");

  kv::AtomicFile out;
  if (!out.open(mp3Path)) return fail(error, out.message());
  const std::vector<short> left = toShorts(wav, 0);
  // For mono, the right channel stays empty and a null right pointer is passed to LAME.
  const std::vector<short> right = channels == 2 ? toShorts(wav, 1) : std::vector<short>();
  constexpr std::size_t kChunk = 8192;
  // Sized by LAME's worst-case rule of 1.25 times the samples plus 7200 bytes: 8192 samples give
  // 17440 bytes, enough for any one chunk.
  std::vector<unsigned char> buffer(kChunk * 5 / 4 + 7200);
  for (std::size_t at = 0; at < left.size(); at += kChunk) {
    const int n = static_cast<int>(std::min(kChunk, left.size() - at));
    const int got = lame_encode_buffer(lame.get(), left.data() + at, channels == 2 ? right.data() + at : nullptr, n,
                                       buffer.data(), static_cast<int>(buffer.size()));
    if (got < 0) return fail(error, "the encoder failed (" + std::to_string(got) + ")");
    if (!out.write(buffer.data(), static_cast<std::size_t>(got))) return fail(error, out.message());
  }
  // Flush emits what LAME still holds, padded out to whole frames, into the same buffer.
  const int last = lame_encode_flush(lame.get(), buffer.data(), static_cast<int>(buffer.size()));
  if (last < 0) return fail(error, "the encoder failed (" + std::to_string(last) + ")");
  // commit runs only after the last write succeeds; until then the target keeps its old content.
  if (!out.write(buffer.data(), static_cast<std::size_t>(last)) || !out.commit()) return fail(error, out.message());
  return true;
}

}  // namespace kv::freeformat
